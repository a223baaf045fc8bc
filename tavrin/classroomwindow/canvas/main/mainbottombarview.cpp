/*
 * Builds the bar with the hand-up, chat and user list buttons, and looks after the unread badge
 * and the teacher's hand-up setting panel. Clicks come out as buttonClicked(id), which the bar
 * handles itself in onButtonClicked(): a teacher gets the panel, another user's hand button is
 * locked for a while, and the chat button clears the unread count. An event filter on two of the
 * buttons and on the panel opens the panel on hover, runs its hide timer and keeps the badge in
 * place.
 */
#include "mainbottombarview.h"

#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "phandupsettingwidget.h"
#include "pusermanager.h"
#include "wyxlog.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace KX {

namespace {
struct BottomButton
{
    int id;
    const char *name;
    const char *darkName;
    const char *tooltip;
};

// The buttons are added to the layout in this order.
const BottomButton kButtons[] = {
    {MainBottombarView::HandupButton, "BottomHandUpButton", "BottomHandUpButtonBlack", "IDS_HANDUP"},
    {MainBottombarView::ChatButton, "BottomChatRoomButton", "BottomChatRoomButtonBlack", "IDS_CHAT"},
    {MainBottombarView::UserListButton, "BottomUserListButton", "BottomUserListButtonBlack", "IDS_USER_LIST"},
};

bool darkBoard()
{
    const QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse();
    // No current course counts as a light board.
    return course && course->getConfigInfo().theme.board_mode != 0;
}

bool localTeacher() { return PUserManager::getInstance()->isLocalTeacher(); }
} // namespace

MainBottombarView::MainBottombarView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("MainBottombarView"));
    // Read once, so the object names follow the board mode at the time the bar is created.
    const bool dark = darkBoard();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(14);
    // With all three buttons the layout asks for 3 * 30 + 2 * 14 + 2 * 16 = 150 pixels in width
    // and 30 + 2 * 20 = 70 in height.
    layout->setContentsMargins(16, 20, 16, 20);
    for (const BottomButton &entry : kButtons) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(dark ? entry.darkName : entry.name));
        button->setCheckable(true);
        button->setToolTip(Locale::GetInstance().GetStringFromID(QLatin1String(entry.tooltip)));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(30, 30);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        // One effect per button: Qt lets an effect serve a single widget and takes it off the
        // first when it is set on a second.
        auto *shadow = new QGraphicsDropShadowEffect(button);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(QStringLiteral("#63333333")));
        shadow->setBlurRadius(45);
        button->setGraphicsEffect(shadow);
        layout->addWidget(button);
        m_buttons.insert(entry.id, button);
        const int id = entry.id;
        connect(button, &QPushButton::clicked, this, [this, id] { emit buttonClicked(id); });
    }

    // The badge is not in the layout, as it overlaps a button; placeBadge() has to move it.
    m_badge = new QLabel(this);
    m_badge->setObjectName(dark ? QStringLiteral("ChatCountLabelBlack") : QStringLiteral("ChatCountLabel"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setText(QStringLiteral("0"));
    m_badge->raise();
    m_badge->hide();

    m_handupSettingWidget = new PHandupSettingWidget(this);
    m_handupSettingWidget->hide();
    m_handupSettingWidget->installEventFilter(this);
    m_buttons.value(HandupButton)->installEventFilter(this);
    // The badge sits on the chat button's corner wherever the layout puts the button.
    m_buttons.value(ChatButton)->installEventFilter(this);

    m_handupLockTimer.setInterval(HandupLockMs);
    m_handupLockTimer.setSingleShot(true);
    // Ends the lock that a click by anyone but a teacher began in onButtonClicked().
    connect(&m_handupLockTimer, &QTimer::timeout, this, [this] {
        QPushButton *handup = m_buttons.value(HandupButton);
        handup->setChecked(false);
        handup->setEnabled(true);
    });
    // Connected first, so the bar's own handling runs before the canvas's.
    connect(this, &MainBottombarView::buttonClicked, this, &MainBottombarView::onButtonClicked);
}

void MainBottombarView::applyLocalRole(int role)
{
    // The hand button goes by the user manager and not by the role passed in.
    m_buttons.value(HandupButton)->setVisible(PUserManager::getInstance()->isLocalClassMember());
    m_buttons.value(UserListButton)->setVisible(role == 9 || role == 12);
    // Hidden buttons take no room in the layout: with one of the three gone the width falls from
    // 150 to 106.
    adjustSize();
}

void MainBottombarView::onButtonClicked(int id)
{
    QPushButton *handup = m_buttons.value(HandupButton);
    switch (id) {
    case HandupButton:
        if (localTeacher()) {
            setHandupSettingWidgetVisible(true);
            // Hovering may have opened the panel already, and the call above then returns early;
            // hiding and showing gives it a new show event either way.
            m_handupSettingWidget->hide();
            m_handupSettingWidget->show();
            // The click has toggled the checkable button, which must not stay down for a teacher.
            handup->setChecked(false);
        } else if (!m_handupLockTimer.isActive()) {
            // The button stays checked and disabled for HandupLockMs, so no second click gets
            // through until the timer's handler undoes both.
            m_handupLockTimer.start();
            handup->setChecked(true);
            handup->setEnabled(false);
        }
        break;
    // Clears the count on each click, whether it checks or unchecks the button.
    case ChatButton: resetUnreadChatCount(); break;
    default: break;
    }
}

// Opens the panel for a teacher. With false, for another user or with the panel already open, it
// only logs.
void MainBottombarView::setHandupSettingWidgetVisible(bool visible)
{
    LOG_INFO(QStringLiteral("hand:visible=%1").arg(visible ? QStringLiteral("true") : QStringLiteral("false")));
    if (!visible || !localTeacher() || m_handupSettingWidget->isVisible())
        return;
    m_handupSettingWidget->show();
    m_handupSettingWidget->raise();
    // Placed after show(), when Qt has given the panel its size, because the position depends on
    // its width.
    placeHandupSettingWidget();
}

void MainBottombarView::placeHandupSettingWidget()
{
    QPushButton *handup = m_buttons.value(HandupButton);
    const QPoint p = handup->mapToGlobal(QPoint(0, 0));
    // Leaves 11 pixels between the panel and the button: with the button at x 500 and a panel 200
    // wide, x is 289 and the panel ends at 489. These are screen coordinates, which move() takes
    // as such only for a widget that is its own window.
    m_handupSettingWidget->move(p.x() - m_handupSettingWidget->width() - 11, p.y() - 2);
}

void MainBottombarView::increaseUnreadChatCount() { setChatBadge(m_unreadChatCount + 1); }

void MainBottombarView::resetUnreadChatCount()
{
    m_unreadChatCount = 0;
    m_badge->hide();
    m_badge->setText(QStringLiteral("0"));
}

void MainBottombarView::setChatBadge(int count)
{
    // Zero or less means nothing unread, so the badge goes away instead of showing the number.
    if (count <= 0) {
        resetUnreadChatCount();
        return;
    }
    m_unreadChatCount = count;
    m_badge->show();
    m_badge->raise();
    // Two digits need more room: 9 gets 20 pixels, 10 gets 28. The size is set before
    // placeBadge(), which reads it.
    m_badge->setFixedSize(count > 9 ? QSize(28, 20) : QSize(20, 20));
    placeBadge();
    m_badge->setText(QString::number(count));
}

void MainBottombarView::placeBadge()
{
    const QPushButton *chat = m_buttons.value(ChatButton);
    // Centres the badge on the button's top right corner: for a button 30 wide and a badge of 20
    // by 20 the offset is (20, -10).
    m_badge->move(chat->pos() + QPoint(chat->width() - m_badge->width() / 2, -m_badge->height() / 2));
}

void MainBottombarView::setButtonChecked(int id, bool checked)
{
    // setChecked() does not emit clicked, so a state set from here never comes back as
    // buttonClicked. An unknown id is ignored.
    if (QPushButton *button = m_buttons.value(id))
        button->setChecked(checked);
}

QPoint MainBottombarView::mapButtonTo(int id, QWidget *widget) const
{
    // An unknown id gives the point (0, 0), and a null widget stands for the bar's own window.
    const QPushButton *button = m_buttons.value(id);
    if (!button)
        return QPoint();
    // Through the screen: the chat panel's window need not be an ancestor of the bar.
    const QWidget *target = widget ? widget : window();
    return target->mapFromGlobal(button->mapToGlobal(QPoint(0, 0)));
}

bool MainBottombarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_buttons.value(HandupButton)) {
        if (event->type() == QEvent::Enter) {
            LOG_INFO(QStringLiteral("hand m_handupSettingWidget show"));
            setHandupSettingWidgetVisible(true);
        } else if (event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave) {
            m_handupSettingWidget->hideTimer.start();
        }
    } else if (watched == m_buttons.value(ChatButton)) {
        // The layout can move the button without resizing the bar, so the badge follows the
        // button's own move events.
        if (event->type() == QEvent::Move && m_unreadChatCount > 0)
            placeBadge();
    } else if (watched == m_handupSettingWidget) {
        LOG_INFO(QStringLiteral("hand:event=%1").arg(int(event->type())));
        if (event->type() == QEvent::Enter) {
            LOG_INFO(QStringLiteral("hand m_handupSettingWidget hide stop"));
            // The pointer has gone from the button to the panel: the timer started on leaving the
            // button must not run out now.
            m_handupSettingWidget->hideTimer.stop();
        }
    }
    // The events are only watched; the buttons and the panel still get them.
    return QFrame::eventFilter(watched, event);
}

void MainBottombarView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Done even while the panel is hidden, whereas a hidden badge is left alone, as setChatBadge()
    // places it when it shows it.
    placeHandupSettingWidget();
    if (m_badge->isVisible())
        placeBadge();
}

} // namespace KX
