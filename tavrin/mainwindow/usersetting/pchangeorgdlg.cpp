/*
 * Puts a PChangeOrgWidget into a framed pop-up and passes its answer on. The form's OK comes in
 * through slotOK, which emits the id and then closes; cancel closes without emitting sigOK.
 * centerToParent places the window over its owner, a little above the middle, and logs the numbers
 * it used.
 */
#include "pchangeorgdlg.h"

#include "pchangeorgwidget.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QDebug>
#include <QVBoxLayout>

namespace {
template <typename T>
QString debugText(const T &value)
{
    QString text;
    // The temporary QDebug ends with this statement, so its output is complete in the string
    // before the return.
    QDebug(&text).nospace() << value;
    return text;
}
} // namespace

PChangeOrgDlg::PChangeOrgDlg(QWidget *parent) : KX::MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("PChangeOrgDlg"));
    // One dialog per switch: the card makes a new one each time.
    setAttribute(Qt::WA_DeleteOnClose);
    // The form's size inside the shadow margins.
    setFixedSize(300 + 2 * shadowWidth(), 183 + 2 * shadowWidth());
    auto *column = new QVBoxLayout(innerFrame());
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_widget = new PChangeOrgWidget(innerFrame());
    column->addWidget(m_widget);
    connect(m_widget, &PChangeOrgWidget::sigOK, this, &PChangeOrgDlg::slotOK);
    connect(m_widget, &PChangeOrgWidget::sigNeedClose, this, &PChangeOrgDlg::close);
}

void PChangeOrgDlg::slotOK(int orgId)
{
    emit sigOK(orgId);
    close();
}

void PChangeOrgDlg::centerToParent()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    LOG_INFO(QStringLiteral("size=%1").arg(debugText(owner->size())) + QLatin1Char(',')
             + QStringLiteral("this->size()=%1").arg(debugText(size())));
    // In the owner's coordinates: an 800 by 600 owner and a 320 by 203 dialog give x = 240 and y =
    // 198 - 40 = 158.
    const QPoint point((owner->width() - width()) / 2, (owner->height() - height()) / 2 - 40);
    const QPoint global = PUUtils::mapToScreen(owner, point);
    move(global);
    LOG_INFO(QStringLiteral("point=%1").arg(debugText(point)) + QLatin1Char(',')
             + QStringLiteral("gPoint=%1").arg(debugText(global)));
}
