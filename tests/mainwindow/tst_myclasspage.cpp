// The my-class page on the shared display: the address asked of the demo service once, its page
// loaded over HTTPS with the demo authority trusted through the home's NSS store, and the replies
// that must leave the page as it is.
#include "contentwidget.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "http_wyx/wyxhttpaccount.h"
#include "klocale.h"
#include "mainwindow.h"
#include "navwidget.h"
#include "nsstrust.h"
#include "paccountsessionprovider.h"
#include "pchangeorgdlg.h"
#include "pchangeorgwidget.h"
#include "pclientmanager.h"
#include "pcombobox.h"
#include "ploginmanager.h"
#include "pmyclasswebwidget.h"
#include "ppathmanager.h"
#include "psignalmiddleware.h"
#include "puicontexthbutton.h"
#include "puloadingwidget.h"
#include "pwebengineview.h"
#include "reliable.h"
#include "roundimglabel.h"
#include "servicetrust.h"
#include "temphome.h"
#include "tokenkeeper.h"
#include "usersettingwidget.h"
#include "webengineexit.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QWebEnginePage>
#include <QStackedLayout>
#include <QtTest>

#include <algorithm>

using namespace KX;

// The demo service's log grows over the whole run, so the tests count requests against the totals
// that init() notes before each test and each data row. The first two tests go through a whole
// MainWindow; replies() drives the page widget alone and plays the part of the service's answer
// itself.
class TestMyClassPage : public QObject
{
    Q_OBJECT
public:
    explicit TestMyClassPage(TempHome *home) : m_home(home) {}

private:
    TempHome *m_home;
    DemoServiceProcess m_demo;
    // Entries already logged when the current test began. With 2 logged then and 3 now,
    // configRequests() gives 1.
    int m_configStart = 0;

    // The total of the whole run, unlike configRequests(); callers subtract m_keepAliveStart
    // themselves.
    int keepAlives() { return m_demo.logEntries(QStringLiteral("/user/auth/keepalive")).size(); }
    int m_keepAliveStart = 0;
    int configRequests() { return m_demo.logEntries(QStringLiteral("/client/url/config")).size() - m_configStart; }
    QString demoPage() const { return m_demo.filesUrl() + QStringLiteral("pages/myclass.html"); }

    // Runs a script in the page as one of its own; back with what it returned.
    static QVariant runInPage(PWebEngineView *view, const QString &code)
    {
        // The callback comes later, from the event loop, so the function waits for it. A separate
        // flag is needed because a script may rightly return nothing, which leaves result invalid.
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(code, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        // On a timeout this text goes back in place of the result, so a comparison with the
        // expected value fails and shows why.
        if (!QTest::qWaitFor([&done] { return done; }, 15000))
            return QStringLiteral("no answer");
        return result;
    }

    // A reply of the URL-config manager for the page's request.
    static void reply(PMyClassWebWidget *page, const QList<WYXHttp::UrlConfig> &items, bool success = true)
    {
        WYXHttp::RspUrlConfigData data;
        data.list = items;
        WYXHttp::FinishData d;
        // The page takes a reply only under the id of its own request, so loadPage() has to come
        // before this call.
        d.uuid = page->requestId();
        d.success = success;
        // True for a failed reply as well, so success alone tells the two apart.
        d.requestOk = true;
        d.data = QVariant::fromValue(data);
        emit PClientManager::getInstance()->sigRequestFinished(d);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        QVERIFY2(trustInNssStore(m_home->path(), m_demo.authority()), "certutil could not make the NSS store");
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        PPathManager::getInstance()->setUserId(QStringLiteral("10001"));
        // One user serves all the tests here, so the login is written once, before any window is
        // built.
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        info.nick_name = QStringLiteral("演示老师");
        info.org_id = 101;
        info.org_name = QStringLiteral("示范学校");
        PLoginManager::getInstance()->setInfo(info);
    }
    void cleanupTestCase() { GlobalNetworkManager::instance()->exitThread(); }
    // Runs before every test and before every row of replies(), not just once.
    void init()
    {
        m_configStart = m_demo.logEntries(QStringLiteral("/client/url/config")).size();
        m_keepAliveStart = keepAlives();
        // A switch without fail_code puts the normal answer back, since each row of replies()
        // leaves this path failing.
        m_demo.control(QStringLiteral("switch"), {{"path", "/client/url/config"}});
    }

    void firstEntryLoadsTheDemoPage()
    {
        QScopedPointer<MainWindow> window(new MainWindow(nullptr));
        window->show();
        ContentWidget *content = window->contentWidget();
        auto *page = qobject_cast<PMyClassWebWidget *>(content->myClassPage());
        // The page is made with the window, but its web view is built only on the first entry.
        QVERIFY(!page->isInitialized());
        QVERIFY(!page->webView());
        content->navTo(1);
        QVERIFY(page->isInitialized());
        QCOMPARE(page->stackedLayout()->currentIndex(), 0); // the spinner first
        QVERIFY(page->loadingWidget()->isVisible());
        // Index 1 is the web view, shown when the load is done. The time covers the address
        // request, the start of the web engine and the page itself.
        QTRY_COMPARE_WITH_TIMEOUT(page->stackedLayout()->currentIndex(), 1, 30000);
        QCOMPARE(page->webView()->loadedUrl(), QUrl(demoPage()));
        // The title comes from the document, so it proves that the demo page itself arrived and
        // not just that a load ended.
        QTRY_COMPARE_WITH_TIMEOUT(page->webView()->title(), QStringLiteral("我的班级"), 15000);
        QCOMPARE(configRequests(), 1);
        // The log keeps the request's body as text inside its own JSON entry, so the body has to
        // be parsed a second time.
        const QJsonObject body = QJsonDocument::fromJson(m_demo.logEntries(QStringLiteral("/client/url/config"))
                                                             .last().toObject().value(QStringLiteral("body"))
                                                             .toString().toUtf8()).object();
        QCOMPARE(body.value(QStringLiteral("key")).toArray(), QJsonArray{QStringLiteral("class_x")});
        // Later entries neither build the page again nor ask again.
        PWebEngineView *view = page->webView();
        content->navTo(0);
        content->navTo(1);
        QCOMPARE(page->webView(), view);
        // A keep-alive sent after the entries reaches the service, and no second request before
        // it; the window's constructor sent the first keep-alive.
        QTRY_VERIFY_WITH_TIMEOUT(keepAlives() - m_keepAliveStart >= 1, 15000);
        // Emits the timer's signal directly, so the test need not wait for its interval. The
        // counts are checked with >= because the running timer may add a keep-alive of its own.
        QVERIFY(QMetaObject::invokeMethod(window->tokenKeeper()->timer(), "timeout", Qt::DirectConnection));
        QTRY_VERIFY_WITH_TIMEOUT(keepAlives() - m_keepAliveStart >= 2, 15000);
        QCOMPARE(configRequests(), 1);
        window.reset();
        // Objects given to deleteLater() go only when the event loop gets to them. Sending these
        // events here clears them before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The page tells its unread count through the bridge, as a class page's script does; the
    // navigation bar's my-class button shows it.
    void unreadCountFromThePage()
    {
        QScopedPointer<MainWindow> window(new MainWindow(nullptr));
        window->show();
        ContentWidget *content = window->contentWidget();
        auto *page = qobject_cast<PMyClassWebWidget *>(content->myClassPage());
        content->navTo(1);
        QTRY_COMPARE_WITH_TIMEOUT(page->stackedLayout()->currentIndex(), 1, 30000);
        // Scripts may run only in the loaded document; anything set earlier would be lost with the
        // page it replaces.
        QTRY_COMPARE_WITH_TIMEOUT(page->webView()->title(), QStringLiteral("我的班级"), 15000);
        // Qt WebChannel ships this script as a resource. The test puts it into the page itself, so
        // the page need not load it.
        QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QVERIFY(channelScript.open(QIODevice::ReadOnly));
        // The channel connects asynchronously, so the return value says nothing. The callback
        // keeps the context object in window.ctx for later calls and changes the title, which is
        // what the test waits for.
        runInPage(page->webView(), QString::fromUtf8(channelScript.readAll())
                                       + QStringLiteral("new QWebChannel(qt.webChannelTransport, function (c) {"
                                                        " window.ctx = c.objects.context; document.title = 'bridged'; });"));
        QTRY_COMPARE_WITH_TIMEOUT(page->webView()->title(), QStringLiteral("bridged"), 15000);
        PUIconTextHButton *myClass = window->navWidget()->button(1);
        // The text is put into the script as it stands, so it must bring its own JavaScript
        // quotes: '{"cmd":4,"count":5}' becomes window.ctx.onMsg('{"cmd":4,"count":5}'). The
        // answer 'sent' only shows that the call did not throw; the effect is awaited on the
        // badge.
        const auto tell = [&](const QString &json) {
            return runInPage(page->webView(), QStringLiteral("window.ctx.onMsg(%1); 'sent'").arg(json)).toString();
        };
        QCOMPARE(tell(QStringLiteral("'{\"cmd\":4,\"count\":5}'")), QStringLiteral("sent"));
        QTRY_COMPARE_WITH_TIMEOUT(myClass->badgeCount(), 5, 15000);
        // A message of another kind carries no count, whatever it holds; the count message after
        // it shows that it arrived first.
        QSignalSpy told(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        QCOMPARE(tell(QStringLiteral("'{\"cmd\":99,\"count\":3}'")), QStringLiteral("sent"));
        QCOMPARE(tell(QStringLiteral("'{\"cmd\":4,\"count\":6}'")), QStringLiteral("sent"));
        QTRY_COMPARE_WITH_TIMEOUT(myClass->badgeCount(), 6, 15000);
        QList<int> counts;
        // All public signals go through this one signal, with their kind as the first argument, so
        // the unread counts are picked out. Had the message with cmd 99 been taken as a count, the
        // list would be 3, 6.
        for (const QList<QVariant> &call : qAsConst(told)) {
            if (call.at(0).toInt() == PSignalMiddleware::SIG_PAGE_UNREAD_COUNT)
                counts << call.at(1).toInt();
        }
        QCOMPARE(counts, QList<int>{6});
        // Nor is the organisation switch's public signal, chosen on the user's card.
        QTest::mouseClick(window->navWidget()->avatar(), Qt::LeftButton);
        UserSettingWidget *card = window->navWidget()->userSetting();
        QVERIFY(card && card->isVisible());
        QTest::mouseClick(card->orgButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window->findChildren<PChangeOrgDlg *>().size(), 1, 15000);
        PChangeOrgDlg *dialog = window->findChildren<PChangeOrgDlg *>().first();
        // The box is filled from the service's answer, and index 1 can be chosen only when both
        // organisations are there.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->widget()->orgBox()->count(), 2, 15000);
        dialog->widget()->orgBox()->setCurrentIndex(1);
        // From here on, the spy holds only what the OK button sets off.
        told.clear();
        QTest::mouseClick(dialog->widget()->okButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(told.cbegin(), told.cend(), [](const QList<QVariant> &call) {
                                     return call.at(0).toInt() == PSignalMiddleware::SIG_ORGANIZATION_CHANGED;
                                 }), 15000);
        // The button listens to the same public signal, so this shows that it tells the kinds
        // apart and keeps its 6.
        QCOMPARE(myClass->badgeCount(), 6);
        // A count of zero has to take the badge back down, not be ignored as empty.
        QCOMPARE(tell(QStringLiteral("'{\"cmd\":4,\"count\":0}'")), QStringLiteral("sent"));
        QTRY_COMPARE_WITH_TIMEOUT(myClass->badgeCount(), 0, 15000);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void replies_data()
    {
        // One reply per row, with keys and urls running side by side. {page} is replaced by
        // demoPage() in replies().
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("loaded"); // index of the item loaded; -1: none, the spinner stays
        // The items are other, class_x and class_x, so index 1 is the first match: {page} must be
        // loaded, neither {page}?o nor {page}?second.
        QTest::newRow("several class_x items: the first") << QStringList{"other", "class_x", "class_x"}
                                                         << QStringList{"{page}?o", "{page}", "{page}?second"} << true << 1;
        QTest::newRow("no class_x item") << QStringList{"other"} << QStringList{"{page}"} << true << -1;
        // The key matches, but there is nothing to load, so the row ends like one without a match.
        QTest::newRow("an empty address") << QStringList{"class_x"} << QStringList{""} << true << -1;
        QTest::newRow("a failed reply") << QStringList{"class_x"} << QStringList{"{page}"} << false << -1;
    }
    void replies()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, urls);
        QFETCH(bool, success);
        QFETCH(int, loaded);
        // The service's own answer fails and is ignored; the test speaks for it.
        m_demo.control(QStringLiteral("switch"), {{"path", "/client/url/config"}, {"fail_code", 1004}, {"fail_msg", "no"}});
        // No main window here, so loadPage() is called directly instead of through navTo.
        QScopedPointer<PMyClassWebWidget> page(new PMyClassWebWidget);
        page->resize(800, 600);
        page->show();
        page->loadPage();
        // Waits until the request has reached the service, so the page has a request open when the
        // made-up replies come.
        QTRY_COMPARE_WITH_TIMEOUT(configRequests(), 1, 15000);
        QList<WYXHttp::UrlConfig> items;
        // replace() changes the string in place, hence the copy of the fetched one.
        for (int i = 0; i < keys.size(); ++i)
            items << WYXHttp::UrlConfig{keys.at(i), QString(urls.at(i)).replace(QLatin1String("{page}"), demoPage())};
        // A reply to another request changes nothing.
        WYXHttp::FinishData foreign;
        // Same items and success as a good reply, so the id is the only reason left to refuse it.
        foreign.uuid = QUuid::createUuid();
        foreign.success = true;
        foreign.data = QVariant::fromValue(WYXHttp::RspUrlConfigData{items});
        emit PClientManager::getInstance()->sigRequestFinished(foreign);
        // Checked right after the emit, without a wait: the page handles the signal at once, in
        // the same thread.
        QVERIFY(page->webView()->loadedUrl().isEmpty());
        reply(page.data(), items, success);
        if (loaded < 0) {
            QVERIFY(page->webView()->loadedUrl().isEmpty());
            // Gives a load started by mistake some time to turn the stack before the spinner is
            // checked.
            QTest::qWait(300);
            QCOMPARE(page->stackedLayout()->currentIndex(), 0);
        } else {
            // The address is set as soon as the reply is handled, while the stack turns only when
            // the load has finished.
            QCOMPARE(page->webView()->loadedUrl(), QUrl(items.at(loaded).url));
            QTRY_COMPARE_WITH_TIMEOUT(page->stackedLayout()->currentIndex(), 1, 30000);
        }
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

int main(int argc, char **argv)
{
    // One home for the run: the engine reads the NSS store of this home once, when it starts.
    TempHome home;
    // Has to come before the application object, or Qt does not apply it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        // The test and the application end with this block, before the home is removed.
        QApplication app(argc, argv);
        TestMyClassPage test(&home);
        result = QTest::qExec(&test, argc, argv);
        letClosedPagesGo();
    }
    return result;
}

#include "tst_myclasspage.moc"
