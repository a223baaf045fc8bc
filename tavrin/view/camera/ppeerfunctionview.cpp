/*
 * Shows a small bar of buttons at an anchor widget for acting on one user. All buttons are created
 * once, and setting a user picks those that fit the identity and mirrors the user's state in them.
 * Clicks go to the managers or out as signals, and later changes of the user's data refresh the
 * buttons. Showing slides the inner container down into view, while hiding passes through a short
 * timer and a slide up before the widget really disappears.
 */
#include "ppeerfunctionview.h"

#include "klocale.h"
#include "psignalmiddleware.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "zoneframewrapper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace {
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

struct ButtonEntry
{
    int id;
    QString objectName;
    QString tooltip;
    bool checkable;
};

// Built at the first bar, with the string table of that moment.
const QList<ButtonEntry> &buttonTable()
{
    // Static, so these tooltips are looked up once and shared by later bars. updateState looks up
    // the texts for 1, 2, 4 and 5 anew, and the others keep the first text.
    static const QList<ButtonEntry> table{
        {1, QStringLiteral("FunctionStageButton"), ids("IDS_FUNCTION_STAGE_BUTTON"), true},
        {2, QStringLiteral("FunctionMicrophoneButton"), ids("IDS_FUNCTION_MICROPHONE_BUTTON"), true},
        {3, QStringLiteral("FunctionReportEchoButton"), ids("IDS_FUNCTION_REPORT_ECHO_BUTTON"), false},
        {4, QStringLiteral("FunctionAuthorizeAllButton"), ids("IDS_FUNCTION_AUTHORIZE_ALL_BUTTON"), true},
        {5, QStringLiteral("FunctionAuthorizePenButton"), ids("IDS_FUNCTION_AUTHORIZE_PEN_BUTTON"), true},
        {6, QStringLiteral("FunctionGivePraisingButton"), ids("IDS_FUNCTION_GIVE_PRAISING_BUTTON"), false},
        {7, QStringLiteral("FunctionCloseAllMicrophonesButton"), ids("IDS_FUNCTION_CLOSE_ALL_MICROPHONES_BUTTON"), false},
        {8, QStringLiteral("FunctionOpenAllMicrophonesButton"), ids("IDS_FUNCTION_OPEN_ALL_MICROPHONES_BUTTON"), false},
    };
    return table;
}

constexpr int kPublicToastSignal = 9;
} // namespace

// Picks the ids to show; they must exist in buttonTable, because setUser uses the looked-up button
// without a null check. An identity not listed gets no buttons.
QList<int> PPeerFunctionView::buttonsFor(int identity)
{
    switch (identity) {
    case MultiSdk::identity_teacher: return {1, 2, 7, 8};
    case MultiSdk::identity_student: return {1, 2, 3, 4, 5, 6};
    case MultiSdk::identity_assistant: return {1, 2, 3, 4, 5};
    default: return {};
    }
}

PPeerFunctionView::PPeerFunctionView(QWidget *anchor, QWidget *parent) : QWidget(parent), m_anchor(anchor)
{
    setObjectName(QStringLiteral("PPeerFunctionView"));
    m_container = new QFrame(this);
    m_container->setObjectName(QStringLiteral("FunctionContainer"));
    m_layout = new QHBoxLayout(m_container);
    m_layout->setSpacing(4);
    m_layout->setContentsMargins(6, 6, 6, 6);
    for (const ButtonEntry &entry : buttonTable()) {
        auto *button = new QPushButton(m_container);
        button->setFixedSize(24, 24);
        button->setCursor(Qt::PointingHandCursor);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        button->setToolTip(entry.tooltip);
        button->setObjectName(entry.objectName);
        button->setCheckable(entry.checkable);
        // onButtonClicked reads this property to find out which button was pressed, so the table's
        // ids have to agree with the values it switches on.
        button->setProperty("id", entry.id);
        connect(button, &QPushButton::clicked, this, &PPeerFunctionView::onButtonClicked);
        m_layout->addWidget(button);
        m_buttons.insert(entry.id, button);
    }
    resize(m_layout->sizeHint());
    m_container->resize(m_layout->sizeHint());
    // The delay gives the pointer time to get from the anchor onto the bar, where enterEvent stops
    // the timer.
    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(100);
    m_hideTimer->setSingleShot(true);
    // No start value is set, so the slide begins wherever the container is at that moment. A bar
    // caught halfway through hiding turns round without a jump.
    m_showAnimation = new QPropertyAnimation(m_container, "pos", this);
    m_showAnimation->setDuration(100);
    m_showAnimation->setEndValue(QPoint(0, 0));
    m_hideAnimation = new QPropertyAnimation(m_container, "pos", this);
    m_hideAnimation->setDuration(100);
    m_hideAnimation->setEndValue(QPoint(0, -m_container->height()));
    connect(m_hideTimer, &QTimer::timeout, m_hideAnimation, [this] { m_hideAnimation->start(); });
    // The qualified call matters: plain hide is this class's own version and would start the timer
    // again, so the bar would never vanish.
    connect(m_hideAnimation, &QPropertyAnimation::finished, this, [this] { QWidget::hide(); });
}

// Switches the bar to another user, or to none with null. The same uid changes nothing, so the
// object already held stays connected. The old user is disconnected first, or its changes would
// keep refreshing a bar that shows someone else.
void PPeerFunctionView::setUser(QSharedPointer<PUser> user)
{
    if (m_user && user && m_user->getUid() == user->getUid())
        return;
    if (m_user)
        disconnect(m_user.data(), nullptr, this, nullptr);
    m_user = user;
    if (m_user)
        connect(m_user.data(), &PUser::sigDataChanged, this, &PPeerFunctionView::onUserDataChagned);
    for (QPushButton *button : qAsConst(m_buttons))
        button->hide();
    if (!m_user)
        return;
    for (int id : buttonsFor(m_user->getUserInfo().identity))
        m_buttons.value(id)->show();
    updateState();
    // The layout counts only buttons that aren't hidden, so the size is taken after choosing them.
    // Four 24-pixel buttons need 4 * 24 + 3 * 4 + 2 * 6 = 120 pixels, six need 176.
    resize(m_layout->sizeHint());
    m_container->resize(m_layout->sizeHint());
}

void PPeerFunctionView::updateState()
{
    struct State
    {
        int id;
        bool on;
        const char *onTip;
        const char *offTip;
    };
    const bool hasUser = !m_user.isNull();
    const State states[] = {
        {4, hasUser && m_user->isAuthorized(), "IDS_FUNCTION_AUTHORIZE_ALL_OFF_BUTTON", "IDS_FUNCTION_AUTHORIZE_ALL_BUTTON"},
        {5, hasUser && m_user->hasPen(), "IDS_FUNCTION_AUTHORIZE_PEN_OFF_BUTTON", "IDS_FUNCTION_AUTHORIZE_PEN_BUTTON"},
        {2, hasUser && m_user->isMicOn(), "IDS_FUNCTION_MICROPHONE_OFF_BUTTON", "IDS_FUNCTION_MICROPHONE_BUTTON"},
        {1, hasUser && m_user->isOnStage(), "IDS_FUNCTION_STAGE_OFF_BUTTON", "IDS_FUNCTION_STAGE_BUTTON"},
    };
    for (const State &s : states) {
        QPushButton *button = m_buttons.value(s.id);
        // setChecked doesn't emit clicked, so a refresh from the user's data isn't sent back as a
        // new command.
        button->setChecked(s.on);
        button->setToolTip(ids(s.on ? s.onTip : s.offTip));
    }
}

void PPeerFunctionView::onUserDataChagned(uint32_t, PUser::ChangeTypes, QVariant) { updateState(); }

// Relies on sender, so it works only when called through a button's signal. A direct call finds no
// button and returns.
void PPeerFunctionView::onButtonClicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !m_user)
        return;
    const int id = button->property("id").toInt();
    // A checkable button has already flipped when clicked arrives, so this is the state wanted,
    // not the old one.
    const bool checked = button->isChecked();
    const uint uid = m_user->getUid();
    switch (id) {
    case StageButton:
        PStageManager::getInstance()->setUserStage(uid, checked);
        close();
        break;
    case MicrophoneButton: PUserManager::getInstance()->setUserMicState(uid, checked); break;
    case ReportEchoButton:
        KX::ZoneFrameWrapper::instance()->SendReportEcho(uid);
        emit sigTooltipChanged(ids("IDS_ECHO_REPORTING"));
        break;
    case AuthorizeAllButton: PStageManager::getInstance()->setUserAuthorizeState(uid, checked); break;
    case AuthorizePenButton: KX::ZoneFrameWrapper::instance()->SetUserPenState(uid, checked); break;
    case GivePraisingButton: emit sigPraisingClicked(); break;
    case CloseAllMicrophonesButton:
        emit PSignalMiddleware::getInstance()->sigPublicSignal(kPublicToastSignal, ids("IDS_CLOSE_MICROPHONE_ON"));
        // Here and in the open-all case, 0 is passed in place of the uid of the bar's user.
        PUserManager::getInstance()->setUserMicState(0, false);
        break;
    case OpenAllMicrophonesButton:
        emit PSignalMiddleware::getInstance()->sigPublicSignal(kPublicToastSignal, ids("IDS_OPEN_MICROPHONE_ON"));
        PUserManager::getInstance()->setUserMicState(0, true);
        break;
    default: break;
    }
}

// The widget is shown first because showEvent puts the container above the edge, and the slide
// starts from there. Stopping the hide animation early doesn't emit finished, so the bar isn't
// hidden by it afterwards.
void PPeerFunctionView::show()
{
    QWidget::show();
    m_hideTimer->stop();
    m_hideAnimation->stop();
    m_showAnimation->start();
}

// Only requests hiding: the bar stays up for the timer's 100 ms plus the slide, and show or the
// pointer entering within the timer's run prevents it.
void PPeerFunctionView::hide() { m_hideTimer->start(); }

// Skips delay and slide, and stops the timer so that a pending request can't start an animation
// later.
void PPeerFunctionView::close()
{
    m_hideTimer->stop();
    QWidget::hide();
}

// Removing the parent also hides the widget. The deletion waits for the event loop, so this may be
// called while one of the bar's own slots is running.
void PPeerFunctionView::destroyLater()
{
    setParent(nullptr);
    deleteLater();
}

void PPeerFunctionView::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    m_hideTimer->stop();
}

void PPeerFunctionView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hideTimer->start();
}

void PPeerFunctionView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starts just above the visible area, where the parent widget clips it, ready for the slide
    // down.
    m_container->move(0, -m_container->height());
    if (!m_anchor)
        return;
    QWidget *top = m_anchor->window();
    const QPoint p = m_anchor->mapTo(top, QPoint(0, 0));
    // Centres the bar under the anchor with a gap of 2. An anchor at (100, 50) of 200 by 150 and a
    // bar of 120 by 36 give x = 140 and y = 202. If the window is only 230 high, 202 + 36 doesn't
    // fit, and y becomes 164, along the anchor's lower edge inside it.
    const int x = p.x() + m_anchor->width() / 2 - width() / 2;
    int y = p.y() + m_anchor->height() + 2;
    if (!top->rect().contains(QRect(x, y, width(), height())))
        y = p.y() + m_anchor->height() - height();
    // The position is in coordinates of the anchor's window, while move counts from the bar's
    // parent, so the two need the same origin.
    move(x, y);
}

void PPeerFunctionView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_container->move(0, -m_container->height());
}
