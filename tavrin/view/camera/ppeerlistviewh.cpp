/*
 * Lays the tiles out in a single row whose height follows the screen and whose colours follow the
 * current course's theme. The constructor settles style, layout and height; after that the list
 * logic hands tiles in through appendWidget and asks for the two colours whenever it prepares a
 * tile.
 */
#include "ppeerlistviewh.h"

#include "pcourse.h"
#include "pcoursemanager.h"
#include "ppeerview.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>

namespace {
QString sizeText(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Without a current course ok becomes false and a default-constructed configuration is returned,
// so its fields can be read either way.
WYXHttp::WatermarkConfig currentTheme(bool *ok)
{
    const QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse();
    *ok = !course.isNull();
    return course ? course->getConfigInfo().theme : WYXHttp::WatermarkConfig();
}
} // namespace

PPeerListViewH::PPeerListViewH(QWidget *parent) : PPeerListViewBase(parent)
{
    m_rowLayout = new QHBoxLayout;
    bool ok = false;
    QString colour = currentTheme(&ok).videoBgColor();
    // The colour comes from the service and goes into a style sheet: a colour and nothing else.
    if (!QColor::isValidColor(colour))
        colour = PUEngine::getThemeColor(QStringLiteral("#017578"));
    setObjectName(QStringLiteral("PPeerListViewH"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#%1{background:%2;}").arg(objectName(), colour));
    m_rowLayout->setContentsMargins(m_margins);
    m_rowLayout->setSpacing(m_spacing);
    auto *outer = new QHBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(0);
    outer->addLayout(m_rowLayout, 1);
    outer->addStretch(0);
    setLayout(outer);
    adjuestHeight();
}

void PPeerListViewH::adjuestHeight()
{
    // Used when the list has no parent. Otherwise the height is 135 on a screen 1080 high and
    // grows with it: 1440 gives 135 * 1440 / 1080 = 180. Only the height is applied to the widget.
    QSize size(180, 135);
    if (parentWidget() && parentWidget()->window()) {
        const QSize screen = QApplication::desktop()->screenGeometry(parentWidget()->window()).size();
        LOG_DEBUG(QStringLiteral("size=%1").arg(sizeText(screen)));
        const int height = 135 * screen.height() / 1080;
        size = QSize(height * 16 / 9, height);
    }
    LOG_DEBUG(QStringLiteral("size=%1").arg(sizeText(size)));
    setMinimumHeight(size.height());
    setMaximumHeight(size.height());
}

void PPeerListViewH::appendWidget(PPeerView *view, int index)
{
    if (index < 0) {
        m_rowLayout->addWidget(view, 1);
        return;
    }
    LOG_DEBUG(QStringLiteral("add admin:widget=%1").arg(quintptr(view), 0, 16));
    // The index is limited to the end of the row: an assistant's index 1 becomes 0 while the row
    // is empty.
    m_rowLayout->insertWidget(qMin(index, m_rowLayout->count()), view, 1);
}

QColor PPeerListViewH::highlightColor() const { return QColor(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))); }

QColor PPeerListViewH::backgroundColor() const
{
    bool ok = false;
    const WYXHttp::WatermarkConfig theme = currentTheme(&ok);
    return QColor(theme.board_mode != 0 ? QStringLiteral("#4B4B4B") : QStringLiteral("#956852"));
}
