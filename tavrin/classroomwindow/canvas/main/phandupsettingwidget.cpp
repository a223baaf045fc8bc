/*
 * Shows a frameless tool window of 136 by 36 pixels whose one check item flips a flag on the
 * current course. A click reads the flag, stores its opposite through the course manager, swaps
 * the icon and reports an event. Hiding hangs on one single-shot timer: leaving the pop-up starts
 * it and entering stops it, so the pointer has time to cross over from the owner's button.
 */
#include "phandupsettingwidget.h"
#include "putranslucency.h"

#include "klocale.h"
#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "puicontexthbutton.h"
#include "wyxlog.h"

#include <QHBoxLayout>

namespace {
const QString kUncheckedIcon = QStringLiteral(":/image_svg_invariable/box_currency_uncheck.svg");
const QString kCheckedIcon = QStringLiteral(":/image_svg/box_currency_check_normal.svg");

// With no current course the board counts as light, which gives a white panel and dark text.
bool darkBoard()
{
    const QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse();
    return course && course->getConfigInfo().theme.board_mode != 0;
}
} // namespace

PHandupSettingWidget::PHandupSettingWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      m_panel(new QWidget(this))
{
    PUTranslucency::setTranslucentWindow(this, QColor(darkBoard() ? QStringLiteral("#555555") : QStringLiteral("#FFFFFF")));
    setWindowTitle(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")));
    // The colours are settled here once; a later change of board theme doesn't recolour an
    // existing widget.
    const bool dark = darkBoard();
    m_panel->setObjectName(QStringLiteral("HandupSettingPanel"));
    m_panel->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;")
                               .arg(dark ? QStringLiteral("#555555") : QStringLiteral("#FFFFFF")));
    setFixedSize(136, 36);
    m_panel->setFixedSize(136, 36);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_panel);

    m_checkItem = new PUIconTextHButton(
        12, KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_AUTO_SPEAK_WHEN_HANDUP")), kUncheckedIcon);
    const QString text = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#333333");
    m_checkItem->setTextColors(PUStatusColor(text, text, text, text));
    m_checkItem->setId(0);
    // Fills the panel exactly inside its 10-pixel margins: 136 - 20 = 116 and 36 - 20 = 16.
    m_checkItem->setFixedSize(116, 16);
    m_checkItem->setResetHoverOnRelease(true);
    m_checkItem->setCursor(Qt::PointingHandCursor);
    auto *inner = new QHBoxLayout(m_panel);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->setSpacing(0);
    inner->addWidget(m_checkItem);
    connect(m_checkItem, &PUClickedWidget::sigClicked, this, &PHandupSettingWidget::onClicked);
    initTimer();
}

void PHandupSettingWidget::initTimer()
{
    hideTimer.setInterval(HideDelayMs);
    hideTimer.setSingleShot(true);
    connect(&hideTimer, &QTimer::timeout, this, [this] {
        // The widget may have been hidden by other means while the timer was running.
        if (!isVisible())
            return;
        LOG_INFO(QStringLiteral("hand hidesss"));
        hide();
    });
}

void PHandupSettingWidget::onClicked(PUClickedWidget::ID id)
{
    if (id.id != 0)
        return;
    PCourseManager *manager = PCourseManager::getInstance();
    const QSharedPointer<PCourse> course = manager->getCurrentCourse();
    if (!course)
        return;
    // The course's stored flag, not the icon on show, decides the new value.
    const bool on = !course->getInfo().autoSpeakWhenHandup;
    manager->setCurrentCourseFlag(on);
    m_checkItem->setIconPath(on ? kCheckedIcon : kUncheckedIcon);
    WYXHttp::EventData event;
    event.event_id = on ? 10055 : 10056;
    PClientManager::getInstance()->reportEvent(event);
}

void PHandupSettingWidget::enterEvent(QEvent *event)
{
    LOG_INFO(QStringLiteral("hand enterEvent"));
    hideTimer.stop();
    QWidget::enterEvent(event);
}

void PHandupSettingWidget::leaveEvent(QEvent *event)
{
    LOG_INFO(QStringLiteral("hand leave"));
    // Starting a timer that is already running begins the full delay again.
    hideTimer.start();
    QWidget::leaveEvent(event);
}
