#include "coursewaretestsupport.h"
#include "customwebengineview.h"
#include "klocale.h"
#include "loadfailpanel.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace KX;

namespace {
// The local user is a student of this room, beside a teacher puppet.
constexpr quint32 kRoom = 7431;
constexpr quint32 kStudent = 2431;
constexpr quint32 kTeacher = 1431;

QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The engine reads its trusted authorities from the home's NSS store, before it starts.
bool trustTestAuthority(const QString &home)
{
    const QString certutil = QStandardPaths::findExecutable(QStringLiteral("certutil"));
    const TestCertificates &certs = TestCertificates::get(TestCertificates::Trusted);
    if (certutil.isEmpty() || !certs.isValid())
        return false;
    const QString db = home + QStringLiteral("/.pki/nssdb");
    const QString pem = home + QStringLiteral("/deck-ca.pem");
    QFile file(pem);
    if (!QDir().mkpath(db) || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(certs.caCertificate().toPem());
    file.close();
    const QString store = QStringLiteral("sql:") + db;
    return run(certutil, {"-N", "--empty-password", "-d", store})
        && run(certutil, {"-A", "-n", "deck test authority", "-t", "C,,", "-i", pem, "-d", store});
}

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
    explicit TestPPTDeck(TempHome *home) : m_home(home) {}

private slots:
    void initTestCase();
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

    TempHome *m_home;
    TestService m_service;
    std::unique_ptr<RoomPuppet> m_teacher;
    QString m_base;
};

void TestPPTDeck::initTestCase()
{
    QVERIFY(m_home->isValid());
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_base = trustTestAuthority(m_home->path()) ? m_service.httpsUrl() : m_service.httpUrl();
    const TestService::HeaderList html{{"Content-Type", "text/html; charset=utf-8"}};
    const TestService::HeaderList js{{"Content-Type", "application/javascript"}};
    m_service.setFile("/deck/qwebchannel.js", resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")), js);
    m_service.setFile("/deck/index.html", resource(QStringLiteral(":/ppttest/deck.html")), html);
    PPTWebEngineView::progressDelayMs = 0;
    QVERIFY(CoursewareTest::joinLocal(kRoom, kStudent, 6));
    m_teacher = std::make_unique<RoomPuppet>(kRoom, kTeacher, 9);
    QVERIFY(m_teacher->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kTeacher));
}

void TestPPTDeck::loadingAnimation()
{
    CustomWebEngineView web;
    web.resize(400, 300);
    web.show();
    QVERIFY(!web.loadingLabel());
    web.onLoadProgressChanged(37);
    QVERIFY(web.loadingLabel());
    QVERIFY(web.loadingLabel()->isVisible());
    QCOMPARE(web.loadingLabel()->size(), QSize(90, 90));
    QCOMPARE(web.loadingLabel()->pos(), QPoint(155, 105));
    web.resize(600, 400);
    QTRY_COMPARE(web.loadingLabel()->pos(), QPoint(255, 155));
    web.onLoadProgressChanged(100);
    QVERIFY(!web.loadingLabel()->isVisible());
    web.onLoadProgressChanged(37);
    web.onLoadProgressChanged(0);
    QVERIFY(!web.loadingLabel()->isVisible());
}

void TestPPTDeck::contextMenuIsASignal()
{
    CustomWebEngineView web;
    web.resize(400, 300);
    web.show();
    QSignalSpy loaded(&web, &QWebEngineView::loadFinished);
    web.setHtml(QStringLiteral("<html><body style='height:100%'>page</body></html>"));
    QVERIFY(loaded.wait(30000));
    QSignalSpy menu(&web, &CustomWebEngineView::signal_contexMenuEvent);
    QTRY_VERIFY(web.focusProxy());
    const QPoint at(50, 50);
    QTest::mousePress(web.focusProxy(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(web.focusProxy(), Qt::RightButton, Qt::NoModifier, at);
    QTRY_COMPARE_WITH_TIMEOUT(menu.count(), 1, 10000);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMenu *>(w) || !w->isVisible());
}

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
    QTRY_COMPARE(view->clickCounts(), (QVector<int>{2, 3, 1, 0, 4}));
    const QStringList counts = pageLog(view->webView()).filter(QStringLiteral("ClickCount:"));
    QCOMPARE(counts, (QStringList{"ClickCount:1", "ClickCount:2", "ClickCount:3", "ClickCount:4", "ClickCount:5"}));
    QCOMPARE(view->initInfo().width, 1280);
    QVERIFY(!view->isPlaying());
    // The tool bar asking for a page beyond the deck goes to its last slide.
    view->OnPageChanged(99);
    QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("GotoStep:0,5,1")));
    QTRY_COMPARE(view->currentProgress().slide, 5);
    saveShot(view.get(), QStringLiteral("deck.png"));
}

void TestPPTDeck::studentAppliesPendingPosition()
{
    const auto gotos = [](PPTWebEngineView *view) {
        return pageLog(view->webView()).filter(QStringLiteral("GotoStep"));
    };
    QVERIFY(m_teacher->settle());
    m_teacher->clear();
    auto view = openDeck(deck(false));
    auto cmd = std::make_shared<PPTSyncCommand>();
    cmd->cw_id = 11;
    cmd->slide = 3;
    cmd->step = 2;
    view->HandleStateCmd(cmd);
    QVERIFY(!view->isLoadingEnd());
    QTRY_VERIFY_WITH_TIMEOUT(view->isLoadingEnd(), 60000);
    // The position waits for the switcher's timer after the loading end.
    QTimer *timer = view->switcher()->syncTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 300);
    QVERIFY(gotos(view.get()).isEmpty());
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
    QTRY_COMPARE(gotos(view.get()), QStringList{QStringLiteral("GotoStep:2,3,1")});
    QTRY_COMPARE(view->currentProgress().slide, 3);
    QCOMPARE(view->currentProgress().step, 2);

    // A position received twice in a row runs once: the next one comes after a single run.
    PPTSyncCommand next;
    next.cw_id = 11;
    next.slide = 4;
    next.step = 1;
    view->HandlePPTSyncCmd(&next);
    view->HandlePPTSyncCmd(&next);
    next.slide = 5;
    view->HandlePPTSyncCmd(&next);
    QTRY_VERIFY(gotos(view.get()).contains(QStringLiteral("GotoStep:1,5,1")));
    QCOMPARE(gotos(view.get()),
             (QStringList{"GotoStep:2,3,1", "GotoStep:1,4,1", "GotoStep:1,5,1"}));
    QTRY_COMPARE(view->currentProgress().slide, 5);

    // The student's courseware wrote none of these positions.
    QVERIFY(m_teacher->settle());
    for (const RoomRecord &r : m_teacher->records(QStringLiteral("on_kv_op_notify")))
        QVERIFY(quint32(r.args.value(1)) != RoomKey::coursewareStateKey(11));
    // A write of the student's would have reached the puppet once the board is the student's.
    QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
    view->Sync();
    QVERIFY(m_teacher->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
        return quint32(r.args.value(1)) == RoomKey::coursewareStateKey(11);
    }));
}

void TestPPTDeck::triggerIdStaysData()
{
    auto view = openDeck(deck(true));
    QTRY_VERIFY_WITH_TIMEOUT(view->isLoadingEnd(), 60000);
    const QString id = QStringLiteral("v\");alert(1)//");
    view->setMediaState(id, true, 12500);
    QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("SetMediaState:") + id + QStringLiteral("|1|12.5")));
    QVERIFY(pageLog(view->webView()).filter(QRegularExpression(QStringLiteral("^alert:"))).isEmpty());
}

void TestPPTDeck::renderDeathRestoresPosition()
{
    PPTWebEngineRecoveryHelper::syncDelayMs = 300;
    auto view = openDeck(deck(true));
    QTRY_VERIFY_WITH_TIMEOUT(view->isLoadingEnd(), 60000);
    PPTSyncCommand target;
    target.slide = 3;
    target.step = 1;
    view->HandlePPTSyncCmd(&target);
    QTRY_COMPARE(view->currentProgress().slide, 3);
    QCOMPARE(view->currentProgress().step, 1);
    for (int death = 1; death <= 2; ++death) {
        const qint64 pid = view->webView()->page()->renderProcessPid();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(view->recoveryHelper()->isRecovering(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->recoveryHelper()->isRecovering(), 30000);
        QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("GotoStep:1,3,1")));
        QVERIFY(!view->loadFailPanel() || !view->loadFailPanel()->isVisible());
    }
    const qint64 pid = view->webView()->page()->renderProcessPid();
    ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(view->loadFailPanel() && view->loadFailPanel()->isVisible(), 10000);
    QVERIFY(!view->recoveryHelper()->isRecovering());
    saveShot(view.get(), QStringLiteral("loadfail.png"));
}

void TestPPTDeck::packageThroughScheme()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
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
    QTRY_COMPARE(view->webView()->url().scheme(), QString::fromLatin1(PPTPackageSchemeHandler::scheme()));
    QTRY_VERIFY_WITH_TIMEOUT(pageLog(view->webView()).contains(QStringLiteral("ClickCount:5")), 30000);
    view->OnPageChanged(3);
    QTRY_VERIFY(pageLog(view->webView()).contains(QStringLiteral("activeClick:3,")));
}

void TestPPTDeck::schemeRefusesOutside()
{
    QTemporaryDir outer;
    QVERIFY(outer.isValid());
    QDir(outer.path()).mkdir(QStringLiteral("pkg"));
    const QString root = outer.filePath(QStringLiteral("pkg"));
    QFile secret(outer.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.close();
    QFile inside(root + QStringLiteral("/index.html"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    QVERIFY(QFile::link(outer.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/link.txt")));

    PPTPackageSchemeHandler *handler = PPTPackageSchemeHandler::instance();
    const QUrl start = handler->addRoot(QStringLiteral("probe"), root, QStringLiteral("index.html"));
    QVERIFY(!handler->resolve(start).isEmpty());
    QUrl up = start;
    up.setPath(QStringLiteral("/%2e%2e/secret.txt"));
    QVERIFY(handler->resolve(up).isEmpty());
    QUrl link = start;
    link.setPath(QStringLiteral("/link.txt"));
    QVERIFY(handler->resolve(link).isEmpty());
    QUrl unknown = start;
    unknown.setHost(QStringLiteral("other"));
    QVERIFY(handler->resolve(unknown).isEmpty());
}

void TestPPTDeck::deckUrlMustBeWeb_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("local file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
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
    QVERIFY2(location != url && !location.startsWith(QStringLiteral("file:")), qPrintable(location));
    QVERIFY(view->webView()->url().isEmpty());
}

int main(int argc, char **argv)
{
    TempHome home;
    PPTPackageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        TestPPTDeck test(&home);
        result = QTest::qExec(&test, argc, argv);
        letClosedPagesGo();
    }
    return result;
}

#include "tst_pptdeck.moc"
