// Pictures of the cloud-disk table in a host window on the shared display, in the folder named by
// TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/clouddisk): rows of every type, the hover
// with its more button, the open menu, the failure tip, the empty and failed panels and the
// conversion-failure box.
#include "paccountsessionprovider.h"
#include "demoserviceprocess.h"
#include "fileitem.h"
#include "filesystemtabledelegate.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "filesystemtooltip.h"
#include "filesystemtransstatemsgbox.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "pfilemoremenuwidget.h"
#include "ploginmanager.h"
#include "servicetrust.h"
#include "temphome.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

using namespace KX;

// One service, one host window and one table serve all the tests, which run in the order they are
// declared. The hover and tip tests look up rows in the root folder listed by initTestCase, so
// panels, which moves to another folder, has to stay after them. Pop-ups are closed or hidden at
// the end of a test, or they would appear in later pictures of the screen.
class TestCloudDiskScreens : public QObject
{
    Q_OBJECT
private:
    // Declared before the service, so it is created first and destroyed last.
    TempHome m_home;
    DemoServiceProcess m_demo;
    QString m_dir;
    QScopedPointer<QWidget> m_host;
    // A child of m_host, which deletes it; it must not be used after m_host is reset.
    FileSystemTableView *m_view = nullptr;

    // The spy is connected before the request, so no answer is missed. It counts signals that
    // arrive while it waits, so a listing has to be announced from the event loop, after cdDir has
    // returned. False means that none came within 15 seconds.
    bool list(const QString &path, bool isPublic)
    {
        QSignalSpy listed(m_view->fsModel(), &FileSystemTableModel::pathChanged);
        m_view->cdDir(path, isPublic);
        return listed.wait(15000);
    }

    // The first row with exactly this name, or -1. Look it up again after each listing, since row
    // numbers change.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < m_view->rowCount(); ++row)
            if (m_view->itemAt(row)->name == name)
                return row;
        return -1;
    }

    // A failed check leaves only this function: the test is marked as failed but carries on after
    // the call.
    void save(const QPixmap &picture, const QString &name)
    {
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        const QImage image = picture.toImage();
        // Samples every third pixel in both directions and asks for more than four colours, so a
        // blank or evenly filled picture fails instead of being saved unnoticed.
        QSet<QRgb> shades;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                shades.insert(image.pixel(x, y));
        QVERIFY2(shades.size() > 4, qPrintable(name));
    }

    // The host and every pop-up over it, as the display shows them.
    QPixmap screenAroundHost()
    {
        QCoreApplication::processEvents();
        // Room for pop-ups that reach past the host: 360 pixels to the right and 120 below.
        // Without a window frame, 770 by 640 becomes 1130 by 760.
        const QRect area = m_host->frameGeometry().adjusted(0, 0, 360, 120);
        // Window 0 means the whole screen, so other windows lying over the host are included.
        // QWidget::grab would draw only the host and its children.
        return m_host->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        // There is no default folder; without the variable the set-up fails and no test runs.
        QVERIFY(!m_dir.isEmpty());
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // The description file belongs to the running service, so the service is started before
        // its path is published here.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        GlobalNetworkManager::instance()->startThread();
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        PLoginManager::getInstance()->setInfo(info);

        m_host.reset(new QWidget);
        m_host->setWindowTitle(QStringLiteral("cloud disk"));
        m_host->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
        m_host->setGeometry(40, 40, 770, 640);
        m_view = new FileSystemTableView(m_host.data());
        m_view->setGeometry(20, 20, 730, 600);
        m_host->show();
        // The pictures need a window that is really on the display, so the set-up waits for that
        // before listing.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.data()));
        QVERIFY(list(QStringLiteral("/"), false));
    }
    void cleanupTestCase()
    {
        // The table goes before the network thread ends, so none is left that could still ask for
        // a listing.
        m_host.reset();
        GlobalNetworkManager::instance()->exitThread();
    }

    void rowsOfEveryType() { save(m_host->grab(), QStringLiteral("rows")); }

    void hoverAndMenu()
    {
        const int row = rowOf(QStringLiteral("第一课.pptx"));
        const QPoint at = m_view->visualRect(m_view->fsModel()->index(row, 1)).center();
        QTest::mouseMove(m_view->viewport(), at);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Sent directly as well, so that the view gets a move even if the display delivers none
        // for the simulated one.
        QApplication::sendEvent(m_view->viewport(), &move);
        QTRY_COMPARE(m_view->fsModel()->hoverRow(), row);
        m_view->viewport()->repaint();
        save(m_host->grab(), QStringLiteral("hover"));

        const QPoint more = m_view->fsDelegate()->optionRect(row).center();
        // Only the press is sent, and it is enough to open the menu.
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, more);
        PFileMoreMenuWidget *menu = m_view->fsDelegate()->moreMenu();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The menu is a window of its own and would be missing from a grab of the host.
        save(screenAroundHost(), QStringLiteral("menu"));
        menu->close();
    }

    void failureTip()
    {
        const int row = rowOf(QStringLiteral("失败的课件.pptx"));
        // Scrolled first, because the cell position worked out below is only right for the current
        // scroll position.
        m_view->scrollTo(m_view->fsModel()->index(row, 3), QAbstractItemView::PositionAtCenter);
        m_view->viewport()->repaint();
        // The mouse moving into the cell shows the tip.
        const QPoint at = m_view->visualRect(m_view->fsModel()->index(row, 3)).center();
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
        QVERIFY(m_view->failureTip()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(m_view->failureTip()));
        save(m_view->failureTip()->grab(), QStringLiteral("failure_tip"));
        save(screenAroundHost(), QStringLiteral("failure_tip_over_table"));
        m_view->failureTip()->hide();
    }

    void panels()
    {
        QVERIFY(list(QStringLiteral("/空文件夹/"), false));
        save(m_host->grab(), QStringLiteral("empty_folder"));
        // Makes the service answer listings with status 502. The later call with the path alone
        // puts the normal answer back.
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}, {"http_status", 502}});
        QSignalSpy failed(m_view->fsModel(), &FileSystemTableModel::netError);
        m_view->refresh();
        QVERIFY(failed.wait(15000));
        save(m_host->grab(), QStringLiteral("load_failed"));
        m_demo.control(QStringLiteral("switch"), {{"path", "/netdisk/dir/cd"}});
        // The server-error presenter may have opened a box of its own.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_host.data() && w->isVisible() && w->isWindow() && w != m_view->failureTip())
                w->close();
    }

    void conversionFailureBox()
    {
        // Parented to the host, which deletes it at the latest when cleanupTestCase resets the
        // host.
        auto *box = new FileSystemTransStateMsgBox(QStringLiteral("第三单元复习课件（最终版本）.pptx"), 1005, QString(),
                                                   m_host.data());
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        save(box->grab(), QStringLiteral("conversion_failure_box"));
        box->close();
    }
};

QTEST_MAIN(TestCloudDiskScreens)
#include "tst_clouddiskscreens.moc"
