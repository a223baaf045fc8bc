/*
 * Drives deck views with real web engine pages, in a class window where the local user is a
 * student. Several cases build a view of their own through openDeck and read from the page's
 * window.__log which calls reached it; one lets the teacher puppet open a deck through the room's
 * keys and follows the view in the class canvas. The cases share the room, the service and the
 * window that initTestCase sets up. The program has its own main because the package scheme is
 * registered before the application object exists.
 */
#include "canvasview.h"
#include "classroomfixture.h"
#include "customwebengineview.h"
#include "klocale.h"
#include "loadfailpanel.h"
#include "nsstrust.h"
#include "pagetoolbarview.h"
#include "pptpackageschemehandler.h"
#include "pptwebenginerecoveryhelper.h"
#include "pptwebengineswitcher.h"
#include "pptwebengineview.h"
#include "roomkeys.h"
#include "temphome.h"
#include "testservice.h"
#include "webengineexit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace KX;

namespace {
// The local user is a student of this room, beside a teacher puppet; the decks built here
// alone take id 11, which the class's canvas never holds.
constexpr quint32 kRoom = 7431;
constexpr quint16 kRoomDeck = 31; // the deck the teacher opens in the class
constexpr quint32 kStudent = 2431;
constexpr quint32 kTeacher = 1431;

// A path that cannot be opened gives empty bytes and no error, so a missing resource shows up only
// later, as a page that never reports.
QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The script's answer comes asynchronously, so this runs the event loop for up to 10 seconds until
// it arrives. Timers and room messages are therefore handled during the call. The entries travel
// as one text joined by newlines: an entry with a newline in it comes back as two, and empty ones
// are dropped. A page without a log gives an empty list.
QStringList pageLog(QWebEngineView *web)
{
    QStringList out;
    bool done = false;
    web->page()->runJavaScript(QStringLiteral("window.__log ? window.__log.join('\\n') : ''"), [&](const QVariant &v) {
        out = v.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, 10000))
        qWarning("the page's log did not come back");
    return out;
}

// Does nothing unless the environment names a directory, so a normal run leaves no pictures
// behind.
void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name);
}
} // namespace

class TestPPTDeck : public QObject
{
    Q_OBJECT
public:
    TestPPTDeck() = default;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadingAnimation();
    void contextMenuIsASignal();
    void clickCountsAfterInit();
    void studentAppliesPendingPosition();
    void triggerIdStaysData();
    void renderDeathRestoresPosition();
    void packageThroughScheme();
    void schemeRefusesOutside();
    void deckUrlMustBeWeb_data();
    void deckUrlMustBeWeb();

private:
    CoursewareInfo deck(bool operable) const;
    std::unique_ptr<PPTWebEngineView> openDeck(const CoursewareInfo &info);

    classroomfixture::Classroom m_room;
    TestService m_service;
    RoomPuppet *m_teacher = nullptr;
    CanvasView *m_canvas = nullptr; // the class window's own
    // Ends in a slash, since deck() appends file names to it directly.
    QString m_base;
};

void TestPPTDeck::initTestCase()
{
    QVERIFY(m_room.start());
    // One class for the whole run: the engine reads the home's trust store once.
    m_room.begin(kStudent);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The service is addressed over https only if its authority could be added to the trust store
    // of the room's home; otherwise the cases run over plain http. The home comes from the room,
    // so the room has to be begun first.
    m_base = trustTestAuthority(m_room.home()->path()) ? m_service.httpsUrl() : m_service.httpUrl();
    const TestService::HeaderList html{{"Content-Type", "text/html; charset=utf-8"}};
    const TestService::HeaderList js{{"Content-Type", "application/javascript"}};
    // The script and the page are served side by side under /deck/, the folder that the converted
    // address in deck() points to.
    m_service.setFile("/deck/qwebchannel.js", resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")), js);
    m_service.setFile("/deck/index.html", resource(QStringLiteral(":/ppttest/deck.html")), html);
    // A static, so the zero applies to the views of all the cases that follow.
    PPTWebEngineView::progressDelayMs = 0;
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
    QVERIFY(m_teacher);
    ClassroomWindow *window = m_room.openLive(6);
    QVERIFY(window);
    window->show();
    window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_canvas = window->GetCanvasView();
}

void TestPPTDeck::cleanupTestCase()
{
    // The canvas belongs to the class window, so the pointer is dropped before the room ends.
    m_canvas = nullptr;
    m_room.end();
}

void TestPPTDeck::loadingAnimation()
{
    CustomWebEngineView web;
    web.resize(400, 300);
    web.show();
    // The label is made on demand: there is none until the first progress report arrives.
    QVERIFY(!web.loadingLabel());
    web.onLoadProgressChanged(37);
    QVERIFY(web.loadingLabel());
    QVERIFY(web.loadingLabel()->isVisible());
    QCOMPARE(web.loadingLabel()->size(), QSize(90, 90));
    // Centred in the view: (400 - 90) / 2 = 155 and (300 - 90) / 2 = 105.
    QCOMPARE(web.loadingLabel()->pos(), QPoint(155, 105));
    web.resize(600, 400);
    // After the resize the centre gives (600 - 90) / 2 = 255 and (400 - 90) / 2 = 155. The check
    // is repeated because the label may move only once events have run.
    QTRY_COMPARE(web.loadingLabel()->pos(), QPoint(255, 155));
    web.onLoadProgressChanged(100);
    QVERIFY(!web.loadingLabel()->isVisible());
    // Reports 37 again first, so that the hiding checked next is the work of 0 and not left over
    // from 100.
    web.onLoadProgressChanged(37);
    web.onLoadProgressChanged(0);
    QVERIFY(!web.loadingLabel()->isVisible());
}

void TestPPTDeck::contextMenuIsASignal()
{
    CustomWebEngineView web;
    web.resize(400, 300);
    web.show();
    // The spy is set before the load starts, so that a quick finish is not missed.
    QSignalSpy loaded(&web, &QWebEngineView::loadFinished);
    web.setHtml(QStringLiteral("<html><body style='height:100%'>page</body></html>"));
    QVERIFY(loaded.wait(30000));
    QSignalSpy menu(&web, &CustomWebEngineView::signal_contexMenuEvent);
    // The page takes its mouse input through a child widget, the focus proxy; clicks sent to the
    // outer view would not reach it.
    QTRY_VERIFY(web.focusProxy());
    const QPoint at(50, 50);
    QTest::mousePress(web.focusProxy(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(web.focusProxy(), Qt::RightButton, Qt::NoModifier, at);
    QTRY_COMPARE_WITH_TIMEOUT(menu.count(), 1, 10000);
    // The request must come out as the signal alone, so no menu of the engine's own may be on
    // screen.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMenu *>(w) || !w->isVisible());
}

// Describes the five-slide test deck. Only the converted address has a file set up in
// initTestCase; the original address just fills its field. The operable flag is true where the
// local user drives the deck and false where the description stands for the teacher's deck.
CoursewareInfo TestPPTDeck::deck(bool operable) const
{
    CoursewareInfo info;
    info.id = 11;
    info.zorder = 2;
    info.type = CoursewareSlides;
    info.operable = operable;
    info.original_file_url = m_base + QStringLiteral("deck.pptx");
    info.converted_file_url = m_base + QStringLiteral("deck/index.html");
    return info;
}

// The web view exists when this returns, but the page is still loading, so a caller that needs the
// deck to answer has to wait for isLoadingEnd first. The caller owns the view, and the view closes
// with the case. The last constructor argument is false here and true in packageThroughScheme,
// where the deck comes from a local folder.
std::unique_ptr<PPTWebEngineView> TestPPTDeck::openDeck(const CoursewareInfo &info)
{
    auto view = std::make_unique<PPTWebEngineView>(ClassModeLive, info, nullptr, false);
    view->resize(960, 640);
    view->show();
    view->OnBringToForeground();
    return view;
}

void TestPPTDeck::clickCountsAfterInit()
{
    auto view = openDeck(deck(true));
    QVERIFY(view->webView());
    QTRY_VERIFY_WITH_TIMEOUT(view->isLoadingEnd(), 60000);
    // One entry for each slide, slide 1 at index 0: the deck has five slides with 2, 3, 1, 0 and 4
    // steps.
    QTRY_COMPARE(view->clickCounts(), (QVector<int>{2, 3, 1, 0, 4}));
    // The exact list shows that each slide was asked about once and in order.
    const QStringList counts = pageLog(view->webView()).filter(QStringLiteral("ClickCount:"));
    QCOMPARE(counts, (QStringList{"ClickCount:1", "ClickCount:2", "ClickCount:3", "ClickCount:4", "ClickCount:5"}));
    QCOMPARE(view->initInfo().width, 1280);
    QVERIFY(!view->isPlaying());
    // The tool bar asking for a page beyond the deck goes to its last slide.
    view->OnPageChanged(99);
    // The page logs step, slide and a fixed 1, so page 99 has become slide 5 at step 0.
    QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("GotoStep:0,5,1")));
    QTRY_COMPARE(view->currentProgress().slide, 5);
    saveShot(view.get(), QStringLiteral("deck.png"));
}

void TestPPTDeck::studentAppliesPendingPosition()
{
    const auto gotos = [](PPTWebEngineView *view) {
        return pageLog(view->webView()).filter(QStringLiteral("GotoStep"));
    };
    // Builds the value of the deck's state key. The id and z-order repeat those of the meta record
    // below, so both describe the same courseware.
    const auto position = [](int slide, int step) {
        PPTSyncCommand cmd;
        cmd.cw_id = kRoomDeck;
        cmd.cw_zorder = 50;
        cmd.slide = slide;
        cmd.step = step;
        return ConvertSyncCmdToJson(&cmd);
    };
    // The teacher opens a deck in the class and moves it on before the student's page is there.
    CoursewareInfo info = deck(false);
    CWMetaSyncCmd meta;
    meta.cw_id = kRoomDeck;
    meta.cw_zorder = 50;
    meta.cw_type = CoursewareSlides;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("deck.pptx");
    meta.cw_ori_url = info.original_file_url;
    meta.cw_conv_url = info.converted_file_url;
    // The meta record makes the canvas create the courseware; the state written next finds a view
    // whose page is not loaded yet.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(kRoomDeck), ConvertSyncCmdToJson(&meta)), 0);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kRoomDeck), position(3, 2)), 0);
    QVERIFY(m_room.passedThrough(m_teacher));
    auto *view = qobject_cast<PPTWebEngineView *>(m_canvas->GetCourseware(kRoomDeck));
    QVERIFY(view);
    QVERIFY(m_teacher->settle());
    // Drops what the puppet has seen so far, so that the later search covers only what follows the
    // opening.
    m_teacher->clear();
    // Confirms the order this case is about: the position was sent before the page was ready to
    // take it.
    QVERIFY(!view->isLoadingEnd());
    QTRY_VERIFY_WITH_TIMEOUT(view->isLoadingEnd(), 60000);
    // The position waits for the switcher's timer after the loading end.
    QTimer *timer = view->switcher()->syncTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 300);
    QVERIFY(gotos(view).isEmpty());
    // Firing the timeout by hand saves the wait, and stopping the timer first keeps it from firing
    // a second time, which could add another GotoStep to the list compared below.
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
    // Slide 3, step 2 is logged with the step first, as 2,3,1.
    QTRY_COMPARE(gotos(view), QStringList{QStringLiteral("GotoStep:2,3,1")});
    QTRY_COMPARE(view->currentProgress().slide, 3);
    QCOMPARE(view->currentProgress().step, 2);

    // A position received twice in a row runs once: the next one comes after a single run.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kRoomDeck), position(4, 1)), 0);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kRoomDeck), position(4, 1)), 0);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kRoomDeck), position(5, 1)), 0);
    // Positions are handled in the order they were written, so once slide 5 shows up both writes
    // for slide 4 have been dealt with and the list below is complete.
    QTRY_VERIFY(gotos(view).contains(QStringLiteral("GotoStep:1,5,1")));
    QCOMPARE(gotos(view), (QStringList{"GotoStep:2,3,1", "GotoStep:1,4,1", "GotoStep:1,5,1"}));
    QTRY_COMPARE(view->currentProgress().slide, 5);

    // The student's courseware wrote none of these positions.
    QVERIFY(m_teacher->settle());
    // The second argument of the notification is the key. The check counts on the teacher's own
    // writes not coming back to the teacher, so a record with this key would have to be the
    // student's.
    for (const RoomRecord &r : m_teacher->records(QStringLiteral("on_kv_op_notify")))
        QVERIFY(quint32(r.args.value(1)) != RoomKey::coursewareStateKey(kRoomDeck));
    // A write of the student's would have reached the puppet once the board is the student's.
    QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
    QTRY_VERIFY(ZoneFrameWrapper::instance()->IsLocalAuthorized());
    view->Sync();
    // The counterpart of the search above: it proves that a write by the student does appear in
    // these records.
    QVERIFY(m_teacher->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
        return quint32(r.args.value(1)) == RoomKey::coursewareStateKey(kRoomDeck);
    }));
    // Takes the deck off the shared canvas again, so that later cases start without it. The view
    // must not be used after this.
    m_teacher->kvDelete(RoomKey::coursewareStateKey(kRoomDeck));
    m_teacher->kvDelete(RoomKey::coursewareMetaKey(kRoomDeck));
    QTRY_VERIFY(!m_canvas->GetCourseware(kRoomDeck));
}

void TestPPTDeck::triggerIdStaysData()
{
    auto view = openDeck(deck(true));
    QTRY_VERIFY_WITH_TIMEOUT(view->isLoadingEnd(), 60000);
    // Pasted unescaped between double quotes, this id would end the string, close the call and run
    // alert(1) as code.
    const QString id = QStringLiteral("v\");alert(1)//");
    view->setMediaState(id, true, 12500);
    // The whole id arrives as data. The position goes in as milliseconds and reaches the page in
    // seconds, 12500 as 12.5, and true arrives as 1.
    QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("SetMediaState:") + id + QStringLiteral("|1|12.5")));
    QVERIFY(pageLog(view->webView()).filter(QRegularExpression(QStringLiteral("^alert:"))).isEmpty());
}

void TestPPTDeck::renderDeathRestoresPosition()
{
    // Another static: the value stays in force for the cases after this one.
    PPTWebEngineRecoveryHelper::syncDelayMs = 300;
    auto view = openDeck(deck(true));
    QTRY_VERIFY_WITH_TIMEOUT(view->isLoadingEnd(), 60000);
    PPTSyncCommand target;
    target.slide = 3;
    target.step = 1;
    view->HandlePPTSyncCmd(&target);
    QTRY_COMPARE(view->currentProgress().slide, 3);
    QCOMPARE(view->currentProgress().step, 1);
    // Two deaths in a row are recovered from; the third, after the loop, has to end in the failure
    // panel. The process id is read anew each time, because every recovery runs in a new process.
    for (int death = 1; death <= 2; ++death) {
        const qint64 pid = view->webView()->page()->renderProcessPid();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        // Waits for the recovery to begin before waiting for its end. The second wait alone could
        // pass at once, before the death had been noticed.
        QTRY_VERIFY_WITH_TIMEOUT(view->recoveryHelper()->isRecovering(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->recoveryHelper()->isRecovering(), 30000);
        // The reloaded page starts with a fresh log, so this entry can only come from the restored
        // position: step 1 of slide 3.
        QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("GotoStep:1,3,1")));
        QVERIFY(!view->loadFailPanel() || !view->loadFailPanel()->isVisible());
    }
    const qint64 pid = view->webView()->page()->renderProcessPid();
    ::kill(pid_t(pid), SIGKILL);
    // The panel may not exist until it is needed, so the pointer is tested before its visibility.
    QTRY_VERIFY_WITH_TIMEOUT(view->loadFailPanel() && view->loadFailPanel()->isVisible(), 10000);
    QVERIFY(!view->recoveryHelper()->isRecovering());
    saveShot(view.get(), QStringLiteral("loadfail.png"));
}

void TestPPTDeck::packageThroughScheme()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The folder gets the same two files, side by side, that the service offers under /deck/.
    QFile page(folder.filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(resource(QStringLiteral(":/ppttest/deck.html")));
    page.close();
    QFile channel(folder.filePath(QStringLiteral("qwebchannel.js")));
    QVERIFY(channel.open(QIODevice::WriteOnly));
    channel.write(resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    channel.close();

    CoursewareInfo info = deck(true);
    info.original_file_url = m_base + QStringLiteral("deck.zip");
    auto view = std::make_unique<PPTWebEngineView>(ClassModeLive, info, nullptr, true);
    view->resize(960, 640);
    view->show();
    // The first end of the download switches the web view in, the next one loads the package.
    view->OpenFileOnDownloadSucceed(folder.path());
    QVERIFY(view->webView());
    view->OpenFileOnDownloadSucceed(folder.path());
    // Shows that the page is read through the package handler and not from a plain file address.
    QTRY_COMPARE(view->webView()->url().scheme(), QString::fromLatin1(PPTPackageSchemeHandler::scheme()));
    QTRY_VERIFY_WITH_TIMEOUT(pageLog(view->webView()).contains(QStringLiteral("ClickCount:5")), 30000);
    view->OnPageChanged(3);
    // A package is moved with activeClick and not with GotoStep. The comma ends the slide number,
    // so that 3 cannot match 30.
    QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("activeClick:3,")));
}

void TestPPTDeck::schemeRefusesOutside()
{
    // The folder pkg is the package root; secret.txt lies beside it, with a link to it inside the
    // root.
    QTemporaryDir outer;
    QVERIFY(outer.isValid());
    QDir(outer.path()).mkdir(QStringLiteral("pkg"));
    const QString root = outer.filePath(QStringLiteral("pkg"));
    QFile secret(outer.filePath(QStringLiteral("secret.txt")));
    // The outside file really exists, so an empty answer below cannot be put down to a missing
    // file.
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.close();
    QFile inside(root + QStringLiteral("/index.html"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    QVERIFY(QFile::link(outer.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/link.txt")));

    PPTPackageSchemeHandler *handler = PPTPackageSchemeHandler::instance();
    const QUrl start = handler->addRoot(QStringLiteral("probe"), root, QStringLiteral("index.html"));
    // A file inside the root resolves, so the empty results that follow are refusals and not a
    // handler that finds nothing at all.
    QVERIFY(!handler->resolve(start).isEmpty());
    QUrl up = start;
    up.setPath(QStringLiteral("/%2e%2e/secret.txt"));
    QVERIFY(handler->resolve(up).isEmpty());
    QUrl link = start;
    // The link itself lies inside the root and only its target is outside, so looking at the
    // requested path alone would let it through.
    link.setPath(QStringLiteral("/link.txt"));
    QVERIFY(handler->resolve(link).isEmpty());
    QUrl unknown = start;
    // The host part of the address selects the root, and no root was added under this one.
    unknown.setHost(QStringLiteral("other"));
    QVERIFY(handler->resolve(unknown).isEmpty());
}

void TestPPTDeck::deckUrlMustBeWeb_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("local file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
    // This is the very page the other cases show over the web, so the refusal is about the scheme
    // and not the content.
    QTest::newRow("resource") << QStringLiteral("qrc:/ppttest/deck.html");
}

void TestPPTDeck::deckUrlMustBeWeb()
{
    QFETCH(QString, url);
    CoursewareInfo info = deck(true);
    info.converted_file_url = url;
    auto view = openDeck(info);
    QVERIFY(view->webView());
    QVERIFY(view->loadFailPanel());
    // Shown at once: the address was refused before any load, not after one failed.
    QVERIFY(view->loadFailPanel()->isVisible());
    QVERIFY(view->webView()->url().isEmpty());
    // The page answers a script asked after the refusal: still no document of that address.
    QString location;
    bool answered = false;
    view->webView()->page()->runJavaScript(QStringLiteral("location.href"), [&](const QVariant &v) {
        location = v.toString();
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    // A view with no document may still report a blank address, so the check rules out the refused
    // one and does not name an expected value.
    QVERIFY2(location != url && !location.startsWith(QStringLiteral("file:")), qPrintable(location));
    QVERIFY(view->webView()->url().isEmpty());
}

int main(int argc, char **argv)
{
    // Qt wants custom schemes registered, and context sharing switched on, before the application
    // object is created, which the stock test macros leave no room for.
    PPTPackageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        TestPPTDeck test;
        result = QTest::qExec(&test, argc, argv);
        // Runs while the application still exists. At the end of the block the test goes first and
        // the application after it, in reverse order of their declaration.
        letClosedPagesGo();
    }
    return result;
}

#include "tst_pptdeck.moc"
