/*
 * Joins the chat's parts into one window and passes messages between them. A line from the input
 * box is sent to the current group first and then added to the list as the user's own; received
 * lines and system notices go straight to the list. Room-wide and personal bans are stored
 * separately and combined in updateInputState, which switches the input and the tools.
 * setPrivileged has to come before setGlobalProhibit for a teacher or assistant, because it
 * creates the switch that shows the ban. Picking an emotion runs a nested event loop, during which
 * the window may be destroyed.
 */
#include "publicchatview.h"
#include "putranslucency.h"

#include "chatcommand.h"
#include "chatdisplayview.h"
#include "chatemotionview.h"
#include "chatgroupfilterview.h"
#include "chatinputview.h"
#include "chattoolbarview.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>

namespace KX {
namespace {

QString tr_(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

} // namespace

PublicChatView::PublicChatView(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    PUTranslucency::setTranslucentWindow(this, QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    setWindowTitle(tr_("IDS_CHAT"));
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("PublicChatView"));
    m_frame->setFixedSize(272, 412);
    m_input = new ChatInputView(m_frame);
    m_display = new ChatDisplayView(m_frame);
    m_toolbar = new ChatToolbarView(m_frame);
    // The picker is a child of the message list, so its position below is relative to the list and
    // not to the frame.
    m_emotion = new ChatEmotionView(m_display);
    // Outside group courses the filter stays null, which is why its uses are guarded and
    // currentGroupId falls back to 0.
    if (PCourseManager::getInstance()->isCurrentGroupCourse())
        m_groupFilter = new ChatGroupFilterView(m_frame);

    m_closeButton = new PUClickeWidget(m_frame);
    m_closeButton->setStatusImages(PUEngine::getSkinPath(QStringLiteral("://style/svg/chat/chat_close_normal.svg")),
                                   PUEngine::getSkinPath(QStringLiteral("://style/svg/chat/chat_close_hover.svg")),
                                   PUEngine::getSkinPath(QStringLiteral("://style/svg/chat/chat_close_press.svg")),
                                   QString());
    m_closeButton->setStyleSheetPainted(false);
    m_closeButton->setMouseTracking(true);
    PUEngine::setFixedSize(m_closeButton, QSize(16, 16));
    m_closeButton->setHandCursor(true);

    setFixedSize(272, 412);
    m_closeButton->move(247, 8);
    // The rows stack by fixed offsets: the tool bar starts at 312 and is 40 high, so the input
    // follows at 352 and, being 46 high, ends at 398 of the 412. A change to one height means
    // moving the rows below it.
    m_input->move(14, 352);
    m_display->move(1, 55);
    m_toolbar->move(1, 312);
    if (m_groupFilter)
        m_groupFilter->move(1, 31);

    setFocusProxy(m_input);
    setObjectName(QStringLiteral("PublicChatView"));

    m_emotion->hide();
    m_emotion->move(3, 127);

    connect(m_input, &ChatInputView::inputFast, this, &PublicChatView::onInputFast);
    connect(m_input, &ChatInputView::inputSent, this, &PublicChatView::onInputSent);
    connect(m_toolbar, &ChatToolbarView::toolButtonClicked, this, &PublicChatView::onToolButtonClicked);
    connect(m_toolbar, &ChatToolbarView::prohibitButtonClicked, this, &PublicChatView::prohibitButtonClicked);
    if (m_groupFilter)
        connect(m_groupFilter, &ChatGroupFilterView::sigGroupChanged, this, &PublicChatView::slotGroupChanged);
    connect(m_closeButton, &PUClickeWidget::sigClicked, this, &QWidget::hide);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame, 0, Qt::AlignCenter);
}

PublicChatView::~PublicChatView() = default;

uint PublicChatView::currentGroupId() const { return m_groupFilter ? m_groupFilter->currentGroupId() : 0; }

void PublicChatView::addSystemLine(const char *id)
{
    // The notice is filed under the group now selected, with -1 in place of a user id.
    if (m_display)
        m_display->insertMessage(-1, ChatDisplayView::SystemChatMessage, tr_(id), currentGroupId(), true);
}

void PublicChatView::onInputSent(QString message)
{
    if (!m_display)
        return;
    const uint group = currentGroupId();
    // Sending comes before the list is touched, so a failed message leaves a notice there instead
    // of looking delivered.
    if (!SendChatText(message, group)) {
        addSystemLine("IDS_SEND_FAILED");
        return;
    }
    // The comparison is with the whole localized phrase. The message has already been sent and is
    // still added to the list below, even though the panel hides.
    if (message == tr_("IDS_HAVE_A_RELAX")) {
        if (ClassroomWindow *window = ClassroomWindow::currentWindow()) {
            window->showSuperSwineMan();
            hide();
        }
    }
    m_display->insertMessage(int(GetLocalUserId()), ChatDisplayView::MyChatMessage, message, group, true);
}

void PublicChatView::onInputFast() { addSystemLine("IDS_SEND_TOO_FAST"); }

void PublicChatView::appendMessage(uint uid, const QString &text, uint senderGroupId)
{
    if (!m_display)
        return;
    m_display->insertMessage(int(uid), ChatDisplayView::PeerChatMessage, text, senderGroupId,
                             senderGroupId == currentGroupId());
}

void PublicChatView::updateInputState()
{
    if (m_privileged)
        return;
    // Either ban is enough: with both set, lifting one leaves off true and the box closed.
    const bool off = m_chatForbidden || m_globalProhibit;
    m_input->setForbidden(off);
    m_toolbar->setToolsDisabled(off);
    // A disabled box must not receive the window's focus, so the proxy is removed while the ban
    // holds.
    setFocusProxy(off ? nullptr : m_input);
}

void PublicChatView::setChatForbidden(bool forbidden)
{
    m_chatForbidden = forbidden;
    updateInputState();
}

void PublicChatView::setPrivileged(bool privileged)
{
    m_privileged = privileged;
    m_input->setPrivileged(privileged);
    m_toolbar->addProhibitButton(privileged);
    if (m_groupFilter)
        m_groupFilter->reloadGroups(privileged);
}

void PublicChatView::setGlobalProhibit(bool prohibit, bool initial)
{
    // A repeated state is dropped, since applying it would add a second notice and, through
    // setForbidden, clear a half-written message. The initial state is applied even when it equals
    // the default.
    if (!initial && prohibit == m_globalProhibit)
        return;
    m_globalProhibit = prohibit;
    updateInputState();
    if (m_privileged)
        m_toolbar->setProhibitChecked(prohibit);
    // On entry only an active ban is worth a notice: initial with false adds none, initial with
    // true adds one, and later changes add one either way.
    if (m_display && (!initial || prohibit))
        addSystemLine(prohibit ? "IDS_PROHIBIT_ON" : "IDS_PROHIBIT_OFF");
}

void PublicChatView::slotGroupChanged(uint32_t grpId, QString)
{
    m_display->showGroup(grpId);
}

void PublicChatView::onToolButtonClicked(int id)
{
    if (id != ChatToolbarView::EmotionTool || !m_emotion)
        return;
    InvokeChatQml(m_emotion, QString(), "show");
    m_toolbar->clearToolHover();
    QPointer<PublicChatView> self(this);
    QEventLoop loop;
    // The loop's exit code carries the chosen id, and -1 stands for no choice. The loop is also
    // the context of both connections, so they end with it when this function returns.
    connect(m_emotion, &ChatEmotionView::emotionChosen, &loop, [&loop](int chosen) { loop.exit(chosen); });
    connect(m_emotion, &QObject::destroyed, &loop, [&loop] { loop.exit(-1); });
    const int chosen = loop.exec();
    // The window, and the panel with it, may have gone while the loop ran.
    if (!self)
        return;
    InvokeChatQml(m_emotion, QString(), "hide");
    if (m_input && chosen != -1) {
        // Focus goes back to the input so that typing can continue right after the inserted
        // emotion.
        m_input->setFocus();
        m_input->insertEmotion(chosen);
    }
}

void PublicChatView::showAndUpdate()
{
    show();
    if (m_display) {
        m_display->update();
        // The list's scene is drawn by its own QQuickWindow, so that window is asked for a new
        // frame besides the widget.
        if (QQuickWindow *window = m_display->quickWindow())
            window->update();
    }
}

void PublicChatView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Only the top 30 pixels start a drag. The offset is window position minus pointer: a window
    // at (100, 100) pressed at (110, 105) stores (-10, -5), and a pointer at (150, 125) then moves
    // it to (140, 120). A second button pressed during a drag keeps the first offset.
    if (!m_dragOffset && QRect(0, 0, 270, 30).contains(event->pos()))
        m_dragOffset = pos() - event->globalPos();
}

void PublicChatView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (m_dragOffset)
        move(event->globalPos() + *m_dragOffset);
}

void PublicChatView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Releasing any button ends the drag, and the empty optional makes later moves leave the
    // window in place.
    m_dragOffset.reset();
}

} // namespace KX
