// Pictures of the supervision window against the demo service, for people to look at: live
// tiles with blanks and the page selector, the empty state and the loading mask. Written to the
// folder named by TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/supervision).
#include "paccountsessionprovider.h"
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "puengine.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "servicetrust.h"
#include "supervisionlistdelegate.h"
#include "supervisionlistview.h"
#include "supervisionpagesize.h"
#include "supervisionpageselector.h"
#include "supervisionwindow.h"
#include "temphome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
// Each row follows from its index, so a test can name a tile ahead: courses(40) ends with i = 39,
// host 50039 in room 2039, the pair liveTiles asks the delegate for. Zero gives an empty array.
QJsonArray courses(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(QJsonObject{{"course_id", QStringLiteral("s-%1").arg(i)},
                                {"room_id", 2000 + i},
                                {"course_time", 1766000000},
                                {"host_uid", 50000 + i},
                                {"host_name", QStringLiteral("演示老师%1").arg(i)},
                                {"subject", 1},
                                {"grade", 1},
                                {"org_id", 101},
                                {"dept_id", 11}});
    return list;
}
} // namespace

// The cases share one demo service and one signed-in session. Each case sets the course list
// before it shows the window, and cleanup closes that window so the next case starts with a new
// one.
class TestSupervisionWindowScreens : public QObject
{
    Q_OBJECT
private:
    // Declared before the demo process, so the home exists when that object is built and is
    // destroyed after it.
    TempHome m_home;
    DemoServiceProcess m_demo;
    QString m_dir;

    void setCourses(const QJsonArray &list)
    {
        m_demo.control(QStringLiteral("item"), {{"name", "monitored_courses"}, {"value", list}});
    }
    // A failed check in here marks the test failed but returns only from this helper; the calling
    // case goes on to its next line.
    void save(QWidget *window, const QString &name)
    {
        const QPixmap picture = window->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/supervision"));
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // Set before the trust, network and window code runs, so that whatever reads the variable
        // finds this demo's description.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install();
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        // The sheets become one string in this order. Between rules of equal weight the later one
        // wins, so reordering the files can change the pictures. The newline keeps one file's last
        // line apart from the next file's first, and a resource that does not open is left out
        // without failing the run.
        QByteArray sheets;
        for (const QString &path : {QStringLiteral(":/skin.css"), QStringLiteral(":/style/skin.css"),
                                    QStringLiteral(":/widgetkit.css"), QStringLiteral(":/all.css")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sheets += file.readAll() + '\n';
        }
        qApp->setStyleSheet(QString::fromUtf8(sheets));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        // Without a token there is no session to connect with. A failure in initTestCase makes Qt
        // Test skip all the cases.
        QVERIFY(!info.token.isEmpty());
        PLoginManager::getInstance()->setInfo(info);
        PWebSocketManager::getInstance()->initConnection();
        supervisionSetAvailableSize(QSize(1600, 900)); // 6 × 5 tiles: a picture of a reasonable size
    }
    void cleanupTestCase()
    {
        PWebSocketManager::getInstance()->logout();
        GlobalNetworkManager::instance()->exitThread();
    }
    void cleanup()
    {
        // The two paths loadingMask slows down, sent here without a delay_ms. Qt Test runs cleanup
        // after a failed case too, so this does not depend on how the case ended.
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/monitor/list"}});
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/org/config"}});
        SupervisionWindow::closeSupervisionWindow();
        // The window may go away only after the event loop has run. Waiting for a null instance
        // keeps the next case from picking up the old window.
        QTRY_VERIFY(!SupervisionWindow::instance());
    }

    void liveTiles()
    {
        setCourses(courses(40)); // two pages of 30
        SupervisionWindow::showSupervisionWindow();
        SupervisionWindow *window = SupervisionWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The selector has to be on screen before its button can be clicked, and it shows up only
        // some time after the window does.
        QTRY_VERIFY_WITH_TIMEOUT(window->pageSelector()->isVisible(), 15000);
        QTest::mouseClick(window->pageSelector()->nextButton(), Qt::LeftButton); // 10 live tiles and 20 blanks
        // Row 39 is the last of the ten on page two, so a picture for it shows that the page has
        // turned and that its last live tile is being fed.
        QTRY_VERIFY_WITH_TIMEOUT(window->listView()->listDelegate()->image(50039, 2039).isNull() == false, 15000);
        // A few more pictures, so the tiles show the moving pattern.
        for (int more = 0; more < 3; ++more) {
            // Read again on each round, so every wait needs a picture that differs from the one
            // just seen: three changes after the first picture, each with up to 15 seconds.
            const QImage shown = window->listView()->listDelegate()->image(50039, 2039);
            QTRY_VERIFY_WITH_TIMEOUT(window->listView()->listDelegate()->image(50039, 2039) != shown, 15000);
        }
        save(window, QStringLiteral("window_live_tiles"));
        // Between live tiles and below the last row the page's own background shows, as the
        // list paints it where no tile is.
        SupervisionListView *view = window->listView();
        const QImage shot = window->grab().toImage();
        const QRect first = view->visualRect(view->model()->index(0, 0));
        const QRect second = view->visualRect(view->model()->index(1, 0));
        // QRect::right() is the last pixel inside the tile. With tiles ending at 99 and starting
        // at 110, the sum 209 halves to 104 and the added 1 gives 105, inside the free pixels 100
        // to 109. This relies on rows 0 and 1 lying side by side.
        const QPoint gap((first.right() + second.left()) / 2 + 1, first.center().y());
        const QPoint margin(first.left() - 8, first.center().y()); // the page left of the list
        // The margin's colour is the reference for the later checks. It is compared with a fixed
        // value first, so a wrong colour spread over the whole page cannot pass as a match.
        const QColor page = shot.pixelColor(view->viewport()->mapTo(window, margin));
        QCOMPARE(page, QColor(0x3E, 0x3E, 0x3E));
        QCOMPARE(shot.pixelColor(view->viewport()->mapTo(window, gap)), page);
        const QPoint below(first.center().x(), view->viewport()->height() - 1);
        // The viewport's bottom pixel row may still belong to a tile, depending on the layout;
        // then there is no background to compare and the check is left out.
        if (!view->indexAt(below).isValid())
            QCOMPARE(shot.pixelColor(view->viewport()->mapTo(window, below)), page);
    }

    void emptyState()
    {
        setCourses({});
        SupervisionWindow::showSupervisionWindow();
        SupervisionWindow *window = SupervisionWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The pointer is tested before use on each poll, as the empty page may not exist yet while
        // the list is being fetched.
        QTRY_VERIFY_WITH_TIMEOUT(window->emptyWidget() && window->emptyWidget()->isVisible(), 15000);
        save(window, QStringLiteral("window_empty"));
    }

    void loadingMask()
    {
        setCourses(courses(3));
        // The configuration's department filter would show the empty page before the list.
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/monitor/list"}, {"delay_ms", 5000}});
        // Both delays must be in place before the window is shown, or its first requests could be
        // answered at once and the mask gone before the picture.
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/org/config"}, {"delay_ms", 5000}});
        SupervisionWindow::showSupervisionWindow();
        SupervisionWindow *window = SupervisionWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Checked once, without polling: the mask has to be up as soon as the window is exposed.
        // The 200 ms wait below stays well inside the 5000 ms delay.
        QVERIFY(window->maskWidget() && window->maskWidget()->isVisible());
        QTest::qWait(200); // the loading bars move
        save(window, QStringLiteral("window_loading"));
    }
};

// The test class is declared in this source file, so its moc output has to be included here for
// the slots to be found.
QTEST_MAIN(TestSupervisionWindowScreens)
#include "tst_supervisionwindowscreens.moc"
