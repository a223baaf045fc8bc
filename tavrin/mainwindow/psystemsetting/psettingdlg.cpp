/*
 * Sets up the settings dialog, a title bar above the settings widget inside the base class's inner
 * frame, and places it over its parent. The size is fixed, which the centring arithmetic relies
 * on.
 */
#include "psettingdlg.h"

#include "commontitlebar.h"
#include "klocale.h"
#include "psettingwidget.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QDebug>
#include <QVBoxLayout>

namespace {
template <typename T>
QString debugText(const T &value)
{
    QString text;
    // The temporary QDebug writes into text and is destroyed at the end of this statement, so the
    // string is complete before it is returned.
    QDebug(&text).nospace() << value;
    return text;
}
} // namespace

PSettingDlg::PSettingDlg(QWidget *parent) : KX::MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("PSettingDlg"));
    setFixedSize(690, 540);
    auto *column = new QVBoxLayout(innerFrame());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new KX::CommonTitleBar(innerFrame());
    m_titleBar->setTitle(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SYSTEM_SETTING")));
    m_widget = new PSettingWidget(this);
    column->addWidget(m_titleBar);
    column->addWidget(m_widget);
    setTitleButtons(CloseButton);
}

void PSettingDlg::centerToParent()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const int x = (owner->width() - width()) / 2;
    const int half = (owner->height() - height()) / 2;
    // The dialog sits 40 pixels above centre, but not above the owner's top. An owner of 1000 by
    // 700 gives x 155, half 80 and y 40; at height 600 half is 30, so y is 0.
    const QPoint point(x, half < 40 ? 0 : half - 40);
    const QPoint global = PUUtils::mapToScreen(owner, point);
    LOG_INFO(QStringLiteral("size=%1").arg(debugText(owner->size())) + QLatin1Char(',')
             + QStringLiteral("this->size()=%1").arg(debugText(size())) + QLatin1Char(',')
             + QStringLiteral("point=%1").arg(debugText(point)) + QLatin1Char(',')
             + QStringLiteral("gPoint=%1").arg(debugText(global)));
    move(global);
}
