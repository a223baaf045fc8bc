// Interactive pages and extension courseware against our own page, served over HTTPS by the
// test service on a trusted (127.0.0.1) and an untrusted (localhost) host name. The local
// program is the room's teacher unless a case says otherwise; a student puppet sees the room.
#include "boardinput.h"
#include "boardscene.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "customwebengineview.h"
#include "customlineedit.h"
#include "h5cwtoolbar.h"
#include "h5cwview.h"
#include "h5operablecourseware.h"
#include "klocale.h"
#include "layerboardview.h"
#include "logcapture.h"
#include "maintabbarview.h"
#include "maintabview.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "nsstrust.h"
#include "pcoursemanager.h"
#include "pwebmanager.h"
#include "replayfile.h"
#include "roomkeys.h"
#include "temphome.h"
#include "testservice.h"
#include "webengineexit.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace KX;

namespace {
// The room, its users and the courseware id used throughout. The program itself is logged in as
// kTeacher even when a case opens the class under another identity.
constexpr quint32 kRoom = 7437;
constexpr quint32 kTeacher = 1437;
constexpr quint32 kStudent = 2437;
constexpr quint32 kAssistant = 3437;
constexpr quint16 kCwId = 21;

// A file that cannot be opened gives an empty array, so the service would then answer with an
// empty body instead of failing here.
QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The script runs in the engine's process and answers later, so this spins the event loop until
// the callback sets done. After 10 s it gives an invalid QVariant, which callers read as an empty
// string or 0.
QVariant runJs(QWebEngineView *web, const QString &code)
{
    QVariant result;
    bool done = false;
    web->page()->runJavaScript(code, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, 10000))
        return QVariant();
    return result;
}

// Reads one of the page's global arrays, such as calls or received, as a list of strings. An array
// that does not exist yet reads as empty, so a check for emptiness needs a marker entry or other
// proof that the page got that far.
QStringList pageList(QWebEngineView *web, const QString &name)
{
    return runJs(web, QStringLiteral("window.%1 ? window.%1.join('\\n') : ''").arg(name))
        .toString()
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Collects what the program stored under a key, as the student's side saw it, oldest first.
// Records of other operations or keys are passed over, and the cast leaves out commands of another
// type. Callers let the puppet settle first, so that writes still under way are included.
template <typename T>
QList<T> written(const RoomPuppet &puppet, quint32 key)
{
    QList<T> out;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
        if (r.args.value(0) != MultiSdk::kv_op_set || quint32(r.args.value(1)) != key)
            continue;
        // The decoded command lives for this turn of the loop only, which is why the match is
        // copied into the list.
        const auto cmd = ConvertJsonToSyncCmd(r.data);
        if (const auto *c = dynamic_cast<const T *>(cmd.get()))
            out << *c;
    }
    return out;
}

// Builds a page state as another member of the room would have stored it. The total of 4 equals
// what the test page reports for itself. A flag of 3 makes the view add a new slide and a copied
// slide after the page change.
template <typename T>
std::shared_ptr<BaseCmd> pageCmd(int curr, int flag)
{
    auto cmd = std::make_shared<T>();
    cmd->cw_id = kCwId;
    cmd->curr_page = curr;
    cmd->total_page = 4;
    cmd->flag = flag;
    return cmd;
}

// Wraps text that a page once sent out, in the form in which it comes back from the room or a
// recording.
std::shared_ptr<BaseCmd> relayed(const QString &data)
{
    auto cmd = std::make_shared<RcCWSyncCommand>();
    cmd->cw_id = kCwId;
    cmd->data = data;
    return cmd;
}

// The sizes are in the page's own pixels, so the view has to scale them to its width before
// placing the board.
QJsonObject layout(int contentWidth, int examWidth, int scrollTop)
{
    return QJsonObject{{"contentWidth", contentWidth}, {"contentHeight", 3000}, {"examWidth", examWidth},
                       {"examHeight", 2400}, {"scrollTop", scrollTop}};
}

// A jump carries a whole layout as well, so one message both chooses the board's page and places
// the board.
QJsonObject jump(int current, int total, int scrollTop = 0)
{
    QJsonObject object = layout(1200, 900, scrollTop);
    object.insert("command", "jump");
    object.insert("current", current);
    object.insert("total", total);
    return object;
}

// Without the folder variable this returns quietly, so a case can ask for a picture and still go
// on with its checks.
void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name);
}
} // namespace

// Cases mostly build a view of their own inside the opened class, let it load the test page and
// watch three sides: the page's arrays of calls and received messages, the widgets, and the
// records of the student puppet. Where nothing is supposed to happen, a marker sent afterwards
// shows that the earlier messages have been dealt with, so the check does not depend on a pause.
// Cases that leave the teacher's live class return to it with rejoin(9).
class TestH5CW : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void bridgeReachesViewAndToolbar();
    void heldCommandAppliedOnceWhenReady();
    void overlayPagingOnlyWhenOperable_data();
    void overlayPagingOnlyWhenOperable();
    void relayedDataOnlyInReplay_data();
    void relayedDataOnlyInReplay();
    void newLoadHoldsCommands();
    void refusesNonWebUrls_data();
    void refusesNonWebUrls();

    void closeCommand_data();
    void closeCommand();
    void kindThreeTextIsStored();
    void jumpPlacesBoardOverAnswerArea();
    void jumpInReplayChangesNothing();
    void jumpWithoutCurrent();
    void toolbarLockBelongsToThePage();
    void layoutReports();
    void wheelOverTheBoard_data();
    void wheelOverTheBoard();
    void passthroughOnlyToTrustedPage();
    void canvasOpensWebCourseware();
    void backgroundMutesPage();
    void overlayByIdentity_data();
    void overlayByIdentity();
    void loggedUrlsShowNoToken_data();
    void loggedUrlsShowNoToken();

private:
    QString pageUrl(const QString &host = QStringLiteral("127.0.0.1"), const QString &query = QString()) const;
    CoursewareInfo record(bool operable, const QString &url) const;
    bool waitLoaded(QWebEngineView *web);
    bool rejoin(int identity);

    classroomfixture::Classroom m_room;
    TestService m_service; // the pages
    RoomPuppet *m_student = nullptr;
    RoomPuppet *m_assistant = nullptr;
    // False when the test authority could not be installed. Pages then come over HTTP, and the
    // cases that need a trusted page are skipped.
    bool m_https = false;
};

void TestH5CW::initTestCase()
{
    QVERIFY(m_room.start());
    // One class for the whole run: the engine reads the home's trust store once.
    m_room.begin(kTeacher);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // This has to come before the first page loads, because a later change to the trust store
    // would not be noticed by the engine.
    m_https = trustTestAuthority(m_room.home()->path());
    if (!m_https)
        qWarning("certutil is missing: the pages are served over plain HTTP");
    const TestService::HeaderList html{{"Content-Type", "text/html; charset=utf-8"}};
    const TestService::HeaderList js{{"Content-Type", "application/javascript"}};
    m_service.setFile("/qwebchannel.js", resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")), js);
    m_service.setFile("/h5/page.js", resource(QStringLiteral(":/h5test/page.js")), js);
    m_service.setFile("/h5/page.html", resource(QStringLiteral(":/h5test/page.html")), html);
    // The same service answers under both host names. Listing just the numeric one makes the
    // localhost address the untrusted case with identical content.
    PWebManager::getInstance()->setTrustedHosts({QStringLiteral("127.0.0.1")});
    H5OperableCourseware::loadSettleMs = 0;
    // The program's look, for the screenshots.
    qApp->setStyleSheet(QString::fromUtf8(resource(QStringLiteral(":/skin.css"))));
    // The login is read, changed and put back whole, so its other fields survive. This token is
    // the text that later cases look for in addresses and log lines.
    PLoginManager::LoginInfo login = PLoginManager::getInstance()->getInfo();
    login.token = QStringLiteral("tk-h5");
    PLoginManager::getInstance()->setInfo(login);
    // The room and its host are set before rejoin opens the class window below. Identities appear
    // as numbers: 9 for the teacher, 6 for a student, 12 for the assistant.
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
    m_assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
    QVERIFY(m_student && m_assistant);
    QVERIFY(rejoin(9));
}

void TestH5CW::cleanupTestCase() { m_room.end(); }

void TestH5CW::init()
{
    // Settling comes before clearing. Otherwise a notification from the case before could arrive
    // after the clear and be counted in this one.
    QVERIFY(m_student->settle());
    m_student->clear();
    // relayedDataOnlyInReplay switches this to false in its replay row, so every case starts by
    // setting it back to live.
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
}

// Qt delivers deferred deletes from an event loop, which may not run between two cases. Sending
// them here ends closed widgets before the next case begins.
void TestH5CW::cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QString TestH5CW::pageUrl(const QString &host, const QString &query) const
{
    return QStringLiteral("%1://%2:%3/h5/page.html%4")
        .arg(m_https ? "https" : "http", host)
        .arg(m_https ? m_service.httpsPort() : m_service.httpPort())
        .arg(query);
}

// The id and the z-order of 4 come back in the state commands that the view stores, where cases
// compare them. An empty address serves the cases that need no page.
CoursewareInfo TestH5CW::record(bool operable, const QString &url) const
{
    CoursewareInfo info;
    info.id = kCwId;
    info.zorder = 4;
    info.type = CoursewareWeb;
    info.operable = operable;
    info.original_file_url = url;
    return info;
}

// Waits for the title that marks the test page as ready. When a view loads a second time, the old
// title has to be gone first, or this would return at once for the old page.
bool TestH5CW::waitLoaded(QWebEngineView *web)
{
    return QTest::qWaitFor([web] { return web->title() == QLatin1String("ready"); }, 30000);
}

// The class opened by the launcher as that identity, the one before closed.
bool TestH5CW::rejoin(int identity)
{
    classroomfixture::closeOpenWindow();
    // What the closing window still sent has to reach the student before the next window opens, so
    // that the records of the two do not mix.
    m_student->settle();
    ClassroomWindow *window = m_room.openLive(identity);
    if (!window)
        return false;
    // The fixed size gives the clicks on tabs and buttons the same layout on each run.
    window->show();
    window->resize(1280, 800);
    return QTest::qWaitForWindowExposed(window);
}

void TestH5CW::bridgeReachesViewAndToolbar()
{
    H5CWView view(ClassModeLive, record(true, pageUrl()));
    view.resize(960, 540);
    view.show();
    // Capturing starts before the load, because the page's first message comes as part of it.
    LogCapture log;
    view.loadCourseware();
    QTRY_VERIFY_WITH_TIMEOUT(view.isPageReady(), 30000);
    QCOMPARE(view.totalPages(), 4);
    QCOMPARE(view.currentPage(), 1);
    QCOMPARE(view.toolbar()->pageLabel()->text(), QStringLiteral("/4"));
    QVERIFY(log.contains(QStringLiteral("type=SEND_PLAYER_INIT,param_map=QMap((activePage, 1)(slideId, s1)(totalPage, 4))")));
    // Blocked: the bridge's requests never reach the service.
    for (const TestService::Request &r : m_service.requests())
        QVERIFY2(!r.path.contains("qvm_bridge"), r.path.constData());

    QTest::mouseClick(view.toolbar()->nextButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view.currentPage(), 2, 10000);
    QCOMPARE(view.toolbar()->pageEdit()->text(), QStringLiteral("2"));
    // The page adds the slide and reports the new total itself, so the 5 below has come the whole
    // way through the bridge.
    view.OnCreateNewClicked();
    QTRY_COMPARE_WITH_TIMEOUT(view.totalPages(), 5, 10000);
    saveShot(&view, QStringLiteral("interactive-page.png"));

    QVERIFY(m_student->settle());
    const QList<H5CWSyncCommand> cmds = written<H5CWSyncCommand>(*m_student, RoomKey::coursewareStateKey(kCwId));
    // At least four: the first page, the page change, the state before the new slide and the
    // report after it. The page may report more often than that, so the end is checked through
    // last().
    QVERIFY(cmds.size() >= 4);
    QCOMPARE(cmds.at(0).curr_page, 1);
    QCOMPARE(cmds.at(1).curr_page, 2);
    // A new slide is written with the state before it, then the page's own report.
    QCOMPARE(cmds.at(2).flag, 1);
    QCOMPARE(cmds.at(2).total_page, 4);
    QCOMPARE(cmds.last().flag, 0);
    QCOMPARE(cmds.last().total_page, 5);
    QCOMPARE(cmds.last().cw_zorder, 4);
}

void TestH5CW::heldCommandAppliedOnceWhenReady()
{
    // With "?quiet" the page announces nothing through the bridge. A plain H5CWView then stays not
    // ready after loading, until the case calls OnLoadFinished, which gives time to hand it
    // commands too early.
    H5CWView view(ClassModeLive, record(true, pageUrl(QStringLiteral("127.0.0.1"), QStringLiteral("?quiet"))));
    view.loadCourseware();
    QVERIFY(waitLoaded(view.webView()));
    view.HandleStateCmd(pageCmd<H5CWSyncCommand>(3, 0));
    // Just one command is held. This later one replaces the one for page 3, so the page is sent to
    // 2, and its flag of 3 adds the two slide scripts.
    view.HandleInitStateCmd(pageCmd<H5CWSyncCommand>(2, 3));
    QVERIFY(view.hasPendingStateCmd());
    QVERIFY(pageList(view.webView(), "calls").isEmpty());
    view.OnLoadFinished();
    // The second call has to find nothing held any more. If it did, the list below would show the
    // three scripts twice.
    view.OnLoadFinished();
    QTRY_COMPARE_WITH_TIMEOUT(pageList(view.webView(), "calls"),
                              (QStringList{"HANDLE_CHANGE_PAGE,goto,2", "HANDLE_NEW_SLIDE", "HANDLE_COPY_SLIDE"}), 10000);
    QVERIFY(m_student->settle());
    // A command taken from the room must not be written back to it, or the members would keep
    // answering each other.
    QVERIFY(written<H5CWSyncCommand>(*m_student, RoomKey::coursewareStateKey(kCwId)).isEmpty());

    // Ready now: the page tells the bridge it shows page 2 of 4; a command on that page runs no
    // page change.
    runJs(view.webView(), QStringLiteral("fetch('qvm_bridge://SEND_PLAYER_PAGE?totalPage=4&activePage=2&slideId=s2')"
                                         ".catch(function () {})"));
    QTRY_VERIFY_WITH_TIMEOUT(view.currentPage() == 2 && view.totalPages() == 4, 10000);
    view.HandleStateCmd(pageCmd<H5CWSyncCommand>(2, 0));
    QVERIFY(!view.hasPendingStateCmd());
    view.HandleStateCmd(pageCmd<H5CWSyncCommand>(4, 0));
    // Three calls came from the held command, so a total of 4 means that the command for page 2,
    // already shown, ran no script and the one for page 4 ran one.
    QTRY_COMPARE_WITH_TIMEOUT(pageList(view.webView(), "calls").size(), 4, 10000);
    QCOMPARE(pageList(view.webView(), "calls").last(), QStringLiteral("HANDLE_CHANGE_PAGE,goto,4"));
}

void TestH5CW::overlayPagingOnlyWhenOperable_data()
{
    QTest::addColumn<bool>("operable");
    QTest::newRow("operable") << true;
    QTest::newRow("not operable") << false;
}

void TestH5CW::overlayPagingOnlyWhenOperable()
{
    QFETCH(bool, operable);
    H5CWView view(ClassModeLive, record(operable, pageUrl(QStringLiteral("127.0.0.1"), QStringLiteral("?quiet"))));
    view.resize(800, 450);
    view.show();
    view.loadCourseware();
    QVERIFY(waitLoaded(view.webView()));
    QCOMPARE(view.toolbar()->isEnabled(), operable);
    // The left button and the Down key go forward, the right button and the Up key go back, and
    // Space does nothing. The five inputs therefore leave four calls, in the order next, previous,
    // next, previous.
    QTest::mouseClick(view.overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseClick(view.overlay(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QTest::keyClick(view.overlay(), Qt::Key_Down);
    QTest::keyClick(view.overlay(), Qt::Key_Up);
    QTest::keyClick(view.overlay(), Qt::Key_Space);
    const QStringList expected = operable ? QStringList{"HANDLE_CHANGE_PAGE,nextstep", "HANDLE_CHANGE_PAGE,prestep",
                                                        "HANDLE_CHANGE_PAGE,nextstep", "HANDLE_CHANGE_PAGE,prestep"}
                                          : QStringList{};
    // A marker script proves that everything before it has run.
    view.webView()->page()->runJavaScript(QStringLiteral("window.calls.push('end')"));
    QTRY_COMPARE_WITH_TIMEOUT(pageList(view.webView(), "calls"), expected + QStringList{"end"}, 10000);

    // The page's report only updates what the follower stores and shows.
    view.OnUrlRequest(QStringLiteral("SEND_PLAYER_PAGE"), {});
    // The report came without parameters, and a total that is not given counts as 0. It replaces
    // whatever was known before.
    QCOMPARE(view.totalPages(), 0);
    QCOMPARE(view.toolbar()->pageLabel()->text(), QStringLiteral("/0"));
    QVERIFY(m_student->settle());
    // An operable view passes the report on to the room as one stored state, while a view that is
    // not operable stores nothing.
    QCOMPARE(written<H5CWSyncCommand>(*m_student, RoomKey::coursewareStateKey(kCwId)).size(), operable ? 1 : 0);
}

void TestH5CW::relayedDataOnlyInReplay_data()
{
    QTest::addColumn<bool>("replay");
    QTest::newRow("live") << false;
    QTest::newRow("replay") << true;
}

void TestH5CW::relayedDataOnlyInReplay()
{
    QFETCH(bool, replay);
    // The enter type is true for a live class, so it has to be the opposite of replay and agree
    // with the mode given to the view.
    PCourseManager::getInstance()->setCurrentCourseEnterType(!replay);
    H5CWView view(replay ? ClassModeReplay : ClassModeLive,
                  record(false, pageUrl(QStringLiteral("127.0.0.1"), QStringLiteral("?quiet"))));
    view.loadCourseware();
    QVERIFY(waitLoaded(view.webView()));
    view.OnLoadFinished();
    view.HandleStateCmd(relayed(QStringLiteral("{\"cmd\":3,\"answer\":\"B\"}")));
    // Messages reach the page in the order they were sent. If "end" arrives alone in the live row,
    // the relayed text was dropped and is not just late.
    view.webView()->sendMsgToH5(QStringLiteral("end"));
    const QStringList expected = replay ? QStringList{"{\"cmd\":3,\"answer\":\"B\"}", "end"} : QStringList{"end"};
    QTRY_COMPARE_WITH_TIMEOUT(pageList(view.webView(), "received"), expected, 10000);
}

void TestH5CW::newLoadHoldsCommands()
{
    H5CWView view(ClassModeLive, record(false, pageUrl(QStringLiteral("127.0.0.1"), QStringLiteral("?quiet"))));
    view.loadCourseware();
    QVERIFY(waitLoaded(view.webView()));
    view.OnLoadFinished();
    view.CloseContext();
    QVERIFY(!view.isPageReady());
    // CloseContext loads the blank page, and that takes a moment. Until the old title has gone,
    // waitLoaded further down would accept the old page.
    QTRY_VERIFY_WITH_TIMEOUT(view.webView()->title() != QLatin1String("ready"), 10000);
    view.HandleStateCmd(pageCmd<H5CWSyncCommand>(3, 0));
    QVERIFY(view.hasPendingStateCmd());

    // The new page announces itself and gets the command then.
    view.loadCourseware();
    // Starting a load does not make the view ready, so the held command must survive until the new
    // page speaks up.
    QVERIFY(!view.isPageReady());
    QTRY_COMPARE_WITH_TIMEOUT(view.webView()->url().path(), QStringLiteral("/h5/page.html"), 30000);
    QVERIFY(waitLoaded(view.webView()));
    QVERIFY(view.hasPendingStateCmd());
    // The page is quiet, so its first message is given by hand. It releases the held command as
    // OnLoadFinished would.
    view.OnUrlRequest(QStringLiteral("SEND_PLAYER_INIT"), {{"totalPage", "4"}, {"activePage", "1"}});
    QVERIFY(!view.hasPendingStateCmd());
    // The new page starts with an empty array, so this single entry shows that the command went to
    // it once.
    QTRY_COMPARE_WITH_TIMEOUT(pageList(view.webView(), "calls"), QStringList{"HANDLE_CHANGE_PAGE,goto,3"}, 10000);
}

void TestH5CW::refusesNonWebUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("script") << "javascript:alert(1)";
    QTest::newRow("data") << "data:text/html,<b>x</b>";
    QTest::newRow("empty") << "";
}

void TestH5CW::refusesNonWebUrls()
{
    QFETCH(QString, url);
    H5CWView view(ClassModeLive, record(true, url));
    QSignalSpy started(view.webView(), &QWebEngineView::loadStarted);
    LogCapture log;
    view.loadCourseware();
    QVERIFY(log.contains(QStringLiteral("web view load url refused")));
    QVERIFY(view.webView()->url().isEmpty());
    // The courseware's close loads the blank page after it: once that has loaded, a load of the
    // refused address would have started too.
    QSignalSpy finished(view.webView(), &QWebEngineView::loadFinished);
    view.CloseContext();
    QVERIFY(finished.wait(10000));
    // The one start belongs to the blank page. A second would mean that the refused address had
    // been tried after all.
    QCOMPARE(started.size(), 1);
    QCOMPARE(view.webView()->url(), QUrl(QStringLiteral("about:blank")));
}

// The same wish to close in the three forms a page may send: text with the command prefix, a plain
// object, and JSON text whose other number must not get in the way.
void TestH5CW::closeCommand_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("command text") << R"(send('qvm_cw_cmd://{"command":"close"}'))";
    QTest::newRow("json value") << R"(send({command: 'close'}))";
    QTest::newRow("json text, other cmd") << R"(send('{"cmd":9,"command":"close"}'))";
}

void TestH5CW::closeCommand()
{
    QFETCH(QString, script);
    H5OperableCourseware cw(ClassModeLive, record(true, pageUrl(QStringLiteral("127.0.0.1"), QStringLiteral("?quiet"))));
    cw.loadCourseware();
    QVERIFY(waitLoaded(cw.webView()));
    QSignalSpy close(&cw, &CoursewareBaseWidget::shouldClose);
    runJs(cw.webView(), script);
    // Each form must ask for the closing exactly once, and the signal carries the courseware's id
    // as a short.
    QTRY_COMPARE_WITH_TIMEOUT(close.size(), 1, 10000);
    QCOMPARE(close.first().first().value<short>(), short(kCwId));
}

void TestH5CW::kindThreeTextIsStored()
{
    // The record is not operable, and the text is stored all the same: this path does not depend
    // on the right to turn pages.
    H5OperableCourseware cw(ClassModeLive, record(false, pageUrl(QStringLiteral("127.0.0.1"), QStringLiteral("?quiet"))));
    cw.loadCourseware();
    QVERIFY(waitLoaded(cw.webView()));
    const QString text = QStringLiteral("{\"cmd\":3,\"q\":2,\"answer\":\"四边形\"}");
    // Putting the text into a JSON array lets the serializer do the quoting. Cutting off the two
    // brackets leaves a string literal that a script can contain, with the inner quotes and the
    // Chinese characters intact.
    const QByteArray literal = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    runJs(cw.webView(), QStringLiteral("send(%1)").arg(QString::fromUtf8(literal.mid(1, literal.size() - 2))));
    // init has cleared the records, so the first notification to come is the one caused by this
    // text.
    std::optional<RoomRecord> r = m_student->waitFor(QStringLiteral("on_kv_op_notify"), {}, 10000);
    QVERIFY(r);
    QCOMPARE(quint32(r->args.value(1)), RoomKey::coursewareStateKey(kCwId));
    const auto cmd = ConvertJsonToSyncCmd(r->data);
    const auto *state = dynamic_cast<const RcCWSyncCommand *>(cmd.get());
    QVERIFY(state);
    QCOMPARE(state->cw_cmd_type, 7);
    QCOMPARE(state->cw_id, int(kCwId));
    QCOMPARE(state->cw_zorder, 4);
    QCOMPARE(state->data, text);
}

void TestH5CW::jumpPlacesBoardOverAnswerArea()
{
    H5OperableCourseware cw(ClassModeLive, record(true, pageUrl(QStringLiteral("127.0.0.1"), QStringLiteral("?quiet"))));
    cw.resize(1000, 540);
    cw.show();
    cw.loadCourseware();
    QVERIFY(waitLoaded(cw.webView()));
    QTRY_VERIFY_WITH_TIMEOUT(cw.isPageReady(), 10000);
    LayerBoardView *board = cw.layerBoardView();
    // Until a page jumps, the board is out of sight and its tools are off. The endjump command at
    // the end has to bring back both.
    QVERIFY(board->isHidden());
    QVERIFY(cw.IsBoardToolsDisabled());
    QSignalSpy faded(&cw, &CoursewareBaseWidget::changeToolBarFaded);

    cw.onCommandReceived(jump(2, 5));
    // The numbers fit a page area of 960 x 540 centred in the widget of 1000, which leaves 20 on
    // the left. The scale is 960 / 1200 = 0.8, and the answer area of 900 becomes 720 wide.
    QCOMPARE(board->geometry(), QRect(20, 0, 720, 540));
    QVERIFY(!board->isHidden());
    QCOMPARE(board->pageCount(), 5);
    QCOMPARE(board->currentPage(), 2);
    QCOMPARE(board->pageHeight(), 4050);
    QVERIFY(cw.isBoardShown());
    QVERIFY(!cw.IsBoardToolsDisabled());
    QCOMPARE(faded.size(), 1);
    QCOMPARE(faded.first().first().toBool(), false);

    QJsonObject scrolled = layout(1200, 900, 300);
    scrolled.insert("command", "layoutSize");
    cw.onCommandReceived(scrolled);
    // Page 2 begins after two page heights, 2 x 4050 = 8100. The page's own scroll of 300 is
    // scaled by 0.8 to 240, which makes 8340.
    QCOMPARE(board->verticalScrollBar()->value(), 8340);
    // A mark on the answer area, written with the pen.
    board->setAction(BoardActionPen);
    QList<QPoint> mark;
    // 25 points in steps of 15 degrees close an ellipse around (163, 110), 48 wide and 20 high to
    // each side.
    for (int i = 0; i <= 24; ++i)
        mark << QPoint(163 + int(48 * std::cos(i * M_PI / 12)), 110 + int(20 * std::sin(i * M_PI / 12)));
    BoardInput::drag(board, mark);
    board->setAction(BoardActionNone);
    saveShot(&cw, QStringLiteral("extension-courseware.png"));

    // The first total stays; a page outside it leaves the board where it was, shown.
    cw.onCommandReceived(jump(6, 8, 300));
    // Page 6 would fit the new total of 8 but not the 5 pages the board already has, so the jump
    // is turned down and page 2 stays.
    QCOMPARE(board->pageCount(), 5);
    QCOMPARE(board->currentPage(), 2);
    QVERIFY(!board->isHidden());

    cw.onCommandReceived(QJsonObject{{"command", "endjump"}});
    QVERIFY(board->isHidden());
    QVERIFY(cw.IsBoardToolsDisabled());
    QCOMPARE(faded.last().first().toBool(), true);
}

void TestH5CW::jumpInReplayChangesNothing()
{
    // The course's recording, opened by the launcher in place of the live class.
    zedur::ReplayTimeline timeline;
    // The recording needs no more than the teacher and a length of one minute, since the case is
    // about the mode the class is in.
    timeline.startTs = 1700000000;
    timeline.durationMs = 60000;
    timeline.users = {classroomfixture::user(kTeacher, 9, QStringLiteral("teacher"))};
    m_room.service().setFile("/files/rec-h5", zedur::encodeReplay(timeline));
    classroomfixture::closeOpenWindow();
    QVERIFY(m_room.openReplay("/files/rec-h5"));
    H5OperableCourseware cw(ClassModeReplay, record(false, QString()));
    cw.resize(1000, 540);
    QSignalSpy faded(&cw, &CoursewareBaseWidget::changeToolBarFaded);
    cw.onCommandReceived(jump(1, 5));
    // In a replay the jump is dropped before its layout is read. That differs from a live jump
    // with no page number, which still leaves its sizes behind.
    QCOMPARE(cw.layoutSize().contentWidth, 0);
    QCOMPARE(cw.layerBoardView()->pageCount(), 0);
    QVERIFY(!cw.isBoardShown());
    QCOMPARE(faded.size(), 0);
    // Brings back the live class with the teacher, on which the following cases build.
    QVERIFY(rejoin(9));
}

void TestH5CW::jumpWithoutCurrent()
{
    H5OperableCourseware cw(ClassModeLive, record(true, QString()));
    cw.resize(1000, 540);
    cw.show();
    cw.setBoardViewHidden();
    QJsonObject object = jump(0, 5);
    // The key is taken out completely, because a current of 0 is a page like any other and would
    // not count as left out.
    object.remove("current");
    LogCapture log;
    cw.onCommandReceived(object);
    QVERIFY(log.contains(QStringLiteral("H5OperableCourseware::processJumpToBoard wrong jump cmd")));
    // The layout is taken over before the page number is looked for, so the sizes stay although
    // the jump itself is refused.
    QCOMPARE(cw.layoutSize().examWidth, 900);
    QVERIFY(cw.layerBoardView()->isHidden());
}

// The page locks the canvas's tool bar while it is in front: another courseware in front has
// the tool bar free, the page back in front has its lock again, and closing it frees the bar.
void TestH5CW::toolbarLockBelongsToThePage()
{
    // The assistant opens a board, then the page above it, in the teacher's class.
    CanvasView *canvas = ClassroomWindow::currentWindow()->GetCanvasView();
    QVERIFY(canvas && canvas->Toolbar() && canvas->Tabbar());
    // Stores the courseware's description in the room, as the launcher's side would see it from
    // another member. The window opens the view when the notification arrives, which is why the
    // case waits for GetCourseware afterwards.
    const auto open = [this](int id, int zorder, int type, const QString &name, const QString &url) {
        CWMetaSyncCmd meta;
        meta.cw_id = id;
        meta.cw_zorder = zorder;
        meta.cw_type = type;
        meta.uid = int(kTeacher);
        meta.cw_name = name;
        meta.cw_ori_url = url;
        return m_assistant->kvSet(RoomKey::coursewareMetaKey(quint32(id)), ConvertSyncCmdToJson(&meta));
    };
    QCOMPARE(open(11, 200, CoursewareBoard, QStringLiteral("board"), QString()), 0);
    // Its z-order of 205 is above the board's 200, so the page ends up in front.
    QCOMPARE(open(kCwId, 205, CoursewareWeb, QStringLiteral("page"), pageUrl(QStringLiteral("127.0.0.1"), "?quiet")), 0);
    QTRY_VERIFY(canvas->GetCourseware(kCwId));
    auto *cw = qobject_cast<H5OperableCourseware *>(canvas->GetCourseware(kCwId));
    QVERIFY(cw);
    QCOMPARE(canvas->GetCurrDisplayWidget(), cw);
    QVERIFY(waitLoaded(cw->webView()));
    QWidget *pen = canvas->Toolbar()->button(0);
    QVERIFY(pen);
    // The lock shows as the first button letting mouse events pass through, so this one attribute
    // is read instead of trying clicks.
    const auto locked = [pen] { return pen->testAttribute(Qt::WA_TransparentForMouseEvents); };
    int marker = 0;
    // The page's command, then a layout report whose arrival shows the command was handled.
    const auto fromPage = [&](const char *command) {
        // A new number for each call gives each report its own width, 1001, then 1002 and so on.
        // An earlier report can therefore never satisfy the wait below.
        ++marker;
        runJs(cw->webView(), QStringLiteral("window.send({command: '%1'}); "
                                            "window.send({command: 'layoutSize', contentWidth: %2, contentHeight: 3000,"
                                            " examWidth: 900, examHeight: 2400, scrollTop: 0})")
                                 .arg(QLatin1String(command))
                                 .arg(1000 + marker));
        return QTest::qWaitFor([&] { return cw->layoutSize().contentWidth == 1000 + marker; }, 10000);
    };
    // False if the tab is not there or its button does not show up within 5 s, so the caller's
    // check fails at the point where the click went wrong.
    const auto clickTab = [canvas](short id) {
        MainTabView *tab = canvas->Tabbar()->tab(id);
        return tab && QTest::qWaitFor([tab] { return tab->tabButton()->isVisible(); }, 5000)
            && classroomfixture::click(tab->tabButton());
    };
    QVERIFY(!locked());
    // The command means that no board lies over the page, so the drawing tools have nothing to
    // work on and get locked.
    QVERIFY(fromPage("endjump"));
    QVERIFY(locked());

    QVERIFY(clickTab(11));
    QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(11));
    QVERIFY(!locked());
    // Behind, the page's word waits for it to be in front.
    QVERIFY(fromPage("endjump"));
    QVERIFY(!locked());
    QVERIFY(clickTab(kCwId));
    QCOMPARE(canvas->GetCurrDisplayWidget(), cw);
    QVERIFY(locked());

    // The teacher closes the page's tab.
    QPointer<H5OperableCourseware> guard(cw);
    MainTabView *tab = canvas->Tabbar()->tab(kCwId);
    QVERIFY(tab);
    QTRY_VERIFY(tab->closeButton() && tab->closeButton()->isVisible());
    QVERIFY(classroomfixture::click(tab->closeButton()));
    QTRY_VERIFY(!canvas->GetCourseware(kCwId));
    QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(11));
    QVERIFY(!locked());
    // The board was opened for this case alone. Its state and its description are both taken out
    // of the room, so later cases do not find it in front.
    m_assistant->kvDelete(RoomKey::coursewareStateKey(11));
    m_assistant->kvDelete(RoomKey::coursewareMetaKey(11));
    QTRY_VERIFY(!canvas->GetCourseware(11));
}

void TestH5CW::layoutReports()
{
    H5OperableCourseware cw(ClassModeLive, record(true, QString()));
    cw.resize(1000, 540);
    cw.show();
    LayerBoardView *board = cw.layerBoardView();
    // No jump has been made here, so pages and visibility are set by hand. The layout reports then
    // have a board to place and scroll.
    board->setPageCount(3);
    board->show();
    cw.updateLayoutSize(layout(1200, 900, 0));
    QCOMPARE(board->geometry(), QRect(20, 0, 720, 540));

    LogCapture log;
    cw.updateLayoutSize(layout(1200, 900, 0));
    QVERIFY(log.contains(QStringLiteral("size no changed")));
    // Moving the board by hand makes it visible whether a later report places it again: a new
    // placement would take it back to x 20.
    board->move(0, 0);
    cw.updateLayoutSize(layout(1200, 900, 90));
    // Only the scroll moved: the board stays where it was put by hand.
    QCOMPARE(board->pos(), QPoint(0, 0));
    // The board is on its first page, so the value is the scaled scroll alone: 90 x 0.8 = 72.
    QCOMPARE(board->verticalScrollBar()->value(), 72);

    log.clear();
    QJsonObject partial{{"contentWidth", 600}, {"contentHeight", 100}};
    cw.updateLayoutSize(partial);
    QVERIFY(log.contains(QStringLiteral("json has no key=examWidth")));
    QVERIFY(log.contains(QStringLiteral("json is invalid")));
    // Values read before the first key that is not there are kept, so the width is already 600.
    // The board is not placed from a half-read layout.
    QCOMPARE(cw.layoutSize().contentWidth, 600);
    QCOMPARE(board->pos(), QPoint(0, 0));

    log.clear();
    cw.updateLayoutSize(layout(0, 900, 90));
    QVERIFY(log.contains(QStringLiteral("m_layoutSize is invalid")));
    // The width is what the scale is divided by, so a layout with 0 cannot be used. It is stored
    // all the same and reported as invalid.
    QCOMPARE(cw.layoutSize().contentWidth, 0);
}

void TestH5CW::wheelOverTheBoard_data()
{
    QTest::addColumn<bool>("operable");
    QTest::addColumn<bool>("freeScroll");
    QTest::addColumn<bool>("forwarded");
    QTest::newRow("fixed board: swallowed") << false << false << false;
    // Free scrolling is enough by itself, even when the courseware is not operable.
    QTest::newRow("scrollable board: to the page") << true << false << true;
    QTest::newRow("pageable board: to the page") << false << true << true;
}

// Over a visible board the wheel goes on to the page when the board scrolls or pages; the board
// itself never scrolls by the wheel.
void TestH5CW::wheelOverTheBoard()
{
    QFETCH(bool, operable);
    QFETCH(bool, freeScroll);
    QFETCH(bool, forwarded);
    H5OperableCourseware cw(ClassModeLive, record(operable, QString()));
    cw.SetOperable(operable);
    cw.SetFreeScrollEnabled(freeScroll);
    cw.resize(1000, 540);
    cw.show();
    // The spy is set up before setHtml, so the end of the load cannot be missed.
    QSignalSpy loaded(cw.webView(), &QWebEngineView::loadFinished);
    cw.webView()->setHtml(QStringLiteral("<html><body style='height:5000px'>page</body></html>"));
    QVERIFY(loaded.wait(30000));
    // The engine's render widget, which the page's wheel events go to.
    QWidget *render = nullptr;
    // The engine creates this widget some time after the load and has no public header for it, so
    // it is looked up by class name and asked for again until it exists.
    QTRY_VERIFY_WITH_TIMEOUT((render = [&]() -> QWidget * {
                                 for (QWidget *child : cw.webView()->findChildren<QWidget *>())
                                     if (qstrcmp(child->metaObject()->className(),
                                                 "QtWebEngineCore::RenderWidgetHostViewQtDelegateWidget") == 0)
                                         return child;
                                 return nullptr;
                             }()),
                             10000);
    // Counts the wheel events on their way to the engine and returns false, so they are still
    // delivered as usual.
    struct WheelCount : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Wheel ? 1 : 0;
            return false;
        }
    } wheels;
    render->installEventFilter(&wheels);
    LayerBoardView *board = cw.layerBoardView();
    board->setPageCount(3);
    board->show();
    QVERIFY(board->isVisible());
    const int before = board->verticalScrollBar()->value();
    // An angle of -120 is one notch downwards, which would move a scroll bar that listened to it.
    QWheelEvent wheel(QPointF(50, 50), board->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QVERIFY(QCoreApplication::sendEvent(board->viewport(), &wheel));
    // Accepted in every row, the swallowed one included: Qt would offer an ignored wheel event to
    // the parent widgets.
    QVERIFY(wheel.isAccepted());
    QCOMPARE(board->verticalScrollBar()->value(), before);
    QCOMPARE(wheels.count, forwarded ? 1 : 0);
    render->removeEventFilter(&wheels);
}

void TestH5CW::passthroughOnlyToTrustedPage()
{
    if (!m_https)
        QSKIP("the trusted page needs HTTPS");
    H5OperableCourseware trusted(ClassModeLive, record(true, pageUrl(QStringLiteral("127.0.0.1"), "?quiet")));
    // The same page from the same service under the other host name, so the host alone decides
    // which of the two gets the message.
    H5OperableCourseware other(ClassModeLive, record(true, pageUrl(QStringLiteral("localhost"), "?quiet")));
    trusted.loadCourseware();
    other.loadCourseware();
    QVERIFY(waitLoaded(trusted.webView()));
    QVERIFY(waitLoaded(other.webView()));
    LogCapture log;
    // Both views are alive when the signal goes out. The "end" sent to each afterwards shows that
    // the untrusted page was left out and not merely slower.
    emit PWebManager::getInstance()->sigPassthroughMsg(QStringLiteral("{\"cmd\":7,\"x\":1}"));
    other.webView()->sendMsgToH5(QStringLiteral("end"));
    trusted.webView()->sendMsgToH5(QStringLiteral("end"));
    QTRY_COMPARE_WITH_TIMEOUT(pageList(trusted.webView(), "received"), (QStringList{"{\"cmd\":7,\"x\":1}", "end"}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(pageList(other.webView(), "received"), QStringList{"end"}, 10000);
    QVERIFY(log.contains(QStringLiteral("passthrough dropped:host=localhost")));
}

void TestH5CW::canvasOpensWebCourseware()
{
    // The factory gives the view no parent, so the unique_ptr owns it. The case does not call
    // loadCourseware, as the view arrives already loading its page.
    std::unique_ptr<CoursewareBaseWidget> view(
        CanvasView::CreateCoursewareView(ClassModeLive, record(true, pageUrl(QStringLiteral("127.0.0.1"), "?quiet")), nullptr));
    auto *cw = qobject_cast<H5OperableCourseware *>(view.get());
    QVERIFY(cw);
    QVERIFY(cw->toolbar()->isHidden());
    QVERIFY(waitLoaded(cw->webView()));
    QTRY_VERIFY_WITH_TIMEOUT(cw->isPageReady(), 10000);
    QVERIFY(cw->IsBoardToolsDisabled());
}

void TestH5CW::backgroundMutesPage()
{
    H5OperableCourseware cw(ClassModeLive, record(true, QString()));
    QWebEnginePage *page = cw.webView()->page();
    cw.OnBringToBackground();
    QVERIFY(page->isAudioMuted());
    cw.OnBringToForeground();
    QVERIFY(!page->isAudioMuted());
}

// Observer and assistant get the overlay, which keeps their clicks from the page. Student and
// teacher work on the page directly, although the record is not operable.
void TestH5CW::overlayByIdentity_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("overlay");
    QTest::newRow("observer") << 3 << true;
    QTest::newRow("assistant") << 12 << true;
    QTest::newRow("student") << 6 << false;
    QTest::newRow("teacher") << 9 << false;
}

void TestH5CW::overlayByIdentity()
{
    QFETCH(int, identity);
    QFETCH(bool, overlay);
    QVERIFY(rejoin(identity));
    H5OperableCourseware cw(ClassModeLive, record(false, pageUrl(QStringLiteral("127.0.0.1"), "?quiet")));
    cw.resize(800, 450);
    cw.show();
    QCOMPARE(cw.overlay()->isVisible(), overlay);
    if (identity != 9) {
        // Everyone but the teacher opens the page with its identity in the address.
        cw.loadCourseware();
        QVERIFY(waitLoaded(cw.webView()));
        const QString query = cw.webView()->url().query();
        // The token only over https to the trusted host.
        const QString ids = m_https ? QStringLiteral("uid=%1&token=tk-h5&role=%2") : QStringLiteral("uid=%1&role=%2");
        // The user id stays that of the login while the role changes with the row. For the
        // assistant over HTTPS the query reads quiet&uid=1437&token=tk-h5&role=12.
        QCOMPARE(query, QStringLiteral("quiet&") + ids.arg(kTeacher).arg(identity));
        QTRY_VERIFY_WITH_TIMEOUT(cw.isPageReady(), 10000);
        // What is under the point takes the click: the overlay, or the page itself.
        QWidget *target = cw.childAt(QPoint(200, 200));
        QVERIFY(target);
        QCOMPARE(target == cw.overlay(), overlay);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&cw, QPoint(200, 200)));
        // The page takes input on its own process: its click is awaited before the marker goes in.
        if (!overlay)
            QTRY_COMPARE_WITH_TIMEOUT(pageList(cw.webView(), "calls"), QStringList{"click"}, 10000);
        cw.webView()->page()->runJavaScript(QStringLiteral("window.calls.push('end')"));
        const QStringList expected = overlay ? QStringList{"end"} : QStringList{"click", "end"};
        QTRY_COMPARE_WITH_TIMEOUT(pageList(cw.webView(), "calls"), expected, 10000);
        if (overlay) {
            // The wheel over the overlay scrolls the page underneath while the board is hidden.
            QVERIFY(cw.layerBoardView()->isHidden());
            const QPoint at = cw.overlay()->mapToGlobal(QPoint(200, 200));
            QCursor::setPos(at);
            QWheelEvent wheel(QPointF(200, 200), QPointF(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QVERIFY(QCoreApplication::sendEvent(cw.overlay(), &wheel));
            // The page scrolls in its own process, so the position is asked for repeatedly until
            // it has moved.
            QTRY_VERIFY_WITH_TIMEOUT(runJs(cw.webView(), QStringLiteral("window.scrollY")).toInt() > 0, 10000);
        }
    }
}

// The address can carry its parameters before or after a hash, so the log has to hide the token in
// each of these shapes.
void TestH5CW::loggedUrlsShowNoToken_data()
{
    QTest::addColumn<QString>("tail");
    QTest::newRow("in the query") << "?quiet";
    QTest::newRow("in a hash route") << "#/r?x=1";
    QTest::newRow("after the fragment") << "?quiet#/r";
}

void TestH5CW::loggedUrlsShowNoToken()
{
    if (!m_https)
        QSKIP("the token goes only to a trusted page over HTTPS");
    QFETCH(QString, tail);
    // A student is used because the teacher's page address carries no identity, so there would be
    // no token to look for.
    QVERIFY(rejoin(6));
    {
        // The inner block ends the courseware and the log capture before rejoin closes the window
        // they were used in.
        H5OperableCourseware cw(ClassModeLive, record(false, pageUrl(QStringLiteral("127.0.0.1"), tail)));
        LogCapture log;
        cw.loadCourseware();
        QVERIFY(waitLoaded(cw.webView()));
        // The page has the token; no logged address shows it.
        QVERIFY(cw.webView()->url().toString().contains(QStringLiteral("token=tk-h5")));
        // Some line has to mention the parameter. Without this check the loop below would also
        // pass if no address had been logged at all.
        QVERIFY(!log.lines().filter(QStringLiteral("token=")).isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("tk-h5")), qPrintable(line));
    }
    QVERIFY(rejoin(9));
}

int main(int argc, char **argv)
{
    // Qt reads this attribute when the application is constructed, so it has to be set before
    // that. The web engine needs the shared contexts to draw into the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        TestH5CW test;
        result = QTest::qExec(&test, argc, argv);
        // Closed pages need a running application to finish, so this comes before the block ends.
        // The test object is destroyed there first, then the application, and result outlives
        // both.
        letClosedPagesGo();
    }
    return result;
}

#include "tst_h5cw.moc"
