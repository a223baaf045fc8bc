// The chat's pieces on their own: message text and display forms, the input's rules, the
// message store, the group filter, the badge and the panel's ban rule.
#include "canvasview.h"
#include "classroomwindow.h"
#include "chatcountview.h"
#include "chatdisplayview.h"
#include "chatemotionview.h"
#include "chatfixture.h"
#include "chatgroupdisplayview.h"
#include "chatgroupfilterview.h"
#include "chatinputview.h"
#include "chattoolbarview.h"
#include "klocale.h"
#include "logcapture.h"
#include "publicchatview.h"
#include "sensitywordutility.h"
#include "temphome.h"
#include "toastwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

using namespace KX;

namespace {

// Expected wording is looked up by id in the loaded locale, so the cases compare against the same
// text the widgets show and hold no copy of it. It depends on the load in initTestCase having run
// first.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// A QML item by its object name, looked for through the visual tree the delegates live in.
QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    // One return ends the search two ways: a null item comes back as null, which reads as not
    // found, and an item with the wanted name comes back itself. The search goes depth first, so
    // an item nearer the front of an earlier branch wins over later ones of the same name.
    if (!item || item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// The box's HTML as QTextEdit writes it, for a document built from the given paragraphs.
QString boxHtml(const QString &body)
{
    // The body goes in as it is, without escaping, so a caller that wants a literal less-than sign
    // has to pass &lt; itself.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                          "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
                          "<html><head><meta name=\"qrichtext\" content=\"1\" /></head><body>")
           + body + QStringLiteral("</body></html>");
}

// The search goes through the whole subtree and includes hidden widgets, so a count taken from it
// covers every toast still alive below the parent, not only visible ones.
QList<ToastWidget *> toasts(QWidget *parent) { return parent->findChildren<ToastWidget *>(); }

} // namespace

// Each case builds its own widgets under a host on the stack and drives them with synthetic keys,
// clicks and direct calls. The input cases read time from a local variable, so send intervals are
// stepped rather than waited out. Course and home state is renewed before each run, which lets the
// cases run in any order or alone.
class TestChatViews : public QObject
{
    Q_OBJECT
private:
    // Held from init to cleanup, so the widgets of a case are gone before the home is dropped.
    QScopedPointer<TempHome> m_home;

    // An input whose clock the test sets, with its word list loaded from the built-in file.
    ChatInputView *makeInput(QWidget *parent, bool privileged, qint64 *clock)
    {
        // The parent owns the input, and the input keeps a pointer to the caller's clock. Callers
        // therefore declare the clock before the host widget: locals are destroyed in reverse
        // order, so the input goes first and never holds a dangling pointer.
        auto *input = new ChatInputView(parent);
        input->setPrivileged(privileged);
        // The pointer is captured, not the number, so adding to the caller's variable moves the
        // input's time at once.
        input->setClock([clock] { return *clock; });
        return input;
    }

private slots:
    // Runs once, ahead of the cases: the texts have to be loaded before a widget asks for them,
    // and the QML types registered before a view loads QML that uses them.
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        chatfixture::registerTypes();
        // Registers the alias under this exact spelling, so that a signal argument declared as
        // uint32_t can be resolved by name when it is recorded or queued.
        qRegisterMetaType<uint32_t>("uint32_t");
    }

    // Qt Test calls this before every data row as well as before every plain case, so rows share
    // no course state either.
    void init()
    {
        m_home.reset(new TempHome);
        // The default is a group course with the local user in group 3. Cases that need an
        // ordinary course call makeCourse(false) themselves, and the next init undoes that.
        chatfixture::makeCourse(true);
    }

    void cleanup() { m_home.reset(); }

    void displayHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // The number replaces %1, so arg(12) ends in Emotion/12.png.
        const QString img = QStringLiteral("<img src='../../../../../Emotion/%1.png'>");
        QTest::newRow("less-than between letters") << "a<b" << "a&lt;b";
        QTest::newRow("line break") << "one\ntwo" << "one<br>two";
        QTest::newRow("emotion 12") << "[:12:]" << img.arg(12);
        QTest::newRow("two emotions") << "[:7:] [:7:]" << img.arg(7) + " " + img.arg(7);
        // Codes 1 to 48 stand for images. The rows for 49 and 0 sit just outside each end and must
        // come back exactly as typed.
        QTest::newRow("beyond 48") << "[:49:]" << "[:49:]";
        QTest::newRow("zero") << "[:0:]" << "[:0:]";
        QTest::newRow("opening mark alone") << "[:" << "[:";
        QTest::newRow("unclosed code") << "[:12" << "[:12";
        // A tag typed by a user is escaped, which leaves the emotion codes as the one source of
        // img tags in these rows.
        QTest::newRow("typed tag") << "<img src=x>" << "&lt;img src=x&gt;";
        // The typed quotes turn into &quot; while those inside the generated img tag stay plain,
        // so escaping must apply to the user's text and not to the finished HTML.
        QTest::newRow("code inside quotes") << "\"[:3:]\"" << "&quot;" + img.arg(3) + "&quot;";
    }

    void displayHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(ChatDisplayView::toDisplayHtml(text), html);
    }

    void messageText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<QString>("message");
        // For a student, runs of blanks and the paragraph break each become a single space and the
        // ends are trimmed, so two paragraphs come out as one line.
        QTest::newRow("student: blanks collapse")
            << "<p>  hello   <img src=\"emotion://3\" />  world  </p><p>next</p>" << false << "hello [:3:] world next";
        // For a teacher, paragraphs are joined by a newline and inner blanks survive. The blanks
        // before "next" stay because they are not at an end of the whole message, while the empty
        // last paragraph is trimmed away with its newline.
        QTest::newRow("teacher: ends trimmed only")
            << "<p>  hello   world</p><p>  next</p><p></p>" << true << "hello   world\n  next";
        // A span is dropped together with its text, and an image counts only when its source has
        // the emotion scheme, so just the two letters around them remain.
        QTest::newRow("spans and other images dropped")
            << "<p>a<span style=\"x\">hidden</span><img src=\"file:///etc/x.png\" />b</p>" << true << "ab";
        QTest::newRow("emotion codes") << "<p><img src=\"emotion://12\" /><img src=\"emotion://48\" /></p>" << false
                                       << "[:12:][:48:]";
        // Entities are decoded on the way out; toDisplayHtml escapes them again when the line is
        // shown.
        QTest::newRow("escaped text stays text") << "<p>a&lt;b&amp;c</p>" << false << "a<b&c";
    }

    void messageText()
    {
        QFETCH(QString, body);
        QFETCH(bool, privileged);
        QFETCH(QString, message);
        QCOMPARE(ChatInputView::toMessageText(boxHtml(body), privileged), message);
    }

    void messageTextOfBrokenHtml_data()
    {
        QTest::addColumn<QString>("html");
        // There is readable text before the error, yet the result must be empty: a parse failure
        // gives up the whole message and no part of it.
        QTest::newRow("unclosed paragraph") << "<html><body><p>text</body></html>";
        QTest::newRow("not markup") << "plain words";
        QTest::newRow("empty") << "";
    }

    void messageTextOfBrokenHtml()
    {
        QFETCH(QString, html);
        QVERIFY(ChatInputView::toMessageText(html, true).isEmpty());
        QVERIFY(ChatInputView::toMessageText(html, false).isEmpty());
    }

    void boxRoundTrip()
    {
        // What the box itself writes goes through the parser: text, an emotion, a second paragraph.
        qint64 clock = 1000;
        // Declared after the clock, so that the input is destroyed before the variable it reads.
        QWidget host;
        ChatInputView *input = makeInput(&host, true, &clock);
        input->insertPlainText(QStringLiteral("a<b "));
        input->insertEmotion(5);
        // With Ctrl held, Return starts a new paragraph in a privileged input; without it, Return
        // would send the line and empty the box.
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        input->moveCursor(QTextCursor::End);
        input->insertPlainText(QStringLiteral("x & y"));
        // toHtml writes the less-than sign and the ampersand as entities, so this checks that
        // escaping and parsing cancel out, and that the second paragraph becomes a newline.
        QCOMPARE(input->toMessageText(input->toHtml()), QStringLiteral("a<b [:5:]\nx & y"));
    }

    void lengthLimit_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // This character takes 3 bytes in UTF-8, so twenty of them fill 60 bytes, the student's
        // limit, and a 21st would make 63. The teacher's limit is 150 bytes, which is fifty of
        // these or 150 Latin letters.
        const QString twenty = QString(20, QChar(0x4E2D));
        QTest::newRow("student: 21st Chinese character cut") << false << twenty + QChar(0x6587) << twenty;
        QTest::newRow("teacher: 150 bytes kept") << true << QString(50, QChar(0x4E2D)) << QString(50, QChar(0x4E2D));
        QTest::newRow("teacher: 151st byte cut") << true << QString(150, QLatin1Char('a')) + "b"
                                                 << QString(150, QLatin1Char('a'));
    }

    void lengthLimit()
    {
        QFETCH(bool, privileged);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, privileged, &clock);
        // The limit is met one key at a time here: each character is accepted until one passes the
        // limit, and that one is removed again.
        chatfixture::type(input, typed);
        QCOMPARE(input->toPlainText(), kept);
    }

    void pastedOverflowIsCutWithoutRecursion()
    {
        // A long paste is cut in one pass, however far it overflows.
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, true, &clock);
        input->insertPlainText(QString(5000, QLatin1Char('z')));
        // For ASCII text the character count equals the byte count, so 150 here is the byte limit
        // itself.
        QCOMPARE(input->toPlainText().size(), 150);
        // The cursor at the start has nothing before it: the end is cut instead.
        input->clear();
        input->insertPlainText(QString(150, QLatin1Char('a')));
        input->moveCursor(QTextCursor::Start);
        input->textCursor().insertText(QStringLiteral("bb"));
        // Two more letters make 152 bytes, and the cut must bring that back to 150. Only the total
        // is checked, not which letters remain.
        QCOMPARE(input->toMessageText(input->toHtml()).toUtf8().size(), 150);
    }

    void overflowingEmotionDisappears()
    {
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, false, &clock);
        // An emotion counts with the length of its code: [:12:] takes 6 bytes, so 57 + 6 = 63
        // passes the student's 60 and the image goes as a whole. In the second half 54 + 6 = 60
        // fits exactly and it stays.
        chatfixture::type(input, QString(57, QLatin1Char('x')));
        input->insertEmotion(12);
        QCOMPARE(input->toMessageText(input->toHtml()), QString(57, QLatin1Char('x')));
        input->clear();
        chatfixture::type(input, QString(54, QLatin1Char('x')));
        input->insertEmotion(12);
        QCOMPARE(input->toMessageText(input->toHtml()), QString(54, QLatin1Char('x')) + "[:12:]");
        // A number without an image inserts nothing.
        input->insertEmotion(49);
        QCOMPARE(input->toMessageText(input->toHtml()), QString(54, QLatin1Char('x')) + "[:12:]");
    }

    void sendInterval_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<int>("interval");
        QTest::newRow("student: 5 s") << false << 5;
        QTest::newRow("teacher: 1 s") << true << 1;
    }

    void sendInterval()
    {
        QFETCH(bool, privileged);
        QFETCH(int, interval);
        // The clock counts in seconds, and its starting value is arbitrary because only
        // differences matter.
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, privileged, &clock);
        QSignalSpy sent(input, &ChatInputView::inputSent);
        QSignalSpy fast(input, &ChatInputView::inputFast);
        chatfixture::type(input, QStringLiteral("first"));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("first"));
        QVERIFY(input->toPlainText().isEmpty());

        // One second short of the interval: 1004 for a student, and still 1000 for a teacher. The
        // line must be refused with inputFast and stay in the box, so the user can send it again
        // without retyping.
        clock += interval - 1;
        chatfixture::type(input, QStringLiteral("second"));
        QTest::keyClick(input, Qt::Key_Enter);
        QCOMPARE(fast.size(), 1);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(input->toPlainText(), QStringLiteral("second"));

        // Now exactly one interval has passed since the first line, 1005 for a student, and the
        // same text goes out. That also shows the refused attempt did not start the interval anew.
        // The case sends with Return, keypad Enter and Shift+Return in turn.
        clock += 1;
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).at(0).toString(), QStringLiteral("second"));
    }

    void emptyMessageRestartsInterval()
    {
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, false, &clock);
        QSignalSpy sent(input, &ChatInputView::inputSent);
        QSignalSpy fast(input, &ChatInputView::inputFast);
        // Blanks trim to an empty message: nothing is sent, but the box is emptied and the attempt
        // still starts the interval.
        chatfixture::type(input, QStringLiteral("   "));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(sent.size(), 0);
        QVERIFY(input->toPlainText().isEmpty());
        // Nothing typed at all: no send attempt, no interval.
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(fast.size(), 0);
        chatfixture::type(input, QStringLiteral("now"));
        QTest::keyClick(input, Qt::Key_Return);
        // The clock has not moved since the blanks, so being too fast here can only come from the
        // interval they started.
        QCOMPARE(fast.size(), 1);
    }

    void studentKeysDoNothing_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::newRow("student") << false;
        QTest::newRow("teacher") << true;
    }

    void studentKeysDoNothing()
    {
        QFETCH(bool, privileged);
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, privileged, &clock);
        // The clipboard belongs to the whole application, not to the input, so each row sets it
        // again before pasting.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        chatfixture::type(input, QStringLiteral("ab"));
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        // Ctrl+V and Ctrl+Return leave a student's box as it was. For a teacher the first pastes
        // and the second opens a second paragraph, which shows as the newline at the end of the
        // text.
        QCOMPARE(input->document()->blockCount(), privileged ? 2 : 1);
        QCOMPARE(input->toPlainText(), privileged ? QStringLiteral("abpasted\n") : QStringLiteral("ab"));
        QTest::keyClick(input, Qt::Key_Insert, Qt::ShiftModifier);
        // Shift+Insert is the other paste shortcut and must follow the same rule; the teacher's
        // text lands in the new paragraph.
        QCOMPARE(input->toPlainText(), privileged ? QStringLiteral("abpasted\npasted") : QStringLiteral("ab"));
    }

    void pasteHtml()
    {
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, true, &clock);
        auto *data = new QMimeData;
        // Of the pasted markup the link's text is kept, the bold text is not, the emotion turns
        // into its code and the two paragraphs join without a break.
        data->setHtml(boxHtml("<p>one <a href=\"x\">link</a></p><p>two<img src=\"emotion://4\" /><b>bold</b></p>"));
        // Differs from the HTML on purpose: the result tells which of the two forms was inserted.
        data->setText(QStringLiteral("fallback"));
        // The clipboard takes ownership of the data, so it is not deleted here and the second
        // paste needs an object of its own.
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->toMessageText(input->toHtml()), QStringLiteral("one linktwo[:4:]"));
        // HTML without a paragraph: the plain text goes in instead.
        input->clear();
        // The direct call has to report failure and leave the box empty, since the paste below
        // expects the plain text and nothing else in it.
        QVERIFY(!input->pasteHtml(QStringLiteral("<html><body>no paragraph</body></html>")));
        auto *second = new QMimeData;
        second->setHtml(QStringLiteral("<html><body>no paragraph</body></html>"));
        second->setText(QStringLiteral("fallback"));
        QApplication::clipboard()->setMimeData(second);
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->toPlainText(), QStringLiteral("fallback"));
    }

    void sensitiveWordKeepsText()
    {
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, false, &clock);
        // No service answers in this test: the download fails and the built-in list loads.
        QTRY_VERIFY_WITH_TIMEOUT(input->wordUtility()->IsLoaded(), 30000);
        QSignalSpy sent(input, &ChatInputView::inputSent);
        const QString word = QStringLiteral("混蛋");
        // The word follows other characters, so the filter has to find it inside a longer line and
        // not only as the whole message.
        chatfixture::type(input, QStringLiteral("你是") + word);
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(sent.size(), 0);
        QCOMPARE(input->toPlainText(), QStringLiteral("你是") + word);
        const QList<ToastWidget *> shown = toasts(input);
        QCOMPARE(shown.size(), 1);
        QVERIFY(!shown.first()->findChildren<QLabel *>().isEmpty());
        // A toast may hold several labels, so one match among them is enough. The comparison is
        // exact, which also shows that the notice does not repeat the word.
        bool toldWithoutWord = false;
        for (QLabel *label : shown.first()->findChildren<QLabel *>())
            toldWithoutWord |= label->text() == ids("IDS_CHAT_HAS_SENSITY_WORD");
        QVERIFY(toldWithoutWord);
        // The interval did not start: a clean line goes at once.
        input->clear();
        chatfixture::type(input, QStringLiteral("fine"));
        QTest::keyClick(input, Qt::Key_Return);
        // The clock never moved in this case, so a started interval would have held this line
        // back.
        QCOMPARE(sent.size(), 1);
    }

    void forbiddenInput()
    {
        qint64 clock = 1000;
        QWidget host;
        ChatInputView *input = makeInput(&host, false, &clock);
        chatfixture::type(input, QStringLiteral("half"));
        input->setForbidden(true);
        // A ban throws away what was half typed instead of keeping it for later.
        QVERIFY(input->toPlainText().isEmpty());
        QVERIFY(!input->isEnabled());
        // The placeholder has to be cleared because the prohibit label takes its place; lifting
        // the ban swaps them back.
        QVERIFY(input->placeholderText().isEmpty());
        QVERIFY(!input->prohibitLabel()->isHidden());
        QCOMPARE(input->prohibitLabel()->text(), ids("IDS_CHAT_FORBIDDEN"));
        input->setForbidden(false);
        QVERIFY(input->isEnabled());
        QCOMPARE(input->placeholderText(), ids("IDS_CHAT_TIP"));
        QVERIFY(input->prohibitLabel()->isHidden());
    }

    void storeKeepsFiveHundredPerGroup()
    {
        QWidget host;
        auto *display = new ChatDisplayView(&host);
        // shownRows returns an empty list when the QML view is not found, so without this check
        // the emptiness tests below could pass for the wrong reason.
        QVERIFY(chatfixture::messageView(display));
        // Lines "0" to "500" are 501 messages, one more than a group keeps, so "0" drops out and
        // "1" becomes the first. The last argument, false, stores a line without putting it in the
        // shown list.
        for (int i = 0; i < 501; ++i)
            display->insertMessage(-1, ChatDisplayView::SystemChatMessage, QString::number(i), 7, false);
        display->insertMessage(-1, ChatDisplayView::SystemChatMessage, QStringLiteral("other"), 8, false);
        const auto seven = display->groupMessages(7);
        QCOMPARE(seven.size(), 500);
        QCOMPARE(seven.first().text, QStringLiteral("1"));
        QCOMPARE(seven.last().text, QStringLiteral("500"));
        // The limit counts per group: a full group 7 takes nothing from group 8.
        QCOMPARE(display->groupMessages(8).size(), 1);
        QVERIFY(chatfixture::shownRows(display).isEmpty());

        // Switching groups refills the shown list from the store. A group with no messages, such
        // as 9, empties it rather than leaving the previous lines.
        display->showGroup(8);
        QCOMPARE(chatfixture::shownMessages(display), QStringList{QStringLiteral("other")});
        display->showGroup(9);
        QVERIFY(chatfixture::shownRows(display).isEmpty());
        display->showGroup(7);
        QCOMPARE(chatfixture::shownRows(display).size(), 500);
    }

    void nonGroupCourseStoresNothing()
    {
        chatfixture::makeCourse(false);
        QWidget host;
        auto *display = new ChatDisplayView(&host);
        // Passing true shows the line at once. The store stays empty even so, since only a group
        // course keeps messages by group.
        display->insertMessage(-1, ChatDisplayView::SystemChatMessage, QStringLiteral("x"), 0, true);
        QVERIFY(display->groupMessages(0).isEmpty());
        const auto rows = chatfixture::shownRows(display);
        QCOMPARE(rows.size(), 1);
        // A system line: no name, the student look.
        QCOMPARE(rows.first().value("name").toString(), QString());
        QCOMPARE(rows.first().value("identity").toInt(), int(ChatDisplayView::StudentIdentity));
        QCOMPARE(rows.first().value("id").toInt(), -1);
    }

    void peerLineWhileScrolledUp()
    {
        chatfixture::makeCourse(false);
        QWidget host;
        // The view has to be much shorter than forty lines, or there would be nothing to scroll.
        host.resize(300, 300);
        host.show();
        auto *display = new ChatDisplayView(&host);
        display->show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QObject *list = chatfixture::messageView(display);
        QVERIFY(list);
        for (int i = 0; i < 40; ++i)
            display->insertMessage(7, ChatDisplayView::PeerChatMessage, QStringLiteral("line %1").arg(i), 0, true);
        // Lines that arrive while the list is at its end keep it there, and the new-message flag
        // stays off.
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QVERIFY(!list->property("newMessage").toBool());

        // Scrolled up: another user's line only raises the button.
        list->setProperty("contentY", 0);
        QTRY_VERIFY(!list->property("atYEnd").toBool());
        display->insertMessage(7, ChatDisplayView::PeerChatMessage, QStringLiteral("new"), 0, true);
        QTRY_VERIFY(list->property("newMessage").toBool());
        QVERIFY(!list->property("atYEnd").toBool());
        auto *button = list->findChild<QQuickItem *>(QStringLiteral("newMessageButton"));
        QVERIFY(button);
        // The opacity is polled because it may take a moment to reach its final value.
        QTRY_COMPARE(button->opacity(), 1.0);

        // An own line brings the end, and the button goes.
        display->insertMessage(8, ChatDisplayView::MyChatMessage, QStringLiteral("mine"), 0, true);
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QTRY_VERIFY(!list->property("newMessage").toBool());
    }

    void unknownSenderShownByUid()
    {
        // A uid that the room does not know is shown by number and treated as a student. The uid
        // -1, which the system lines use, has an empty name.
        QCOMPARE(GetChatUserName(4242), QStringLiteral("UID:4242"));
        QCOMPARE(GetChatIdentity(4242), int(ChatDisplayView::StudentIdentity));
        QCOMPARE(GetChatUserName(-1), QString());
    }

    void studentFilterSteps()
    {
        QWidget host;
        ChatGroupFilterView filter(&host);
        QSignalSpy changed(&filter, &ChatGroupFilterView::sigGroupChanged);
        QCOMPARE(filter.groupName(), ids("IDS_ALL_MESSAGES"));
        QVERIFY(!filter.leftButton()->isEnabled());
        QVERIFY(!filter.rightButton()->isEnabled());
        // Called twice on purpose: a reload must replace the groups, so group 3 may not appear a
        // second time.
        filter.reloadGroups(false);
        filter.reloadGroups(false);
        // 0 stands for all messages, and 3 is the local user's own group as set by makeCourse.
        QCOMPARE(filter.groupIds(), (QList<uint32_t>{0u, 3u}));
        QVERIFY(filter.allButton()->isHidden());
        QVERIFY(filter.rightButton()->isEnabled());

        QTest::mouseClick(filter.rightButton(), Qt::LeftButton);
        QCOMPARE(filter.currentGroupId(), 3u);
        QCOMPARE(filter.groupName(), QStringLiteral("G3"));
        QVERIFY(!filter.rightButton()->isEnabled());
        QVERIFY(filter.leftButton()->isEnabled());
        QTest::mouseClick(filter.leftButton(), Qt::LeftButton);
        QCOMPARE(filter.currentGroupId(), 0u);
        QCOMPARE(filter.groupName(), ids("IDS_ALL_MESSAGES"));
        // One signal for each step, 3 and then 0. The spy was there from the start, so the reloads
        // gave none.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toUInt(), 3u);
    }

    void popupButtonWaitsAfterClose()
    {
        QWidget host;
        host.show();
        ChatGroupFilterView filter(&host);
        filter.show();
        // With true the user's own group is not added, unlike the student's filter, so only the
        // entry for all messages remains.
        filter.reloadGroups(true);
        QCOMPARE(filter.groupIds(), QList<uint32_t>{0u});
        QSignalSpy changed(&filter, &ChatGroupFilterView::sigGroupChanged);

        // The pop-up opens on the press, so press and release are sent separately and the state in
        // between can be checked.
        QTest::mousePress(filter.allButton(), Qt::LeftButton);
        QVERIFY(filter.groupPopup());
        QTRY_VERIFY(filter.groupPopup()->isVisible());
        QVERIFY(filter.isPopupShown());
        QVERIFY(!filter.allButton()->isEnabled());
        QTest::mouseRelease(filter.allButton(), Qt::LeftButton);

        // Picking the selected group in the list changes nothing; a mismatching pick, which no
        // list sends, is refused.
        QListView *list = filter.groupPopup()->listView();
        const QModelIndex first = list->model()->index(0, 0);
        // An invalid index has an empty rectangle, and the click below would then miss the row.
        QVERIFY(first.isValid());
        QSignalSpy picked(filter.groupPopup(), &ChatGroupDisplayView::sigClickGroup);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
        QCOMPARE(picked.size(), 1);
        QCOMPARE(filter.groupIds(), QList<uint32_t>{0u});
        LogCapture log;
        filter.slotClickGroup(5, 9, QStringLiteral("y"));
        QCOMPARE(changed.size(), 0);

        filter.groupPopup()->hide();
        // Hiding the pop-up does not free the button at once: it stays disabled, and the pop-up
        // still counts as shown, until this 100 ms timer fires.
        QVERIFY(filter.reenableTimer()->isActive());
        QCOMPARE(filter.reenableTimer()->interval(), 100);
        QVERIFY(!filter.allButton()->isEnabled());
        QVERIFY(filter.isPopupShown());
        // The timer is stopped and its signal raised by hand, so the result does not depend on
        // real time. invokeMethod returns false if it finds no such signal, hence the check around
        // it.
        filter.reenableTimer()->stop();
        QVERIFY(QMetaObject::invokeMethod(filter.reenableTimer(), "timeout"));
        QVERIFY(filter.allButton()->isEnabled());
        QVERIFY(!filter.isPopupShown());
    }

    void badge()
    {
        ChatCountView badge;
        QCOMPARE(badge.size(), QSize(26, 26));
        QImage empty(badge.size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is cleared first. Rendering with DrawChildren
        // alone leaves out the window background, and the centre stays transparent unless the
        // badge itself paints there.
        empty.fill(Qt::transparent);
        badge.render(&empty, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(empty.pixelColor(13, 13).alpha(), 0);
        badge.increaseCount();
        QCOMPARE(badge.countText(), QStringLiteral("1"));
        QImage one(badge.size(), QImage::Format_ARGB32);
        one.fill(Qt::transparent);
        badge.render(&one, QPoint(), QRegion(), QWidget::DrawChildren);
        // A point near the left edge at half height, away from the digit in the middle, must have
        // the badge's red.
        QVERIFY(one.pixelColor(3, 13).red() > 200);
        // 1 + 149 makes 150 messages, while the text stops at 99.
        for (int i = 0; i < 149; ++i)
            badge.increaseCount();
        QCOMPARE(badge.countText(), QStringLiteral("99"));
        badge.clearCount();
        QVERIFY(badge.countText().isEmpty());
    }

    void panelBanRule()
    {
        QWidget host;
        PublicChatView panel(&host);
        panel.setPrivileged(false);
        panel.setChatForbidden(false);
        QVERIFY(panel.inputView()->isEnabled());
        QCOMPARE(panel.focusProxy(), panel.inputView());

        // Joining a room without a ban adds no line; the same value again adds none.
        panel.setGlobalProhibit(false, true);
        panel.setGlobalProhibit(false, false);
        QVERIFY(chatfixture::shownRows(panel.displayView()).isEmpty());

        panel.setGlobalProhibit(true, false);
        QVERIFY(!panel.inputView()->isEnabled());
        QVERIFY(!panel.toolbarView()->toolButton(ChatToolbarView::EmotionTool)->isEnabled());
        // A disabled input cannot take focus, so the panel stops passing it on while the ban
        // holds.
        QVERIFY(!panel.focusProxy());
        // The personal ban and the room ban are separate states, and the input works only when
        // neither is set. Lifting the room ban first therefore leaves it disabled until the
        // personal one goes too.
        panel.setChatForbidden(true);
        panel.setGlobalProhibit(false, false);
        QVERIFY(!panel.inputView()->isEnabled());
        panel.setChatForbidden(false);
        QVERIFY(panel.inputView()->isEnabled());
        // Two lines in all: the room ban turned on and off. The personal ban posts none.
        QCOMPARE(chatfixture::shownMessages(panel.displayView()),
                 (QStringList{ids("IDS_PROHIBIT_ON"), ids("IDS_PROHIBIT_OFF")}));

        // A teacher's input is never touched; the ban switch follows the room.
        PublicChatView teacher(&host);
        teacher.setPrivileged(true);
        QVERIFY(teacher.toolbarView()->prohibitButton());
        // Before the first room state arrives the switch has no tooltip, as there is nothing yet
        // to turn on or off.
        QVERIFY(teacher.toolbarView()->prohibitButton()->toolTip().isEmpty());
        teacher.setChatForbidden(true);
        teacher.setGlobalProhibit(true, true);
        QVERIFY(teacher.inputView()->isEnabled());
        QVERIFY(teacher.toolbarView()->prohibitButton()->isChecked());
        QCOMPARE(teacher.toolbarView()->prohibitButton()->toolTip(), ids("IDS_GLOBAL_PROHIBIT_OFF"));
        QSignalSpy clicked(&teacher, &PublicChatView::prohibitButtonClicked);
        QTest::mouseClick(teacher.toolbarView()->prohibitButton(), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        // The switch was checked, so the click asks for the ban to end and the signal carries
        // false.
        QCOMPARE(clicked.at(0).at(0).toBool(), false);
    }

    void emotionPicking()
    {
        QWidget host;
        host.resize(400, 500);
        host.show();
        PublicChatView panel(&host);
        panel.setPrivileged(true);
        panel.show();
        ChatInputView *input = panel.inputView();
        chatfixture::type(input, QStringLiteral("hi"));
        QWidget *button = panel.toolbarView()->toolButton(ChatToolbarView::EmotionTool);

        // A press outside the picker while it is up: nothing inserted. The picker holds the
        // mouse, so the press reaches it even when it never showed and the picking loop ends.
        bool shown = false;
        // The click on the button does not return until picking is over, so the code that ends it
        // is queued beforehand and runs inside that nested loop. The captured locals outlive it,
        // as the click returns only afterwards.
        QTimer::singleShot(0, &panel, [&panel, &shown] {
            shown = QTest::qWaitFor([&panel] { return panel.emotionView()->isVisible(); });
            QTest::mousePress(panel.emotionView(), Qt::LeftButton, {}, QPoint(-20, -20));
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(input->toMessageText(input->toHtml()), QStringLiteral("hi"));
        // Hiding is polled, since the picker may still be on its way out when the loop ends.
        QTRY_VERIFY(panel.emotionView()->isHidden());

        // A pick: its image at the cursor. A click that misses its cell still ends the loop with
        // a press outside.
        bool picked = false;
        QTimer::singleShot(0, &panel, [&panel, &picked] {
            ChatEmotionView *picker = panel.emotionView();
            QQuickItem *cell = nullptr;
            // All three conditions are needed: the cell must exist, the picker must be visible,
            // and its scale must have reached 1.0, because a position taken while it still grows
            // would be off by the time of the click.
            picked = QTest::qWaitFor([picker, &cell] {
                cell = itemNamed(picker->rootObject(), QStringLiteral("emotion9"));
                return picker->isVisible() && cell && picker->rootObject()->property("rootScale").toReal() == 1.0;
            });
            QSignalSpy chosen(picker, &ChatEmotionView::emotionChosen);
            if (picked) {
                // The cell's centre is mapped to scene coordinates, which for a QQuickWidget match
                // the widget's own, so they serve directly as the click position.
                const QPoint centre = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint();
                QTest::mouseClick(picker, Qt::LeftButton, {}, centre);
            }
            if (chosen.isEmpty())
                QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(-20, -20));
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(picked);
        // The text typed before stays, and the picked image follows it at the cursor.
        QCOMPARE(input->toMessageText(input->toHtml()), QStringLiteral("hi[:9:]"));
        QTRY_VERIFY(panel.emotionView()->isHidden());
    }

    void canvasMakesThePanelLiveOnly()
    {
        // A QPointer turns null when its object is destroyed, so it can tell later whether the
        // panel went with its window.
        QPointer<PublicChatView> panel;
        {
            ClassroomWindow window(ClassModeLive);
            window.show();
            CanvasView *live = window.GetCanvasView();
            QVERIFY(live && live->ChatView());
            // On the window, above the canvas and its bars.
            QCOMPARE(live->ChatView()->parentWidget(), &window);
            QVERIFY(live->ChatView()->isHidden());
            live->ToggleChatView();
            QVERIFY(!live->ChatView()->isHidden());
            live->ToggleChatView();
            QVERIFY(live->ChatView()->isHidden());
            panel = live->ChatView();
        }
        // Objects released with deleteLater wait for an event loop that does not run here, so
        // their deletion is carried out by hand before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(panel.isNull());

        ClassroomWindow window(ClassModeReplay);
        CanvasView *replay = window.GetCanvasView();
        QVERIFY(replay);
        QVERIFY(!replay->ChatView());
        QSignalSpy unread(replay, &CanvasView::chatMessageUnread);
        // The body is a well-formed chat message, so it is the missing panel in replay mode, not a
        // parse failure, that keeps it from being counted.
        replay->ReceiveChatMessage(5, QByteArray("{\"type\":1,\"data\":{\"uid\":5,\"msg\":\"x\"}}"), 0);
        QCOMPARE(unread.size(), 0);
    }

    void dragOnlyFromTitleStrip()
    {
        QWidget host;
        host.resize(800, 600);
        PublicChatView panel(&host);
        panel.move(100, 100);
        panel.show();
        // At y = 40 the press is below the title strip and must not start a drag; at y = 10 it is
        // inside.
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(100, 40));
        QVERIFY(!panel.isDragging());
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(100, 40));
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(100, 10));
        QVERIFY(panel.isDragging());
        // Built by hand because the event has to say that the left button is held during the move.
        QMouseEvent move(QEvent::MouseMove, QPoint(130, 30), panel.mapToGlobal(QPoint(130, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &move);
        // The pointer went from (100, 10) to (130, 30), so the panel moves by (30, 20) from (100,
        // 100).
        QCOMPARE(panel.pos(), QPoint(130, 120));
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(130, 30));
        QVERIFY(!panel.isDragging());
    }
};

QTEST_MAIN(TestChatViews)
#include "tst_chatviews.moc"
