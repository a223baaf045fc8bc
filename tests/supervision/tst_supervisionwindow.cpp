// The supervision window against the demo service: the live previews through the peeker and the
// demo's peek server, the tiles and the page selector, and the window itself.
#include "paccountsessionprovider.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "classroomlauncher.h"
#include "custommsgbox.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "logcapture.h"
#include "mainwindow.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "pusermanager.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "servicetrust.h"
#include "supervisioncoursemanager.h"
#include "supervisionlistdelegate.h"
#include "supervisionlistmodel.h"
#include "supervisionlistview.h"
#include "supervisionpagesize.h"
#include "supervisionpageselector.h"
#include "supervisionpeekerservice.h"
#include "supervisionwindow.h"
#include "temphome.h"
#include "toastwidget.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

using namespace KX;

namespace {
// The records from course() carry this id and fetch() asks for the same one, so the two must stay
// equal for a request to match the records set.
constexpr int kOrg = 101;
// The signed-in user. The tests also expect this uid in the body of peek/start, and
// tileRefusedWhileInClass() uses it as the host of the user's own class.
constexpr int kUid = 10001;

// Ids are derived from n so that a test can work out the keys of a tile from its index: course(1)
// is course "t-1" in room 1001 with host 40001. Several tests repeat these offsets as literals, so
// changing one here means changing them there too.
QJsonObject course(int n)
{
    return QJsonObject{{"course_id", QStringLiteral("t-%1").arg(n)},
                       {"room_id", 1000 + n},
                       {"course_time", 1766000000 + n},
                       {"host_uid", 40000 + n},
                       {"host_name", QStringLiteral("老师%1").arg(n)},
                       {"subject", 1},
                       {"grade", 1},
                       {"org_id", kOrg},
                       {"dept_id", 11}};
}

// Holds indices 0 to n - 1, so course(n) is the next record not yet in the list, which is what the
// pushes rely on.
QJsonArray courses(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(course(i));
    return list;
}

// findChildren() searches the whole subtree, so a toast nested deep inside the widget is found
// too.
QStringList toasts(QWidget *widget)
{
    QStringList texts;
    for (ToastWidget *toast : widget->findChildren<ToastWidget *>())
        texts << toast->text();
    return texts;
}

// The body of a log entry is JSON kept as a string, hence the second parse. Text that does not
// parse gives an empty object, whose values then read as 0, false or an empty array.
QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}

// Keeps the order of the array, so the comparisons with hosts() check the order of the uids as
// well as their presence. A body without uids gives an empty list.
QList<int> uidsOf(const QJsonObject &body)
{
    QList<int> out;
    for (const QJsonValue &v : body.value(QStringLiteral("uids")).toArray())
        out << v.toInt();
    return out;
}

// The range is half open, as with courses(): hosts(42, 50) is 40042 to 40049, the eight hosts of
// the second page when there are 50 courses.
QList<int> hosts(int from, int to)
{
    QList<int> out;
    for (int i = from; i < to; ++i)
        out << 40000 + i;
    return out;
}

// The parts of a widget that were painted.
struct PaintRegions : QObject
{
    // Grows with each paint event until the test resets it, so it is the union of what was painted
    // since then.
    QRegion region;
    // Returning false lets the event go on to the widget, which still paints as usual. The cast
    // holds because the type has been checked first.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// A stand-alone tile list as the window wires it.
struct Tiles
{
    // The order of the members matters: the service is built on the manager and the view on both,
    // and they are destroyed in the reverse order, the view first.
    SupervisionCourseManager manager;
    SupervisionPeekerService service{&manager};
    SupervisionListView view{&manager, &service};
    // The body of a destructor runs before the members are destroyed, so the peeker is gone while
    // the view and the service it calls back still exist.
    ~Tiles() { service.destroyPeeker(); }
};

// The tile's rectangle as painted (the view's left padding moves it right).
QRect tileRect(SupervisionListView &view, int row)
{
    return view.visualRect(view.model()->index(row, 0));
}

// grab() renders the viewport anew, so the colour shows the present state of the view and not what
// last reached the screen. The point is in viewport coordinates, the same as those of tileRect().
QColor pixelOf(SupervisionListView &view, const QPoint &at)
{
    return QColor(view.viewport()->grab().toImage().pixel(at));
}

// A test picture that owns its three planes: full-size Y, and U and V at half the width and
// height, rounded up.
struct I420
{
    QByteArray y, u, v;
    // The frame holds bare pointers into the byte arrays, so this object must outlive it and its
    // planes must not change meanwhile. That is why the tests keep the I420 in a named variable
    // beside the frame.
    PeekVideoFrame frame() const
    {
        const int w = width, h = height;
        // Rows are packed without padding, so the stride of Y is the width and that of U and V is
        // half of it rounded up: 321 gives 321, 161 and 161.
        return PeekVideoFrame{reinterpret_cast<const uchar *>(y.constData()), reinterpret_cast<const uchar *>(u.constData()),
                              reinterpret_cast<const uchar *>(v.constData()), w, h, w, (w + 1) / 2, (w + 1) / 2};
    }
    int width = 0, height = 0;
};

// Fills the planes with gradients that differ in direction and step, so that mixed-up planes, a
// wrong stride or a shifted row changes the converted picture.
I420 pattern(int w, int h)
{
    I420 f;
    f.width = w;
    f.height = h;
    // Rounding up gives an odd last column or row its own chroma sample: 321 x 179 needs chroma
    // planes of 161 x 90, where plain halving would give 160 x 89.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    f.y.resize(w * h);
    f.u.resize(cw * ch);
    f.v.resize(cw * ch);
    // The sum is cut to one byte and so wraps round on larger pictures: column 10 of row 2 is 40,
    // while column 100 of row 0 is 300 and is stored as 44.
    for (int i = 0; i < f.y.size(); ++i)
        f.y[i] = char((i % w) * 3 + (i / w) * 5);
    for (int i = 0; i < f.u.size(); ++i) {
        // U changes along a row and V from row to row, so exchanging the two planes cannot go
        // unnoticed.
        f.u[i] = char(60 + (i % cw) * 2);
        f.v[i] = char(200 - (i / cw));
    }
    return f;
}
} // namespace

// One demo service and one login serve all the tests. What a test changes at the service stays
// there until something sets it again, so each test sets the courses it depends on, and init() and
// cleanup() put back the switches, the streams, the log and the window.
class TestSupervisionWindow : public QObject
{
    Q_OBJECT
private:
    // Declared ahead of the demo process, so it is constructed before it and destroyed after it.
    TempHome m_home;
    DemoServiceProcess m_demo;
    // Filled once by initTestCase() and handed to the peeker services that tests build themselves.
    // The tests of the whole window do not use it.
    QString m_address;

    // Changes the list at the service only. A manager that has already fetched keeps its tiles
    // until it asks again, which tilesOfAPage() makes use of.
    void setCourses(const QJsonArray &list)
    {
        // The default of -1 makes a reply without a code fail instead of passing as 0.
        QCOMPARE(m_demo.control(QStringLiteral("item"), {{"name", "monitored_courses"}, {"value", list}})
                     .value(QStringLiteral("code")).toInt(-1),
                 0);
    }
    // Asks for the list and returns once the manager has announced its page, so a caller can look
    // at the model and the peeker straight away.
    void fetch(SupervisionCourseManager &manager)
    {
        // The spy exists before the request goes out, and wait() runs the event loop through which
        // the reply arrives.
        QSignalSpy pages(&manager, &SupervisionCourseManager::pageMateUpdated);
        manager.requestMonitorCourses(kOrg);
        QVERIFY(pages.wait(15000));
    }
    // Has the demo announce one course and waits until the notice has come in over the websocket.
    // It returns when the signal has been seen once, so what needs further round trips, such as a
    // peek/update, still has to be waited for by the caller.
    void push(bool started, const QJsonObject &c)
    {
        PWebSocketManager *ws = PWebSocketManager::getInstance();
        // Watching starts before the control call, so a notice that arrives while that call is
        // still under way is counted too.
        QSignalSpy arrived(ws, started ? &PWebSocketManager::sigSupervisionCourseAddedNotify
                                       : &PWebSocketManager::sigSupervisionCourseRemovedNotify);
        m_demo.control(started ? QStringLiteral("monitor/start") : QStringLiteral("monitor/finish"), {{"course", c}});
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 10000);
    }
    QJsonArray peekLog(const QString &what) const { return m_demo.logEntries(what); }
    void clearLog() { m_demo.control(QStringLiteral("log/clear")); }
    // The tiles of the first n courses show pictures from the demo's streams.
    void waitLive(SupervisionListView &view, int n)
    {
        // Pictures are looked up by host and room together. Each tile has 15 seconds of its own,
        // so the longest wait grows with n.
        for (int i = 0; i < n; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!view.listDelegate()->image(uint(40000 + i), uint(1000 + i)).isNull(), 15000);
    }

private slots:
    // When a check in here fails, Qt Test runs none of the tests, so they may take the login, the
    // connection and the address for granted.
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install();
        // The refusal test looks up its expected toast by string id, so the texts must be loaded
        // before any window is made.
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        PLoginManager::LoginInfo info;
        info.uid = kUid;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        // Without a token the login below would be of no use, so the set-up ends here with a clear
        // cause.
        QVERIFY(!info.token.isEmpty());
        PLoginManager::getInstance()->setInfo(info);
        PWebSocketManager::getInstance()->initConnection();
        // push() depends on this connection, so no test begins before the demo has logged an entry
        // under "100". The wait has to be here, since init() empties the log before the first
        // test.
        QTRY_VERIFY_WITH_TIMEOUT(!m_demo.logEntries(QStringLiteral("100")).isEmpty(), 15000);
        // Fixing the size makes the page independent of the screen the tests run on. Counts
        // throughout build on it: 50 courses are 42 + 8, and 126 are exactly three pages.
        supervisionSetAvailableSize(QSize(1920, 1040)); // a page of 42

        // The peek server's address as the service gives it.
        QSignalSpy finished(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished);
        // The finished signal is shared by the requests of the course manager, so the reply is
        // recognised by the id returned here and not by its mere arrival.
        const QUuid id = PCourseManager::getInstance()->requestMonitorAddress();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().at(0).value<WYXHttp::FinishData>().uuid == id, 15000);
        m_address = finished.last().at(0).value<WYXHttp::FinishData>().data.toString();
        // The streams have to come from the demo on this machine, so an address anywhere else ends
        // the set-up.
        QVERIFY2(m_address.startsWith(QLatin1String("127.0.0.1:")), qPrintable(m_address));
    }
    void cleanupTestCase()
    {
        // The reverse of the set-up: the thread was started before the connection was made, so it
        // is stopped after the logout.
        PWebSocketManager::getInstance()->logout();
        GlobalNetworkManager::instance()->exitThread();
    }
    // Runs before each test function and before each row of a data-driven one.
    void init()
    {
        // A switch that names just the path carries no fail_code, so the failure set by
        // failedAddress() does not reach the tests after it.
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/monitor/addr"}});
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/monitor/list"}});
        // These two hosts are the ones whose streams tilesOfAPage() stops.
        m_demo.control(QStringLiteral("peek/resume"), {{"uid", 40001}});
        m_demo.control(QStringLiteral("peek/resume"), {{"uid", 40002}});
        // Tests count entries exactly, such as one peek/start, so each has to begin with an empty
        // log.
        clearLog();
    }
    // Runs after a failed test too, so a window left open by it cannot be taken for the next
    // test's own.
    void cleanup()
    {
        SupervisionWindow::closeSupervisionWindow();
        QTRY_VERIFY(!SupervisionWindow::instance());
        // Objects given to deleteLater() may still be waiting at this point. Delivering their
        // events now destroys them before the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- previews

    void hostAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // Tells whether the warning about the address is expected in the log.
        QTest::addColumn<bool>("wrong");
        QTest::newRow("host and port") << "192.0.2.10:6000" << "192.0.2.10" << 6000 << false;
        // A missing host is reported, yet the port is still read: ":6000" gives an empty host and
        // 6000.
        QTest::newRow("no host") << ":6000" << "" << 6000 << true;
        // Without a colon the whole text becomes the host and the port is 0.
        QTest::newRow("no colon") << "peek.invalid" << "peek.invalid" << 0 << true;
    }
    void hostAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, wrong);
        // Created ahead of the call whose message it has to catch.
        LogCapture log;
        SupervisionCourseManager manager;
        SupervisionPeekerService service(&manager);
        service.initHostInfo(address);
        QCOMPARE(service.host(), host);
        QCOMPARE(service.port(), port);
        QCOMPARE(log.contains(QStringLiteral("SupervisionPeekerService::initHostInfo: wrong address")), wrong);
        QVERIFY(!service.hasPeeker()); // an address alone connects nowhere
    }

    void firstCoursesStartThePeeker()
    {
        setCourses({});
        Tiles t;
        // The address alone starts nothing, but it has to be there by the time the first course
        // arrives.
        t.service.initHostInfo(m_address);
        fetch(t.manager);
        // An empty page gives the peeker nobody to watch, so none is made. The pushed course below
        // is then the sole cause of its start.
        QVERIFY(!t.service.hasPeeker());
        push(true, course(1));
        QTRY_VERIFY(t.service.hasPeeker());
        QTRY_COMPARE_WITH_TIMEOUT(peekLog(QStringLiteral("peek/start")).size(), 1, 10000);
        const QJsonObject start = bodyOf(peekLog(QStringLiteral("peek/start")).first());
        QCOMPARE(start.value(QStringLiteral("uid")).toInt(), kUid);
        QCOMPARE(uidsOf(start), QList<int>{40001});
        QTRY_VERIFY_WITH_TIMEOUT(!t.view.listDelegate()->image(40001, 1001).isNull(), 15000);
        // The view stores pictures already brought to the size of a tile, so the size here does
        // not depend on that of the stream.
        QCOMPARE(t.view.listDelegate()->image(40001, 1001).size(), QSize(256, 144));
    }

    void pagesUpdateTheWatchedHosts()
    {
        setCourses(courses(50)); // 42 + 8
        Tiles t;
        t.service.initHostInfo(m_address);
        fetch(t.manager);
        QTRY_COMPARE_WITH_TIMEOUT(peekLog(QStringLiteral("peek/start")).size(), 1, 10000);
        // Never more hosts than a page holds.
        QCOMPARE(uidsOf(bodyOf(peekLog(QStringLiteral("peek/start")).first())), hosts(0, 42));

        // Turning the page replaces every host, which goes out as an update to the running peeker
        // with flush set, and not as a second start.
        t.manager.gotoNextPage();
        QTRY_COMPARE_WITH_TIMEOUT(peekLog(QStringLiteral("peek/update")).size(), 1, 10000);
        QJsonObject update = bodyOf(peekLog(QStringLiteral("peek/update")).last());
        QCOMPARE(update.value(QStringLiteral("flush")).toBool(), true);
        QCOMPARE(uidsOf(update), hosts(42, 50));

        // One more course on the page shown, same page count: the page keeps its place.
        push(true, course(50));
        // The count includes the update of the page turn, so 2 means that the push caused exactly
        // one more.
        QTRY_COMPARE_WITH_TIMEOUT(peekLog(QStringLiteral("peek/update")).size(), 2, 10000);
        update = bodyOf(peekLog(QStringLiteral("peek/update")).last());
        // Flush stays false when the page shown merely grows: the hosts 40042 to 40049 remain and
        // 40050 joins them, which makes nine.
        QCOMPARE(update.value(QStringLiteral("flush")).toBool(), false);
        QCOMPARE(uidsOf(update), hosts(42, 51));
    }

    // A list longer than a page at the service watches the page's worth of hosts.
    void watchListNeverExceedsThePage()
    {
        setCourses(courses(50));
        Tiles t;
        t.service.initHostInfo(m_address);
        fetch(t.manager);
        // Asked without a retry: the peeker must exist by the time the page has been announced,
        // and only its request to the server takes longer.
        QVERIFY(t.service.hasPeeker());
        QTRY_COMPARE_WITH_TIMEOUT(peekLog(QStringLiteral("peek/start")).size(), 1, 10000);
        QCOMPARE(uidsOf(bodyOf(peekLog(QStringLiteral("peek/start")).first())), hosts(0, 42));
    }

    void frameConversion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("640 x 360 is scaled") << QSize(640, 360);
        QTest::newRow("256 x 144 is only converted") << QSize(256, 144);
        // Both sides are odd, so the chroma planes have a last column and row that cover a single
        // luma sample, here 161 x 90.
        QTest::newRow("odd 321 x 179") << QSize(321, 179);
        QTest::newRow("odd 641 x 363, scaled in bands") << QSize(641, 363);
        QTest::newRow("1280 x 720") << QSize(1280, 720);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
        QTest::newRow("352 x 288, taller") << QSize(352, 288);
        QTest::newRow("160 x 90 is enlarged") << QSize(160, 90);
        QTest::newRow("1280 x 150, wide and short") << QSize(1280, 150);
        // Whole and third steps, where libyuv's scaler takes ways of its own.
        QTest::newRow("512 x 288, half") << QSize(512, 288);
        QTest::newRow("768 x 432, a third") << QSize(768, 432);
        QTest::newRow("1024 x 576, a quarter") << QSize(1024, 576);
        QTest::newRow("256 x 432, only taller") << QSize(256, 432);
        // 770 is two more than 3 x 256 = 768, so the width just misses a whole step, while the
        // height stays as it is.
        QTest::newRow("770 x 144, only wider") << QSize(770, 144);
    }
    // Compares convertFrame() byte for byte, alpha included, with a plain reference: the whole
    // frame converted first, then scaled with the box filter. However the view divides up its
    // work, the result may not differ from this.
    void frameConversion()
    {
        QFETCH(QSize, size);
        const I420 f = pattern(size.width(), size.height());
        const PeekVideoFrame frame = f.frame();
        const QImage image = SupervisionListView::convertFrame(frame);
        QCOMPARE(image.size(), QSize(256, 144));
        QCOMPARE(image.format(), QImage::Format_ARGB32);

        const int w = size.width(), h = size.height();
        QByteArray argb(w * h * 4, '\0');
        libyuv::I420ToARGB(frame.y, frame.y_stride, frame.u, frame.u_stride, frame.v, frame.v_stride,
                           reinterpret_cast<uchar *>(argb.data()), w * 4, w, h);
        // At 256 x 144 the reference is the converted frame itself, so a needless pass through the
        // scaler would show if it altered a byte.
        QByteArray expected = argb;
        if (size != QSize(256, 144)) {
            expected = QByteArray(256 * 144 * 4, '\0');
            libyuv::ARGBScale(reinterpret_cast<const uchar *>(argb.constData()), w * 4, w, h,
                              reinterpret_cast<uchar *>(expected.data()), 256 * 4, 256, 144, libyuv::kFilterBox);
        }
        // A row takes 256 x 4 = 1024 bytes, so QImage adds no padding and the image's 147456 bytes
        // line up with the tightly packed reference.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes())), expected);
    }

    // ---- tiles and selector

    void tilesOfAPage()
    {
        // Five records of which three are usable: the fourth has no time and the fifth no host.
        QJsonArray list = courses(3);
        QJsonObject noTime = course(3);
        noTime.insert(QStringLiteral("course_time"), 0);
        QJsonObject noHost = course(4);
        noHost.insert(QStringLiteral("host_uid"), 0);
        list << noTime << noHost;
        setCourses(list);
        Tiles t;
        t.service.initHostInfo(m_address);
        // Six rows of 148 and 8 more make 896, high enough for the whole page, so the tiles
        // sampled and clicked below are in view.
        t.view.resize(supervisionGrid().inner.width(), 6 * 148 + 8);
        t.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.view));
        fetch(t.manager);
        SupervisionListModel *model = t.view.listModel();
        // The model fills the page up with blanks, so the row count is the page size and not the
        // number of courses.
        QCOMPARE(model->rowCount(), 42);
        int real = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            real += model->index(r, 0).data(SupervisionListModel::RealCourseRole).toBool() ? 1 : 0;
        QCOMPARE(real, 3); // course_time 0 and host_uid 0 are blanks
        waitLive(t.view, 3);

        // Live, placeholder-free tiles; blanks are dark.
        const QRect live = tileRect(t.view, 0);
        // waitLive() has shown that the delegate holds a picture; this shows that it is also
        // painted, by the placeholder's grey being gone.
        QTRY_VERIFY(pixelOf(t.view, live.topLeft() + QPoint(100, 10)) != QColor(0x4B, 0x4B, 0x4B));
        QCOMPARE(pixelOf(t.view, tileRect(t.view, 10).center()), QColor(0x33, 0x33, 0x33));

        QSignalSpy selected(&t.view, &SupervisionListView::courseSelected);
        QWidget *port = t.view.viewport();
        // Row 3 is the first after the three real tiles. It must neither offer the hand cursor nor
        // react to a click.
        const QPoint blank = tileRect(t.view, 3).center();
        QTest::mouseMove(port, blank);
        QTRY_COMPARE(t.view.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(port, Qt::LeftButton, {}, blank);
        QCOMPARE(selected.size(), 0);
        const QPoint tile = tileRect(t.view, 1).center();
        QTest::mouseMove(port, tile);
        QTRY_COMPARE(t.view.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(port, Qt::LeftButton, {}, tile);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().at(0).toString(), QStringLiteral("t-1"));

        // The hover veil lies over the tile under the mouse only.
        const QColor veiled = pixelOf(t.view, tileRect(t.view, 1).topLeft() + QPoint(3, 3));
        QTest::mouseMove(port, tileRect(t.view, 10).center());
        QTRY_VERIFY(pixelOf(t.view, tileRect(t.view, 1).topLeft() + QPoint(3, 3)) != veiled);

        // A stopped stream returns its tile to the placeholder; an unknown one is logged.
        LogCapture log;
        QVERIFY(m_demo.control(QStringLiteral("peek/stop"), {{"uid", 40001}}).value("data").toObject().value("ended").toInt() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(t.view.listDelegate()->image(40001, 1001).isNull(), 10000);
        // The mouse has left this tile by now, so no veil tints the placeholder and its exact grey
        // can be compared.
        QTRY_COMPARE(pixelOf(t.view, tileRect(t.view, 1).topLeft() + QPoint(3, 3)), QColor(0x4B, 0x4B, 0x4B));
        // Stopping one host must leave the picture of its neighbour alone.
        QVERIFY(!t.view.listDelegate()->image(40000, 1000).isNull());
        // The service has moved the third host to another room meanwhile: its stop names a
        // stream no tile shows, and the tile stays.
        QJsonObject moved = list.at(2).toObject();
        // The tile is kept under host 40002 and room 1002. With room 7 at the service, the stop no
        // longer matches that key, and since the manager does not fetch again, the tile itself
        // keeps the old room.
        moved.insert(QStringLiteral("room_id"), 7);
        list.replace(2, moved);
        setCourses(list);
        QVERIFY(m_demo.control(QStringLiteral("peek/stop"), {{"uid", 40002}}).value("data").toObject().value("ended").toInt() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("SupervisionListDelegate::removeRoomImage: remove id failed")), 10000);
        QVERIFY(!t.view.listDelegate()->image(40002, 1002).isNull());
    }

    // Checks the frame round the course being attended, then how pictures are repainted, blended
    // and dropped. The service gets no address here; the pictures are fed in by hand, which lets
    // the test decide when each one comes.
    void currentCourseBorder()
    {
        // This object belongs to the shared course manager, so what is written into it outlasts
        // the test unless it is written back at the end.
        QSharedPointer<PCourse> current = PCourseManager::getInstance()->getCurrentCourse();
        current->updateCourseInfo(QJsonObject{
            {"course_base_info", QJsonObject{{"course_id", "t-2"}, {"host_uid", 40002}, {"course_name", "x"}}}});
        setCourses(courses(3));
        Tiles t;
        t.view.resize(supervisionGrid().inner.width(), 6 * 148 + 8);
        t.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.view));
        fetch(t.manager);
        // Course "t-2" with host 40002 is course(2), which sits in row 2.
        QCOMPARE(t.view.listDelegate()->currentIndex().row(), 2);
        const QRect tile = tileRect(t.view, 2);
        QTRY_COMPARE(pixelOf(t.view, tile.topLeft() + QPoint(0, 40)), QColor(0x03, 0xB5, 0xAD));
        QVERIFY(pixelOf(t.view, tileRect(t.view, 1).topLeft() + QPoint(0, 40)) != QColor(0x03, 0xB5, 0xAD));

        // A new picture repaints the whole of its tile, the first column's included, and no other.
        PaintRegions painted;
        t.view.viewport()->installEventFilter(&painted);
        // The first paint is waited for and the pending events are run before the region is reset,
        // so that what is collected afterwards comes from the new picture and not from the
        // window's appearing.
        QTRY_VERIFY(!painted.region.isEmpty());
        QCoreApplication::processEvents();
        painted.region = QRegion();
        const I420 small = pattern(256, 144);
        const PeekVideoFrame smallFrame = small.frame();
        t.view.on_video_frame(40000, 1000, &smallFrame);
        QTRY_VERIFY(!painted.region.isEmpty());
        // Subtracting the painted region from the tile leaves nothing only if the whole tile was
        // painted; a merely overlapping repaint would leave a strip.
        QVERIFY((QRegion(tileRect(t.view, 0)) - painted.region).isEmpty());
        QVERIFY(!painted.region.contains(tileRect(t.view, 1).center()));
        const QImage first = t.view.listDelegate()->image(40000, 1000);
        // The picture is drawn unscaled, so the middle of the tile shows the picture's pixel at
        // the same offset. Alpha is set to full on the expected side because the grabbed colour is
        // opaque.
        QCOMPARE(pixelOf(t.view, tileRect(t.view, 0).center()).rgb(),
                 first.pixel(tileRect(t.view, 0).center() - tileRect(t.view, 0).topLeft()) | 0xff000000u);
        // A picture that is not opaque is blended, not copied: fully transparent red shows none of
        // itself. Every picture of the program comes from a video frame, so the view's own signal
        // brings this one.
        const QColor shownBefore = pixelOf(t.view, tileRect(t.view, 0).center());
        QImage picture(256, 144, QImage::Format_ARGB32);
        // The colour is red but its alpha is 0: a plain copy would turn the tile red, while
        // blending lets what lies beneath show through.
        picture.fill(QColor(255, 0, 0, 0));
        emit t.view.writeImage(40000, 1000, picture);
        QTRY_VERIFY(pixelOf(t.view, tileRect(t.view, 0).center()) != shownBefore);
        QVERIFY(pixelOf(t.view, tileRect(t.view, 0).center()) != QColor(Qt::red));
        // A video picture has no transparency: the scaler leaves its alpha bytes a little under
        // full, yet the tile shows its colours as they are, not blended with what is under it.
        const I420 video = pattern(640, 360);
        const PeekVideoFrame frame = video.frame();
        // Tile 0 already has a picture, so waiting for a non-null one would succeed at once. The
        // cache key changes with the image and so tells the new one from the old.
        const qint64 before = t.view.listDelegate()->image(40000, 1000).cacheKey();
        t.view.on_video_frame(40000, 1000, &frame);
        QTRY_VERIFY(t.view.listDelegate()->image(40000, 1000).cacheKey() != before);
        const QImage shown = t.view.listDelegate()->image(40000, 1000);
        QVERIFY(qAlpha(shown.pixel(128, 72)) < 255); // else this proves nothing
        const QPoint inTile = tileRect(t.view, 0).topLeft() + QPoint(128, 72);
        QTRY_COMPARE(pixelOf(t.view, inTile).rgb(), shown.pixel(128, 72) | 0xff000000u);
        // A picture still waiting for its delivery when its stream stops does not bring the
        // tile back: a later picture of another tile comes in the same or a later delivery.
        t.view.on_video_frame(40000, 1000, &frame);
        // The stop must come between the picture and its delivery, 16 ms apart: the peeker's own
        // stop cannot be timed into that gap, so its signal is raised here.
        emit t.service.singleUserPeekStopped(40000, 1000);
        // Serves as a marker: once this picture has arrived, the delivery that could have carried
        // the stopped one is over.
        t.view.on_video_frame(40001, 1001, &frame);
        QTRY_VERIFY(!t.view.listDelegate()->image(40001, 1001).isNull());
        // Needs no retry, because the wait for tile 1 has already outlasted the moment at which
        // tile 0 could have come back.
        QVERIFY(t.view.listDelegate()->image(40000, 1000).isNull());
        // Takes the mark off the shared course, so that later tests do not start with "t-2" as the
        // current one.
        current->updateCourseInfo(QJsonObject{{"course_base_info", QJsonObject{{"course_id", ""}, {"host_uid", 0}}}});
    }

    // Each count is an exact multiple of 42. That is what lets selector() expect one page more
    // after a single push: 126 courses make 3 pages and 127 make 4, while 0 becomes 1.
    void selector_data()
    {
        QTest::addColumn<int>("count"); // courses at the service, 42 a page
        QTest::addColumn<int>("current"); // pages turned with the next button
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("first of three") << 126 << 0 << 3 << "1" << false << true;
        QTest::newRow("last of three") << 126 << 2 << 3 << "3" << true << false;
        QTest::newRow("no pages") << 0 << 0 << 0 << "0" << false << false;
    }
    void selector()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(QString, shown);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        setCourses(courses(count));
        SupervisionCourseManager manager;
        SupervisionPageSelector selector(&manager);
        fetch(manager);
        for (int i = 0; i < current; ++i)
            QTest::mouseClick(selector.nextButton(), Qt::LeftButton);
        // The label counts from 1 and currentPage() from 0, so after two clicks the page is 2 and
        // the text says 3. With no pages the label shows 0.
        QCOMPARE(selector.numberLabel()->text(),
                 QStringLiteral("<font color=\"white\">%1</font><font color=\"#999999\">/ %2</font>").arg(shown).arg(total));
        QCOMPARE(selector.previousButton()->isEnabled(), previous);
        QCOMPARE(selector.nextButton()->isEnabled(), next);
        // Only rows with a further page can take this click. It must emit the signal once and move
        // on by exactly one page.
        if (next) {
            QSignalSpy nextPage(&selector, &SupervisionPageSelector::nextPage);
            QTest::mouseClick(selector.nextButton(), Qt::LeftButton);
            QCOMPARE(nextPage.size(), 1);
            QCOMPARE(selector.currentPage(), current + 1);
        }
        // A pushed course raises the count and keeps the page.
        const int page = selector.currentPage();
        // course(count) is the first record not in the list, so the push adds a course and does
        // not repeat one.
        push(true, course(count));
        QCOMPARE(selector.totalPages(), total + 1);
        QCOMPARE(selector.currentPage(), page);
    }

    // ---- window

    void opensOnce()
    {
        setCourses(courses(3));
        SupervisionWindow::showSupervisionWindow();
        SupervisionWindow *first = SupervisionWindow::instance();
        QVERIFY(first);
        SupervisionWindow::showSupervisionWindow();
        QCOMPARE(SupervisionWindow::instance(), first);
        int windows = 0;
        // Looks through the real top-level windows, since a second one that instance() does not
        // know of would escape the comparison above.
        for (QWidget *w : QApplication::topLevelWidgets())
            windows += qobject_cast<SupervisionWindow *>(w) ? 1 : 0;
        QCOMPARE(windows, 1);
        QVERIFY(first->isVisible());
        // The frame follows from the 1920 x 1040 set in initTestCase(), so the two sizes have to
        // be changed together.
        QCOMPARE(first->innerFrame()->size(), QSize(1857, 1014));
        // Loading first, then the page with its selector.
        QTRY_VERIFY_WITH_TIMEOUT(first->pageSelector()->isVisible(), 15000);
        QVERIFY(!first->maskWidget()->isVisible());
        // The empty-state widget may not exist at all, so its pointer is tested before it is asked
        // whether it is visible.
        QVERIFY(!first->emptyWidget() || !first->emptyWidget()->isVisible());
        waitLive(*first->listView(), 3);
    }

    void emptyReply()
    {
        setCourses({});
        SupervisionWindow::showSupervisionWindow();
        SupervisionWindow *window = SupervisionWindow::instance();
        // Checked without waiting: the mask has to be up as soon as the window is shown, before
        // any reply can have come in.
        QVERIFY(window->maskWidget() && window->maskWidget()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->emptyWidget() && window->emptyWidget()->isVisible(), 15000);
        QVERIFY(!window->pageSelector()->isVisible());
        QVERIFY(!window->maskWidget()->isVisible());
        QVERIFY(!window->peekerService()->hasPeeker());
        // A pushed course leaves the empty state.
        push(true, course(1));
        QTRY_VERIFY_WITH_TIMEOUT(window->pageSelector()->isVisible(), 15000);
        QVERIFY(!window->emptyWidget()->isVisible());
    }

    void failedAddress()
    {
        // Makes the address request fail while the list stays available. The text is the service's
        // own and has to reach the message box unchanged.
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/monitor/addr"}, {"fail_code", 5001}, {"fail_msg", "没有监控地址"}});
        SupervisionWindow::showSupervisionWindow();
        // The QPointer turns null when the window is deleted, which the last checks wait for; a
        // plain pointer would be left dangling.
        QPointer<SupervisionWindow> window = SupervisionWindow::instance();
        CustomMsgBox *box = nullptr;
        // The search is repeated on each try and its result kept, so box is set when the wait
        // succeeds.
        QTRY_VERIFY_WITH_TIMEOUT((box = window->findChild<CustomMsgBox *>()) != nullptr, 15000);
        QCOMPARE(box->text(), QStringLiteral("没有监控地址"));
        QVERIFY(!box->cancelButton() || !box->cancelButton()->isVisible());
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        QVERIFY(!SupervisionWindow::instance());
    }

    // The SDK calls the list view and the service back: the peeker goes first.
    void closingStopsThePeekerFirst()
    {
        setCourses(courses(3));
        SupervisionWindow::showSupervisionWindow();
        QPointer<SupervisionWindow> window = SupervisionWindow::instance();
        waitLive(*window->listView(), 3);
        SupervisionPeekerService *service = window->peekerService();
        QVERIFY(service->hasPeeker());
        // Starts as true, so the test also fails if the view's end is never signalled.
        bool peekerAtViewEnd = true;
        // The lambda runs while the view is being destroyed and still asks the service, so the
        // view has to go before the service does. It writes to a local variable, which is valid
        // because the test waits below until the window is gone.
        connect(window->listView(), &QObject::destroyed, this, [&] { peekerAtViewEnd = service->hasPeeker(); });
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(!peekerAtViewEnd);
    }

    // A click on a live tile enters its course through the window's own launcher; the mask
    // covers the wait and goes once the classroom window is open.
    void tileEntersItsCourse()
    {
        setCourses(courses(3));
        SupervisionWindow::showSupervisionWindow();
        SupervisionWindow *window = SupervisionWindow::instance();
        SupervisionListView *view = window->listView();
        waitLive(*view, 3);
        // The mask has to be off before the click, so that its being visible afterwards can only
        // come from entering the course.
        QTRY_VERIFY(!window->maskWidget()->isVisible());
        LogCapture log;
        const QPoint tile = view->visualRect(view->model()->index(1, 0)).center();
        QTest::mouseMove(view->viewport(), tile);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tile);
        // The launch is logged during the click itself, so the log is read without a retry.
        QVERIFY(log.contains(QStringLiteral("TEST_SELECT:res=0")));
        QVERIFY(window->maskWidget()->isVisible());
        // The course's record and room come from the service: its classroom window opens.
        QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow() != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->maskWidget()->isVisible(), 15000);
        // The id is read from the tile in row 1, the one clicked, so the room is compared with
        // what the user chose and not with a fixed text.
        const QString tileCourse = view->model()->index(1, 0).data(SupervisionListModel::CourseIdRole).toString();
        QPointer<ClassroomWindow> room = ClassroomWindow::currentWindow();
        QVERIFY(room->GetCourse());
        QVERIFY(!tileCourse.isEmpty());
        QCOMPARE(room->GetCourse()->getBaseInfo().course_id, tileCourse);
        room->close();
        // Closing may delete the room or just end its being the current one; either will do, and
        // the next test then starts without a classroom.
        QTRY_VERIFY(room.isNull() || !ClassroomWindow::currentWindow());
    }

    // While the user takes part in a class, a tile does not switch.
    void tileRefusedWhileInClass()
    {
        setCourses(courses(3));
        SupervisionWindow::showSupervisionWindow();
        SupervisionWindow *window = SupervisionWindow::instance();
        QTRY_VERIFY_WITH_TIMEOUT(window->pageSelector()->isVisible(), 15000);
        // A class of the user's own, with kUid as its host, so that the open classroom and the
        // local user belong together.
        auto own = QSharedPointer<PCourse>::create();
        own->updateCourseInfo(QJsonObject{
            {"course_base_info", QJsonObject{{"course_id", "own"}, {"host_uid", kUid}, {"course_name", "x"}}}});
        auto *room = new ClassroomWindow(ClassModeLive);
        room->setAttribute(Qt::WA_DeleteOnClose);
        room->SetCourse(own);
        // The user sits in the room as its teacher.
        MultiSdk::UserInfo me;
        me.uid = kUid;
        me.identity = 9;
        me.nick_name = "me";
        // The local user is registered with the shared user manager and not with the window, which
        // is where this part of the state comes from.
        PUserManager::getInstance()->on_local_user_add(me);
        room->show();
        // Confirms that the steps above really put the user in class. Otherwise the refusal below
        // would be tested under the wrong condition.
        QVERIFY(ClassroomLauncher::currentCourseMatchesLocalUser());
        LogCapture log;
        // Calls the slot directly instead of clicking a tile, so the test does not have to wait
        // for pictures.
        window->onCourseSelected(QStringLiteral("t-1"));
        // The whole list is compared, so exactly one toast must appear, with the text looked up by
        // its id.
        QCOMPARE(toasts(window), QStringList{Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PLEASE_LEAVE_CLASS"))});
        QVERIFY(!log.contains(QStringLiteral("TEST_SELECT")));
        QVERIFY(!window->maskWidget()->isVisible());
        QVERIFY(ClassroomWindow::currentWindow() == room); // not closed for another class
        room->close();
        QTRY_VERIFY(!ClassroomWindow::currentWindow());
    }

    void closedWithTheMainWindow()
    {
        setCourses(courses(1));
        auto *main = new MainWindow(nullptr);
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
        SupervisionWindow::showSupervisionWindow();
        QPointer<SupervisionWindow> window = SupervisionWindow::instance();
        QVERIFY(window);
        // close() returns true only if the main window accepts it, so a refusal shows up here and
        // not as a timeout below.
        QVERIFY(main->close());
        // Nothing in this test closes the supervision window itself, so its end has to follow from
        // that of the main window. The check comes before cleanup(), which would close it anyway.
        QTRY_VERIFY(window.isNull());
    }
};

// Provides a main() with a QApplication, which the widgets need. Because the Q_OBJECT class is
// declared in a .cpp file, the moc output has to be included after it.
QTEST_MAIN(TestSupervisionWindow)
#include "tst_supervisionwindow.moc"
