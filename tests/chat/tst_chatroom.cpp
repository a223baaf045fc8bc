// The chat in a room with two participants: the local classroom window and a puppet of the
// room stand-in. Course replies come from the test service; their room data names the identity.
#include "appinit.h"
#include "canvasview.h"
#include "mainbottombarview.h"
#include "puclickewidget.h"
#include "chatcommand.h"
#include "chatdisplayview.h"
#include "chatemotionview.h"
#include "chatfixture.h"
#include "chatgroupfilterview.h"
#include "chatinputview.h"
#include "chattoolbarview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "custommsgbox.h"
#include "izoneframe.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "publicchatview.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "superswineman.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "sensitywordutility.h"
#include "toastwidget.h"
#include "testservice.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kPeer = 300;
// Each case gets a room of its own: a room keeps its flags after everybody left.
quint32 s_room = 7200;
const char kCourse[] = "c-chat-room";

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// The room's course: a group course, the local user in group 3.
ServedCourse chatCourse()
{
    ServedCourse c;
    c.id = QString::fromLatin1(kCourse);
    c.name = QStringLiteral("Chat");
    c.room = s_room;
    c.hostUid = int(kLocal);
    c.courseType = 3;
    return c;
}

// "course/room/connect" for the local user.
TestService::Reply roomConnect(int identity) { return chatCourse().roomConnect(kLocal, identity); }

QByteArray chatBody(quint32 uid, const QString &text)
{
    ChatEvent event;
    event.uid = qint32(uid);
    const QByteArray utf8 = text.toUtf8();
    std::memcpy(event.msg, utf8.constData(), size_t(qMin(utf8.size(), 255)));
    return ConvertSyncCmdToJson(&event);
}

// Every shown line of the panel has grown to its full size.
bool linesSettled(PublicChatView *chat)
{
    const QList<QQuickItem *> lines =
        chatfixture::findItems(chat->displayView()->rootObject(), QStringLiteral("chatLine"));
    for (QQuickItem *line : lines) {
        if (line->scale() < 1.0 || line->opacity() < 1.0)
            return false;
    }
    return true;
}

void screenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}
} // namespace

class TestChatRoom : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // Opened by the launcher, with the room-connect answer the service has.
    ClassroomWindow *openLive() { return m_room.launch(); }

    // The window joined, its chat panel told the role and the room state.
    PublicChatView *joinedChat(int identity)
    {
        m_service.setReply("/course/room/connect", roomConnect(identity));
        ClassroomWindow *window = openLive();
        if (!window || !window->GetCanvasView())
            return nullptr;
        PublicChatView *chat = window->GetCanvasView()->ChatView();
        if (!m_puppet->waitFor(QStringLiteral("on_add_user"), [](const RoomRecord &r) { return r.user.uid == kLocal; }))
            return nullptr;
        MultiSdk::UserInfo local;
        (void)QTest::qWaitFor([&] { return frame()->get_local_user(&local) == 0 && local.uid == kLocal; }, 5000);
        QCoreApplication::processEvents();
        return chat;
    }

    QStringList systemLines(PublicChatView *chat)
    {
        QStringList lines;
        for (const QVariantMap &row : chatfixture::shownRows(chat->displayView())) {
            if (row.value("type").toInt() == ChatDisplayView::SystemChatMessage)
                lines << row.value("message").toString();
        }
        return lines;
    }

    Classroom m_room;
    TestService &m_service = m_room.service();
    RoomPuppet *m_puppet = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        chatfixture::registerTypes();
        qRegisterMetaType<uint32_t>("uint32_t");
        // The panels get their look from the program's style sheets, as in the program.
        qApp->setStyleSheet(ApplicationStyleSheet());
    }

    void init()
    {
        ++s_room;
        m_room.begin(kLocal);
        m_room.course = chatCourse();
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<CustomMsgBox *>(w))
                box->deleteLater();
        }
        m_room.end();
        m_puppet = nullptr;
    }

    void sendCutsTo255Bytes()
    {
        // Only the room object is needed: the puppet takes the line.
        m_puppet = m_room.addPuppet(kPeer, 9, QStringLiteral("peer"));
        QVERIFY(m_puppet);
        MultiSdk::JoinParameters params = RoomPuppet::joinParameters(s_room, kLocal, 6, QStringLiteral("me"), 4);
        QCOMPARE(frame()->join_room(&params), 0);
        QTRY_COMPARE(GetLocalUserId(), kLocal);
        QVERIFY(SendChatText(QString(300, QLatin1Char('q')), 4));
        const auto got = m_puppet->waitFor(QStringLiteral("on_chat_message"));
        QVERIFY(got);
        QCOMPARE(got->args.at(0), qint64(kLocal));
        QCOMPARE(got->args.at(4), qint64(4));
        const auto cmd = ConvertJsonToSyncCmd(got->data);
        const auto *event = cmd ? dynamic_cast<const ChatEvent *>(cmd.get()) : nullptr;
        QVERIFY(event);
        QCOMPARE(QByteArray(event->msg), QByteArray(255, 'q'));
        QCOMPARE(quint32(event->uid), kLocal);
    }

    void teacherSeesStudentLines()
    {
        m_puppet = m_room.addPuppet(kPeer, 6, QStringLiteral("  <i>Stu</i>   dent "), 0);
        QVERIFY(m_puppet);
        PublicChatView *chat = joinedChat(9);
        QVERIFY(chat);
        QVERIFY(chat->isHidden());
        QVERIFY(systemLines(chat).isEmpty());
        QVERIFY(chat->inputView()->isEnabled());
        QVERIFY(chat->inputView()->isPrivileged());

        // A student's line reaches the list under the room's name of the sender.
        QSignalSpy unread(ClassroomWindow::currentWindow()->GetCanvasView(), &CanvasView::chatMessageUnread);
        QCOMPARE(m_puppet->sendChat(0, 0, chatBody(kPeer, QStringLiteral("a<b [:3:]")), 0), 0);
        QTRY_COMPARE(chatfixture::shownRows(chat->displayView()).size(), 1);
        QVariantMap row = chatfixture::shownRows(chat->displayView()).first();
        QCOMPARE(row.value("id").toUInt(), kPeer);
        QCOMPARE(row.value("name").toString(), QStringLiteral("<i>Stu</i> dent"));
        QCOMPARE(row.value("type").toInt(), int(ChatDisplayView::PeerChatMessage));
        QCOMPARE(row.value("message").toString(), ChatDisplayView::toDisplayHtml(QStringLiteral("a<b [:3:]")));
        // The panel was hidden: the bottom bar counts it.
        QCOMPARE(unread.size(), 1);

        // A body that names another uid is refused by the room and never shown; bytes that are
        // no command pass the room and add nothing. The next line proves both were handled.
        QCOMPARE(m_puppet->sendChat(0, 0, chatBody(kLocal, QStringLiteral("forged")), 0), 0);
        QVERIFY(m_puppet->waitFor(QStringLiteral("on_error")));
        QCOMPARE(m_puppet->sendChat(0, 0, QByteArray("{not json"), 0), 0);
        QCOMPARE(m_puppet->sendChat(0, 0, chatBody(kPeer, QStringLiteral("after")), 0), 0);
        QTRY_COMPARE(chatfixture::shownMessages(chat->displayView()).value(1), QStringLiteral("after"));
        QCOMPARE(chatfixture::shownRows(chat->displayView()).size(), 2);
        CanvasView *canvas = ClassroomWindow::currentWindow()->GetCanvasView();

        // Shown: no more counting.
        canvas->ToggleChatView();
        QVERIFY(chat->isVisible());
        // A name is shown as typed, never as markup.
        QQuickItem *root = chat->displayView()->rootObject();
        QTRY_VERIFY(!chatfixture::findItems(root, QStringLiteral("chatUserName")).isEmpty());
        for (QQuickItem *name : chatfixture::findItems(root, QStringLiteral("chatUserName"))) {
            QCOMPARE(name->property("textFormat").toInt(), 0); // Text.PlainText
            QCOMPARE(name->property("text").toString(), QStringLiteral("<i>Stu</i> dent"));
        }
        QCOMPARE(m_puppet->sendChat(0, 0, chatBody(kPeer, QStringLiteral("seen")), 0), 0);
        QTRY_COMPARE(chatfixture::shownRows(chat->displayView()).size(), 3);
        QCOMPARE(unread.size(), 2);

        // A line of another group is kept for that group, not shown under all messages.
        QCOMPARE(m_puppet->sendChat(0, 0, chatBody(kPeer, QStringLiteral("group three")), 3), 0);
        QTRY_COMPARE(chat->displayView()->groupMessages(3).size(), 1);
        QCOMPARE(chatfixture::shownRows(chat->displayView()).size(), 3);

        // The teacher steps to group 3: the list holds its lines, the own line goes with id 3.
        ChatGroupFilterView *filter = chat->groupFilterView();
        QVERIFY(filter);
        QCOMPARE(filter->groupIds(), (QList<uint32_t>{0u, 3u}));
        QTest::mouseClick(filter->rightButton(), Qt::LeftButton);
        QCOMPARE(filter->currentGroupId(), 3u);
        QVERIFY(!filter->rightButton()->isEnabled());
        QCOMPARE(chatfixture::shownMessages(chat->displayView()), QStringList{QStringLiteral("group three")});
        m_puppet->clear();
        chatfixture::type(chat->inputView(), QStringLiteral("hello group"));
        QTest::keyClick(chat->inputView(), Qt::Key_Return);
        const auto got = m_puppet->waitFor(QStringLiteral("on_chat_message"));
        QVERIFY(got);
        QCOMPARE(got->args.at(0), qint64(kLocal));
        QCOMPARE(got->args.at(4), qint64(3));
        const auto cmd = ConvertJsonToSyncCmd(got->data);
        QVERIFY(cmd && cmd->type == 1);
        QCOMPARE(QString::fromUtf8(static_cast<const ChatEvent *>(cmd.get())->msg), QStringLiteral("hello group"));
        row = chatfixture::shownRows(chat->displayView()).last();
        QCOMPARE(row.value("type").toInt(), int(ChatDisplayView::MyChatMessage));
        QCOMPARE(row.value("name").toString(), QStringLiteral("local"));
        QCOMPARE(row.value("identity").toInt(), int(ChatDisplayView::TeacherIdentity));

        // The ban switch goes through the room and comes back as a state change.
        QPushButton *ban = chat->toolbarView()->prohibitButton();
        QVERIFY(ban);
        QTest::mouseClick(ban, Qt::LeftButton);
        QVERIFY(m_puppet->waitFor(QStringLiteral("on_room_state_notify"),
                                  [](const RoomRecord &r) { return (r.args.at(1) & 0x100) != 0; }));
        QTRY_COMPARE(systemLines(chat), QStringList{ids("IDS_PROHIBIT_ON")});
        QVERIFY(ban->isChecked());
        QCOMPARE(ban->toolTip(), ids("IDS_GLOBAL_PROHIBIT_OFF"));
        QVERIFY(chat->inputView()->isEnabled());
        QTRY_VERIFY(linesSettled(chat));
        screenshot(chat, QStringLiteral("teacher-panel"));

        // The group filter and its pop-up.
        QTest::mousePress(filter->allButton(), Qt::LeftButton);
        QTRY_VERIFY(filter->groupPopup() && filter->groupPopup()->isVisible());
        QCOMPARE(filter->groupPopup()->listView()->model()->rowCount(), 2);
        screenshot(filter->groupPopup(), QStringLiteral("group-popup"));
        screenshot(chat, QStringLiteral("group-filter"));
        filter->groupPopup()->hide();
        QTest::mouseRelease(filter->allButton(), Qt::LeftButton);
    }

    // The bottom bar's chat button is checked while the panel shows, however it went away.
    void chatButtonFollowsThePanel()
    {
        m_puppet = m_room.addPuppet(kPeer, 6, QStringLiteral("student"), 0);
        QVERIFY(m_puppet);
        PublicChatView *chat = joinedChat(9);
        QVERIFY(chat);
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QPushButton *button = window->GetCanvasView()->Bottombar()->button(MainBottombarView::ChatButton);
        QTRY_VERIFY(button->isVisible());
        QVERIFY(!button->isChecked());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(chat->isVisible());
        QVERIFY(button->isChecked());
        QTest::mouseClick(chat->closeButton(), Qt::LeftButton);
        QVERIFY(chat->isHidden());
        QVERIFY(!button->isChecked());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(chat->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(chat->isHidden());
        QVERIFY(!button->isChecked());
    }

    void sendingTheGameWordHidesThePanel()
    {
        m_puppet = m_room.addPuppet(kPeer, 6, QStringLiteral("student"), 0);
        QVERIFY(m_puppet);
        PublicChatView *chat = joinedChat(9);
        QVERIFY(chat);
        ClassroomWindow::currentWindow()->GetCanvasView()->ToggleChatView();
        QVERIFY(chat->isVisible());
        // The send interval runs on this clock, so the second line below is not too fast.
        qint64 now = 1000000;
        chat->inputView()->setClock([&now] { return now; });
        chatfixture::type(chat->inputView(), ids("IDS_HAVE_A_RELAX"));
        QTest::keyClick(chat->inputView(), Qt::Key_Return);
        QVERIFY(chat->isHidden());
        QVERIFY(m_puppet->waitFor(QStringLiteral("on_chat_message")));
        QCOMPARE(chatfixture::shownMessages(chat->displayView()), QStringList{ids("IDS_HAVE_A_RELAX")});
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        QCOMPARE(window->findChildren<SuperSwineMan *>().size(), 1);
        QPointer<SuperSwineMan> game = window->findChild<SuperSwineMan *>();
        QVERIFY(game->isVisible() && !game->isGameOver());

        // Said again while the game runs: sent again, still the one game.
        now += 100000;
        window->GetCanvasView()->ToggleChatView();
        QVERIFY(chat->isVisible());
        chatfixture::type(chat->inputView(), ids("IDS_HAVE_A_RELAX"));
        QTest::keyClick(chat->inputView(), Qt::Key_Return);
        QVERIFY(chat->isHidden());
        QTRY_COMPARE(m_puppet->records(QStringLiteral("on_chat_message")).size(), 2);
        QCOMPARE(window->findChildren<SuperSwineMan *>().size(), 1);
        QCOMPARE(window->findChild<SuperSwineMan *>(), game.data());
        game->close();
        QTRY_VERIFY(game.isNull());
        chat->inputView()->setClock([] { return QDateTime::currentSecsSinceEpoch(); });
    }

    // The filter stands between the input and the room: a refused line never leaves.
    void sensitiveLineNeverReachesTheRoom()
    {
        m_puppet = m_room.addPuppet(kPeer, 6, QStringLiteral("student"), 0);
        QVERIFY(m_puppet);
        PublicChatView *chat = joinedChat(9);
        QVERIFY(chat);
        ClassroomWindow::currentWindow()->GetCanvasView()->ToggleChatView();
        QVERIFY(chat->isVisible());
        ChatInputView *input = chat->inputView();
        // No list is served here: the download fails and the built-in list loads.
        QTRY_VERIFY_WITH_TIMEOUT(input->wordUtility()->IsLoaded(), 30000);
        const QString line = QStringLiteral("你这个混蛋");
        chatfixture::type(input, line);
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(input->toPlainText(), line);
        QList<ToastWidget *> told;
        for (ToastWidget *toast : input->findChildren<ToastWidget *>())
            if (toast->text() == ids("IDS_CHAT_HAS_SENSITY_WORD"))
                told << toast;
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first()->isVisible());
        // Its display time, read off its timer rather than waited out.
        const QList<QTimer *> timers = told.first()->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(timers.size(), 1);
        QVERIFY(timers.first()->isActive());
        QCOMPARE(timers.first()->interval(), 3000);

        // A clean line goes, and it is the only one the student receives.
        input->clear();
        chatfixture::type(input, QStringLiteral("大家好"));
        QTest::keyClick(input, Qt::Key_Return);
        const auto got = m_puppet->waitFor(QStringLiteral("on_chat_message"));
        QVERIFY(got);
        const auto cmd = ConvertJsonToSyncCmd(got->data);
        QVERIFY(cmd && cmd->type == 1);
        QCOMPARE(QString::fromUtf8(static_cast<const ChatEvent *>(cmd.get())->msg), QStringLiteral("大家好"));
        QVERIFY(m_puppet->settle());
        QCOMPARE(m_puppet->records(QStringLiteral("on_chat_message")).size(), 1);
    }

    void studentBans()
    {
        m_puppet = m_room.addPuppet(kPeer, 9, QStringLiteral("teacher"), 0);
        QVERIFY(m_puppet);
        PublicChatView *chat = joinedChat(6);
        QVERIFY(chat);
        // The stand-in's room lets nobody chat until a teacher allows it.
        QTRY_VERIFY(!chat->inputView()->isEnabled());
        QCOMPARE(m_puppet->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::chat), 0);
        QTRY_VERIFY(chat->inputView()->isEnabled());
        QVERIFY(systemLines(chat).isEmpty());
        QVERIFY(!chat->toolbarView()->prohibitButton());
        QVERIFY(chat->groupFilterView()->allButton()->isHidden());

        // The teacher's ban: disabled with the label, one line.
        QCOMPARE(m_puppet->setState(MultiSdk::op_set_room_flags, 0, MultiSdk::room_chat_ban), 0);
        QTRY_VERIFY(!chat->inputView()->isEnabled());
        QVERIFY(!chat->inputView()->prohibitLabel()->isHidden());
        QCOMPARE(chat->inputView()->prohibitLabel()->text(), ids("IDS_CHAT_FORBIDDEN"));
        QTRY_COMPARE(systemLines(chat), QStringList{ids("IDS_PROHIBIT_ON")});
        chat->showAndUpdate();
        QTRY_VERIFY(linesSettled(chat));
        screenshot(chat, QStringLiteral("banned-student"));

        // A personal ban outlasts the lifted room ban.
        QCOMPARE(m_puppet->setState(MultiSdk::op_clear_user_bits, kLocal, MultiSdk::chat), 0);
        QCOMPARE(m_puppet->setState(MultiSdk::op_clear_room_flags, 0, MultiSdk::room_chat_ban), 0);
        QTRY_COMPARE(systemLines(chat), (QStringList{ids("IDS_PROHIBIT_ON"), ids("IDS_PROHIBIT_OFF")}));
        QVERIFY(!chat->inputView()->isEnabled());
        QCOMPARE(m_puppet->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::chat), 0);
        QTRY_VERIFY(chat->inputView()->isEnabled());
    }

    void joiningBannedRoomPostsOneLine()
    {
        m_puppet = m_room.addPuppet(kPeer, 9, QStringLiteral("teacher"), 0);
        QVERIFY(m_puppet);
        QCOMPARE(m_puppet->setState(MultiSdk::op_set_room_flags, 0, MultiSdk::room_chat_ban), 0);
        QVERIFY(m_puppet->settle());
        PublicChatView *chat = joinedChat(6);
        QVERIFY(chat);
        QTRY_COMPARE(systemLines(chat), QStringList{ids("IDS_PROHIBIT_ON")});
        QVERIFY(!chat->inputView()->isEnabled());
    }

    void panelScreenshots()
    {
        if (qEnvironmentVariableIsEmpty("TAVRIN_SCREENSHOT_DIR"))
            QSKIP("screenshots are taken under the shared display only");
        m_puppet = m_room.addPuppet(kPeer, 6, QStringLiteral("小明"), 0);
        QVERIFY(m_puppet);
        PublicChatView *chat = joinedChat(9);
        QVERIFY(chat);
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        chat->move(40, 80);
        chat->showAndUpdate();
        QCOMPARE(m_puppet->sendChat(0, 0, chatBody(kPeer, QStringLiteral("老师好 [:1:][:14:]")), 0), 0);
        QTRY_COMPARE(chatfixture::shownRows(chat->displayView()).size(), 1);
        chatfixture::type(chat->inputView(), QStringLiteral("大家好"));
        chat->inputView()->insertEmotion(27);
        QTest::keyClick(chat->inputView(), Qt::Key_Return);
        chatfixture::type(chat->inputView(), QStringLiteral("again"));
        QTest::keyClick(chat->inputView(), Qt::Key_Return);
        QTRY_COMPARE(chatfixture::shownRows(chat->displayView()).size(), 3);
        QTRY_VERIFY(linesSettled(chat));
        screenshot(chat, QStringLiteral("panel-lines"));

        ChatEmotionView *picker = chat->emotionView();
        InvokeChatQml(picker, QString(), "show");
        QTRY_VERIFY(picker->isVisible());
        QTRY_COMPARE(picker->rootObject()->opacity(), 1.0);
        screenshot(chat, QStringLiteral("emotion-picker"));
        InvokeChatQml(picker, QString(), "hide");
        QTRY_VERIFY(picker->isHidden());
    }
};

QTEST_MAIN(TestChatRoom)
#include "tst_chatroom.moc"
