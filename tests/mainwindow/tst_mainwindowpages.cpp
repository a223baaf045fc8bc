// The main window's navigation bar, content area, about box, settings dialog, user card and
// organisation switch, against the demo service. Every case runs in a fresh home.
#include "aboutdlg.h"
#include "avatarcachename.h"
#include "clickablelabel.h"
#include "contentwidget.h"
#include "customeditbox.h"
#include "customlineedit.h"
#include "custommsgbox.h"
#include "demoserviceprocess.h"
#include "devicedetectcamerawidget.h"
#include "devicedetectmicwidget.h"
#include "devicedetectspeakerwidget.h"
#include "devicedetectview.h"
#include "filesystemwidget.h"
#include "globalconfig.h"
#include "globalfilesystemmodel.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "mainwindow.h"
#include "navmenuwidget.h"
#include "navwidget.h"
#include "nicksettingdialog.h"
#include "paccountsessionprovider.h"
#include "pchangeorgdlg.h"
#include "pchangeorgwidget.h"
#include "pcombobox.h"
#include "pcoursecategorylist.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "pmainwindowtitlebar.h"
#include "ppathmanager.h"
#include "psettingdlg.h"
#include "psettingwidget.h"
#include "psignalmiddleware.h"
#include "psystemsettingwidget.h"
#include "puclickewidget.h"
#include "puiconbutton.h"
#include "puicontexthbutton.h"
#include "reliable.h"
#include "roundimglabel.h"
#include "scripteddevicebackend.h"
#include "serverconfig.h"
#include "servicetrust.h"
#include "temphome.h"
#include "tokenkeeper.h"
#include "toastwidget.h"
#include "usersettingwidget.h"
#include "zoneframedevices.h"
#include "zoneframewrapper.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace KX;

namespace {
// Expected texts are looked up in the same locale table the windows use, so the cases hold for
// whatever wording the table loaded in initTestCase() contains.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// findChildren() goes down through all descendants, so a toast on a page inside the window counts
// as well. The user card has no parent, so its toasts are not among the window's and must be asked
// for on the card itself.
QStringList toasts(QWidget *widget)
{
    QStringList texts;
    for (ToastWidget *toast : widget->findChildren<ToastWidget *>())
        texts << toast->text();
    return texts;
}

// The box of the given text among the message boxes on the widget.
CustomMsgBox *boxWithText(QWidget *widget, const QString &text)
{
    // The visibility test matters because a closed box can remain a child until its deferred
    // deletion runs; without it an answered box could be returned again.
    for (CustomMsgBox *box : widget->findChildren<CustomMsgBox *>())
        if (box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

// Reads the button's state rather than its looks; the cases use it to tell the page's own button
// from one that is marked only while its menu is open.
bool isChecked(PUIconTextHButton *button) { return button->state() == 2; }

// A click on a widget the user sees; false when it is not on show.
bool click(QWidget *widget)
{
    // Refusing a hidden or null widget turns a click the user could not make into a failed QVERIFY
    // at the caller, instead of an event that is sent anyway.
    if (!widget || !widget->isVisible())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    return true;
}

// Makes a small one-coloured square in memory, so that a case has a picture that really decodes
// without needing an image file. QBuffer writes straight into bytes, which is why bytes can be
// returned as it is.
QByteArray pngBytes(int size = 8)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(QStringLiteral("#FF6A00")));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Replaces whatever the file held. The count from write() is compared so that a short write is a
// failure too, and the local QFile closes on return, so the caller can read the file at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Settings writes show in the file's time: it is set far back before the step that must not write.
void ageSettingsFile()
{
    // Changes still held in memory must reach the file before its time is set. Flushed later, they
    // would move the time and look like a write by the step under test.
    GlobalConfig::GetInstance().Sync();
    QFile file(GlobalConfig::GetInstance().FilePath());
    // setFileTime() needs an open file, and ReadWrite opens it without cutting its content.
    // QVERIFY returns from the function it stands in, so it fits only a void helper; on failure it
    // leaves this helper, not the calling case.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
}
bool settingsFileUntouched()
{
    GlobalConfig::GetInstance().Sync();
    // A write after ageSettingsFile() moves the time to the present, so the year alone tells the
    // two apart, whatever precision the file system keeps for times. Sync() comes first so that a
    // pending change shows here.
    return QFileInfo(GlobalConfig::GetInstance().FilePath()).lastModified().date().year() == 2001;
}

// The page with the scaled window not fitting the screen.
class CrampedSystemSettingWidget : public PSystemSettingWidget
{
protected:
    // Forces the refusal whatever screen the test runs on, so the case does not depend on the
    // machine's resolution.
    bool isScalingSupported() const override { return false; }
};
} // namespace

// One demo service serves all the cases, while home, settings and counters are made new by init()
// for each case and each data row. The service's log keeps growing over the run, so request counts
// are taken relative to the lengths noted in init().
class TestMainWindowPages : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;
    // Empty between cases: cleanup() drops the home once the windows are gone, and init() makes
    // the next one.
    QScopedPointer<TempHome> m_home;
    // Log length per path at the start of the case. A path that is not noted reads as 0 here and
    // would be counted from the start of the service, so each newly counted path has to be added
    // to the list in init().
    QHash<QString, int> m_logStart;

    QString avatarUrl() const { return m_demo.filesUrl() + QStringLiteral("photos/avatar_demo.png"); }

    // Gives a signed-in user with fixed local data. Nickname and organisation are set here and not
    // asked from the service, so a rename in an earlier case does not change what the next window
    // starts with. org_list stays empty; cases that need it fill it.
    PLoginManager::LoginInfo demoInfo(const QString &orgName = QStringLiteral("示范学校"))
    {
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = m_demo.account().value(QStringLiteral("phone")).toString();
        info.token = m_demo.signIn();
        info.nick_name = QStringLiteral("演示老师");
        // An empty name stands for a user without an organisation and goes with id -1; each other
        // name gets 101, whether or not that id is in the list a case adds.
        info.org_id = orgName.isEmpty() ? -1 : 101;
        info.org_name = orgName;
        return info;
    }

    // The login data must be in place before the constructor runs, since the window starts its
    // work from it. The window deletes itself when closed; one left open is deleted by the case or
    // by cleanup(), so the returned pointer is not owned by the caller alone.
    MainWindow *openWindow(const PLoginManager::LoginInfo &info)
    {
        PLoginManager::getInstance()->setInfo(info);
        // Counts the keep-alive each constructor sends, which laterRequestArrives() has to add to
        // those it triggers itself.
        ++m_windowsOpened;
        auto *window = new MainWindow(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return window;
    }
    MainWindow *openWindow() { return openWindow(demoInfo()); }

    // The window's token keeper sends a keep-alive now; true once the service has it, so that
    // whatever the window sent before has arrived too. Each window's constructor sends one.
    bool laterRequestArrives(MainWindow *window)
    {
        // QTimer::timeout is a private signal and cannot be emitted from outside, so it is invoked
        // by name. The direct connection runs the connected slots before the call returns.
        if (!QMetaObject::invokeMethod(window->tokenKeeper()->timer(), "timeout", Qt::DirectConnection))
            return false;
        // With one window the first call waits for 1 + 1 = 2 keep-alives; after a second window
        // was opened, even with the first deleted, it waits for 2 + 1 = 3. Waiting for just one
        // more than the present count could be satisfied by a constructor's request that was still
        // travelling.
        const int expected = m_windowsOpened + ++m_keptAlive;
        return QTest::qWaitFor([&] { return requestCount(QStringLiteral("/user/auth/keepalive")) >= expected; }, 15000);
    }
    int m_windowsOpened = 0;
    int m_keptAlive = 0;

    // Requests of a path since init().
    int requestCount(const QString &path) { return recentRequests(path).size(); }
    // requestCount() takes in every method; this one leaves out anything but GET, so that a fetch
    // of the picture is counted and a request that only asks about it is not.
    int getCount(const QString &path)
    {
        int gets = 0;
        for (const QJsonValue &entry : recentRequests(path))
            gets += entry.toObject().value(QStringLiteral("method")).toString() == QLatin1String("GET");
        return gets;
    }
    // Reads the log anew on each call, so it can be polled by the QTRY macros. With 5 entries
    // noted at init() and 7 now, it returns those at index 5 and 6.
    QJsonArray recentRequests(const QString &path)
    {
        const QJsonArray all = m_demo.logEntries(path);
        QJsonArray recent;
        for (int i = m_logStart.value(path); i < all.size(); ++i)
            recent << all.at(i);
        return recent;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // The description is that of the started process, so this follows start(). It comes before
        // the trust is installed and the network thread runs, so that no request is made without
        // it.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        // Loaded before the first window is built, as windows and ids() both take their texts from
        // this table.
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        // The thread is shared by all cases and runs until cleanupTestCase(), so requests of one
        // window may still be under way when the next case begins.
        GlobalNetworkManager::instance()->startThread();
    }
    void cleanupTestCase() { GlobalNetworkManager::instance()->exitThread(); }
    void init()
    {
        // reset(new ...) creates the new object before it deletes the old one. As cleanup() has
        // already emptied the pointer, two homes do not exist at once. The home comes first
        // because the paths and settings set below belong in it.
        m_home.reset(new TempHome);
        // The same number as the uid in demoInfo(), so the cache paths a case works out are those
        // the window uses.
        PPathManager::getInstance()->setUserId(QStringLiteral("10001"));
        // The configuration is a singleton that outlives the home, so values left by the previous
        // case are put back by hand. Device flag 0 makes the marker on the device entry show, and
        // the empty avatar key lets a case see that the window stores one.
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(0);
        GlobalConfig::GetInstance().SetAutoOpenGLEnabled(false);
        GlobalConfig::GetInstance().SetHighDpiScalingEnabled(false);
        GlobalConfig::GetInstance().SetLocalRecordResolution(0);
        GlobalConfig::GetInstance().SetLocalRecordFormat(0);
        GlobalConfig::GetInstance().SetAvatar(QString());
        m_logStart.clear();
        m_windowsOpened = 0;
        m_keptAlive = 0;
        // The paths whose requests are counted. This runs before every data row too: the first row
        // of avatarUpload leaves an upload in the log, and the rows after it still find 0 because
        // their count starts behind it.
        for (const char *path : {"/photos/avatar_demo.png", "/netdisk/dir/cd", "/user/photo/upload", "/user/update",
                                 "/user/org/update", "/user/auth/keepalive"})
            m_logStart.insert(QLatin1String(path), m_demo.logEntries(QLatin1String(path)).size());
    }
    void cleanup()
    {
        // Main windows are put first so that they take their dialogs with them. Deleting one can
        // destroy widgets further down the list, and a main window is listed twice, so QPointer is
        // needed: it turns null instead of leaving a dangling pointer.
        QList<QPointer<QWidget>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow *>(widget))
                windows << widget;
        for (QWidget *widget : QApplication::topLevelWidgets())
            windows << widget;
        // A dialog is a top-level widget but can still have a parent, which deletes it; only
        // parentless widgets are deleted here.
        for (const QPointer<QWidget> &widget : windows)
            if (widget && !widget->parentWidget())
                delete widget.data();
        // Objects handed to deleteLater() wait for an event loop that is not running at this
        // point. They are removed now, so that none of them is alive when the home below
        // disappears.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The file model is a singleton as well, and the search case leaves the filter "drill" in
        // it, which would hide files from later cases.
        GlobalFileSystemModel::instance()->setFilter(QString());
        m_home.reset();
    }

    // ---- navigation bar

    void versionText_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("text");
        QTest::newRow("RD") << QByteArray("ENV=rd\n") << QStringLiteral("RD 2.3.2.2");
        QTest::newRow("PD") << QByteArray("ENV=pd\n") << QString();
    }
    void versionText()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, text);
        // ServerConfig is given the path of a file in the fresh home, so the environment under
        // test comes from the row and not from the machine. Only the RD row expects a version
        // text; the PD row expects an empty one.
        const QString path = m_home->path() + QStringLiteral("/server.config");
        QVERIFY(writeFile(path, config));
        QCOMPARE(NavWidget::versionText(ServerConfig(path)), text);
    }

    // The first start fetches the picture once and keeps its key; the next one shows it from the
    // cache without asking.
    void avatarFromTheServiceThenFromTheCache()
    {
        PLoginManager::LoginInfo info = demoInfo();
        info.photo_url = avatarUrl();
        // The cached file bears the last part of the picture's URL as its name. Its absence is
        // checked first, as a leftover file would make the download needless.
        const QString cached = PPathManager::getInstance()->joinCachePath(QStringLiteral("avatar_demo.png"));
        QVERIFY(!QFile::exists(cached));
        QPointer<MainWindow> first = openWindow(info);
        NavWidget *nav = first->navWidget();
        QVERIFY(nav->avatarPath().isEmpty()); // nothing shown until the download ends
        QTRY_COMPARE_WITH_TIMEOUT(nav->avatarPath(), cached, 15000);
        QVERIFY(QFile::exists(cached));
        QVERIFY(!nav->avatar()->cacheKey().isEmpty());
        // The stored key is the file name without its first 7 characters and its extension: in
        // avatar_demo.png the dot is at index 11, so the 11 - 7 = 4 characters from index 7 give
        // "demo".
        QCOMPARE(GlobalConfig::GetInstance().GetAvatar(), QStringLiteral("demo"));
        QCOMPARE(getCount(QStringLiteral("/photos/avatar_demo.png")), 1);
        // Taken over all methods, unlike the GET count above, so that the second start is held to
        // sending no request for the picture of any kind.
        const int asked = requestCount(QStringLiteral("/photos/avatar_demo.png"));
        delete first.data();

        // With the stored key emptied, finding "demo" again below shows that the second window
        // stored it itself from the cached file and did not just inherit it from the first.
        GlobalConfig::GetInstance().SetAvatar(QString());
        MainWindow *second = openWindow(info);
        // Compared without waiting: the cached picture has to be in place by the time the window
        // is returned, before any reply could be handled.
        QCOMPARE(second->navWidget()->avatarPath(), cached);
        QCOMPARE(GlobalConfig::GetInstance().GetAvatar(), QStringLiteral("demo"));
        // The card opened from it shows the cached file too, without a download.
        QVERIFY(click(second->navWidget()->avatar()));
        QCOMPARE(second->navWidget()->userSetting()->shownAvatar(), cached);
        QVERIFY(second->navWidget()->userSetting()->avatarDownloadId().url.isEmpty());
        // That a request was not sent can only be told once a later one has arrived; without this
        // the count below could be read too early and hold by luck.
        QVERIFY(laterRequestArrives(second));
        QCOMPARE(requestCount(QStringLiteral("/photos/avatar_demo.png")), asked);
    }

    void avatarDownloadFails()
    {
        PLoginManager::LoginInfo info = demoInfo();
        info.photo_url = m_demo.filesUrl() + QStringLiteral("photos/none.png");
        MainWindow *window = openWindow(info);
        // The whole list is compared, so a second toast for the same failure would not pass. The
        // wait is for the failed reply to come back.
        QTRY_COMPARE_WITH_TIMEOUT(toasts(window), QStringList{ids("IDS_AVATAR_DOWNLOAD_FAILED")}, 15000);
        QVERIFY(window->navWidget()->avatarPath().isEmpty());
        // No picture of the user's own: the default one, not an empty circle.
        QTRY_VERIFY(!window->navWidget()->avatar()->pixmap(Qt::ReturnByValue).isNull());
    }

    void avatarOpensAndHidesTheCard()
    {
        MainWindow *window = openWindow();
        NavWidget *nav = window->navWidget();
        // The card is built by the first click on the avatar and kept from then on; the second
        // click only hides it, and the same object is found again at the end.
        QVERIFY(!nav->userSetting());
        QVERIFY(click(nav->avatar()));
        UserSettingWidget *card = nav->userSetting();
        QVERIFY(card && card->isVisible());
        // Being a window of its own, the card is placed in screen coordinates and is not found
        // among the main window's children.
        QVERIFY(!card->parentWidget());
        // The card stands 16 px to the right of the avatar and 41 px below the bar's top. Mapping
        // to global coordinates keeps the expectation independent of where the main window was
        // placed.
        const QPoint expected = nav->mapToGlobal(QPoint(nav->avatar()->x() + nav->avatar()->width() + 16, 41));
        QCOMPARE(card->pos(), expected);
        QVERIFY(click(nav->avatar()));
        QVERIFY(!card->isVisible());
        QCOMPARE(nav->userSetting(), card);
    }

    // The last button opens a menu and has no page. Its mark therefore comes and goes with the
    // menu, while the mark of the current page's button stays.
    void menuOfTheLastButton()
    {
        MainWindow *window = openWindow();
        // The menu's place is worked out in screen coordinates, which are settled only once the
        // window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        NavWidget *nav = window->navWidget();
        QTest::mouseClick(nav->button(2), Qt::LeftButton);
        QCOMPARE(window->contentWidget()->currentPage(), 2);
        PUIconTextHButton *last = nav->button(4);
        QTest::mouseClick(last, Qt::LeftButton);
        NavMenuWidget *menu = nav->menu();
        QVERIFY(menu->isVisible());
        // The menu starts 10 px right of the button's right edge and 79 px above its top.
        // last->pos() is relative to the button's parent, so mapping it through nav holds while
        // the button sits directly on the bar.
        QCOMPARE(menu->pos(), nav->mapToGlobal(last->pos()) + QPoint(last->width() + 10, -79));
        QCOMPARE(window->contentWidget()->currentPage(), 2);
        QVERIFY(isChecked(nav->button(2)));
        QVERIFY(isChecked(last));
        QVERIFY(!isChecked(nav->button(0)));
        menu->close();
        QVERIFY(!isChecked(last));
        QVERIFY(isChecked(nav->button(2)));
    }

    void badges()
    {
        MainWindow *window = openWindow();
        NavWidget *nav = window->navWidget();
        // The my-class page's count (button 1) comes from its page script: tst_myclasspage.
        // The course list page asks for the upcoming list; its total is the badge of button 0.
        QTRY_VERIFY_WITH_TIMEOUT(PCourseManager::getInstance()->getFutureCourseList(), 15000);
        // The list object can exist before it is filled, so the badge is polled as well after the
        // wait for the list.
        QTRY_COMPARE_WITH_TIMEOUT(nav->button(0)->badgeCount(),
                                  PCourseManager::getInstance()->getFutureCourseList()->getTotalCount(), 15000);
        // The comparison above would also hold with 0 on both sides; the number of upcoming
        // courses in the demo data rules that out.
        QCOMPARE(nav->button(0)->badgeCount(), 4);
    }

    // Each device that passed adds one bit, and 7 = 1 + 2 + 4 is all three. 3 = 1 + 2 and 5 = 1 +
    // 4 each lack one, so the dot has to show for both; testing for a non-zero flag would not be
    // enough.
    void deviceDot()
    {
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(3);
        MainWindow *window = openWindow();
        NavWidget *nav = window->navWidget();
        QVERIFY(nav->button(3)->showDot());
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(7);
        // The flag is changed by the test and not by a check, so the page's signal is sent by
        // hand. This covers the connection from the page to the bar; further down the bar's slot
        // is called directly.
        emit window->contentWidget()->deviceDetectPage()->deviceDetectedFlagChanged();
        QVERIFY(!nav->button(3)->showDot());
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(5);
        nav->onDeviceDetectedFlagChanged();
        QVERIFY(nav->button(3)->showDot());
    }

    // ---- content area

    void navToTheCurrentIdOrFourChangesNothing()
    {
        MainWindow *window = openWindow();
        ContentWidget *content = window->contentWidget();
        PMainWindowTitleBar *bar = content->titleBar();
        QCOMPARE(bar->title(), ids("IDS_APP_NAME"));
        // The product name is longer than four characters and is shown whole.
        auto *title = bar->findChild<QLabel *>(QStringLiteral("PMainWindowTitleBarTitle"));
        QVERIFY(title);
        // Polled because the label gets its final width only when the layout has run.
        QTRY_VERIFY(title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
        content->navTo(2);
        QCOMPARE(bar->title(), ids("IDS_MY_CLOUD_DISK"));
        QVERIFY(bar->searchBox()->isVisibleTo(bar));
        // A title no page has. If navTo() set the title again for the same page, the marker would
        // be overwritten, which comparing with the page's usual title could not show.
        bar->setTitle(QStringLiteral("marker"));
        // 2 is the page already shown, 4 the button that only opens a menu, and 9 and -1 lie
        // outside the buttons. Each must leave page, title and search box as they are.
        for (int id : {2, 4, 9, -1}) {
            content->navTo(id);
            QCOMPARE(content->currentPage(), 2);
            QCOMPARE(content->stack()->currentWidget(), content->fileSystemPage());
            QCOMPARE(bar->title(), QStringLiteral("marker"));
            QVERIFY(bar->searchBox()->isVisibleTo(bar));
        }
    }

    // Entering the device check page refreshes its checks and leaving it stops them; once all
    // three devices passed, the marker on its entry goes.
    void deviceChecksFollowThePage()
    {
        // The wrapper is a singleton that is initialised once per process, so an earlier
        // initialisation is accepted.
        QVERIFY(ZoneFrameWrapper::instance()->isInited()
                || ZoneFrameWrapper::instance()->Init(m_home->path() + QStringLiteral("/room")));
        // Shared ownership lets the test keep changing the devices and asking about the camera
        // after the backend has been handed over.
        auto devices = std::make_shared<zedur::ScriptedDeviceBackend>();
        // Installed before the window is built, so that its device page works with the scripted
        // devices from the start and not with the machine's.
        QVERIFY(zedur::set_device_backend(ZoneFrameWrapper::instance()->GetZoneFrame(), devices));
        MainWindow *window = openWindow();
        ContentWidget *content = window->contentWidget();
        DeviceDetectView *device = content->deviceDetectPage();
        PMainWindowTitleBar *bar = content->titleBar();
        NavWidget *nav = window->navWidget();
        QVERIFY(nav->button(3)->showDot());
        // The devices appear only after the window was built. The empty microphone list further
        // down thus shows that neither building the page nor going to another one refreshed it,
        // and the step from 0 to 1 entry comes from entering the page.
        devices->setDevices(zedur::DeviceKind::Mic, {QStringLiteral("M")});
        devices->setDevices(zedur::DeviceKind::Speaker, {QStringLiteral("S")});
        devices->setDevices(zedur::DeviceKind::Camera, {QStringLiteral("C")});
        content->navTo(2); // a stop with no check running
        QCOMPARE(device->micWidget()->deviceCombo()->count(), 0); // not refreshed yet
        content->navTo(3);
        QCOMPARE(device->micWidget()->deviceCombo()->count(), 1);
        QCOMPARE(content->stack()->currentWidget(), device);
        QCOMPARE(bar->title(), ids("IDS_DEVICE_DETECT"));
        QVERIFY(!bar->refreshButton()->isVisibleTo(bar));
        QVERIFY(!bar->splitter()->isVisibleTo(bar));
        QVERIFY(!bar->searchBox()->isVisibleTo(bar));

        // Microphone and speaker need the user's confirmation after the check, so each takes two
        // clicks. With these two passed and the camera missing, the dot must still be there.
        device->micWidget()->detectButton()->click();
        device->micWidget()->okButton()->click();
        device->speakerWidget()->detectButton()->click();
        device->speakerWidget()->okButton()->click();
        QVERIFY(nav->button(3)->showDot());
        // No confirmation follows for the camera: starting the check with a working device is
        // enough to complete the flag to 7.
        device->cameraWidget()->detectButton()->click();
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 7);
        QVERIFY(!nav->button(3)->showDot());
        QVERIFY(devices->cameraOpen());

        content->navTo(0);
        // Asked of the backend as well as of the widget, because a widget that merely showed
        // itself as stopped could leave the camera open.
        QVERIFY(!devices->cameraOpen());
        QVERIFY(!device->cameraWidget()->isDetecting());
        QVERIFY(bar->refreshButton()->isVisibleTo(bar));
        QVERIFY(bar->splitter()->isVisibleTo(bar));
        QCOMPARE(bar->title(), ids("IDS_APP_NAME"));
        // The window goes before the backend is taken away, so that its device page is not left
        // working with removed devices. Leaving this to cleanup() would reverse the order.
        delete window;
        QVERIFY(zedur::set_device_backend(ZoneFrameWrapper::instance()->GetZoneFrame(), nullptr));
    }

    void refreshIsLockedAndReachesThePage()
    {
        MainWindow *window = openWindow();
        ContentWidget *content = window->contentWidget();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        content->navTo(2);
        // Showing the page lists the folder: that listing reaches the service's log first, or on a
        // slow machine it would be taken for the refresh's.
        QTRY_VERIFY_WITH_TIMEOUT(requestCount(QStringLiteral("/netdisk/dir/cd")) >= 1, 15000);
        const int before = requestCount(QStringLiteral("/netdisk/dir/cd"));
        PUIconButton *refresh = content->titleBar()->refreshButton();
        // The button is disabled within the click itself, before any reply, so no second click can
        // slip in between.
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(!refresh->isEnabled());
        QTimer *lock = content->refreshLockTimer();
        QVERIFY(lock->isActive());
        // The real lock time is checked first, because start() with a new value replaces the
        // interval.
        QCOMPARE(lock->interval(), 300);
        // Held by the test while the first listing travels, however slow the machine.
        lock->start(600000);
        QTRY_VERIFY_WITH_TIMEOUT(requestCount(QStringLiteral("/netdisk/dir/cd")) > before, 15000);
        // A click during the lock does not arrive.
        const int afterFirst = requestCount(QStringLiteral("/netdisk/dir/cd"));
        // Qt does not deliver mouse presses to a disabled button, so this click must leave no
        // request, neither now nor kept back until the lock ends.
        QTest::mouseClick(refresh, Qt::LeftButton);
        // Changing the interval of a running timer starts it again with the new value, so the long
        // lock ends almost at once and through its normal path.
        lock->setInterval(1);
        QTRY_VERIFY(refresh->isEnabled());
        // The next click after the lock is the only one that arrives.
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(requestCount(QStringLiteral("/netdisk/dir/cd")) > afterFirst, 15000);
        // With 1 listing from showing the page and 2 after the first click, the count must end at
        // 3; a click remembered during the lock would make it 4.
        QCOMPARE(requestCount(QStringLiteral("/netdisk/dir/cd")), afterFirst + 1);
    }

    void searchTextReachesOnlyTheCloudDisk()
    {
        MainWindow *window = openWindow();
        ContentWidget *content = window->contentWidget();
        CustomEditBox *search = content->titleBar()->searchBox();
        QCOMPARE(search->lineEdit()->placeholderText(), ids("IDS_SEARCH_FILE_NAME"));
        // What is typed is told once the typing pauses (the box's delay, fired here).
        QTimer *pause = search->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        // The timer has no name to look for, so the search is limited to the box's direct
        // children; timers deeper inside, such as in the line edit, are left out.
        QVERIFY(pause);
        // Clears the field first, as keyClicks() adds to what is there: the second text would
        // otherwise become "drillother".
        const auto type = [search](const QString &text) {
            search->lineEdit()->clear();
            QTest::keyClicks(search->lineEdit(), text);
        };
        // Only the cloud disk page shows the box.
        QVERIFY(!search->isVisible());
        content->navTo(2);
        QVERIFY(search->isVisible());
        type(QStringLiteral("drill"));
        QVERIFY(pause->isActive());
        // Typing alone must not filter: the filter stays empty while the pause runs and changes
        // only when the timer fires.
        QCOMPARE(GlobalFileSystemModel::instance()->filterText(), QString());
        QMetaObject::invokeMethod(pause, "timeout");
        QCOMPARE(GlobalFileSystemModel::instance()->filterText(), QStringLiteral("drill"));
        // Typed on the cloud disk, told after the user went on to the next page: not a filter there.
        type(QStringLiteral("other"));
        content->navTo(3);
        QVERIFY(!search->isVisible());
        QVERIFY(pause->isActive());
        // The pause outlives the page change, so the text does get told. The filter still being
        // "drill" shows that the content area checks the current page when the text arrives, not
        // when it was typed.
        QMetaObject::invokeMethod(pause, "timeout");
        QCOMPARE(GlobalFileSystemModel::instance()->filterText(), QStringLiteral("drill"));
    }

    // ---- about box

    void logoGame()
    {
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        auto *about = new AboutDlg(&parent);
        about->show();
        ClickableLabel *logo = about->logo();
        QCOMPARE(logo->pos(), QPoint(99, 72));
        QCOMPARE(AboutDlg::touchesLeft, 3);
        // The animations are children of the logo, so the number of children of this type tells
        // how many are running or not yet deleted.
        const auto running = [logo] { return logo->findChildren<QPropertyAnimation *>(); };
        // Jumps each animation to its end instead of waiting for it. The finished animation
        // deletes itself through a deferred event, which has to be delivered by hand as no event
        // loop is running.
        const auto finish = [&running] {
            for (QPropertyAnimation *animation : running())
                animation->setCurrentTime(animation->duration());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        for (int touch = 1; touch <= 2; ++touch) {
            QVERIFY(click(logo));
            QCOMPARE(running().size(), 1);
            QPropertyAnimation *shake = running().first();
            // The shake goes 20 px to each side of the resting x: 99 - 20 = 79 at a quarter of the
            // time, 99 + 20 = 119 at three quarters, and back to 99 at the end.
            QCOMPARE(shake->keyValueAt(0.25).toPoint(), QPoint(79, 72));
            QCOMPARE(shake->keyValueAt(0.75).toPoint(), QPoint(119, 72));
            QCOMPARE(shake->endValue().toPoint(), QPoint(99, 72));
            QCOMPARE(shake->duration(), 500);
            // The first touch is silent and the second one warns; the exact list also shows that
            // the first left no toast behind.
            QCOMPARE(toasts(about), touch == 2 ? QStringList{ids("IDS_DONT_TOUCH_ME")} : QStringList());
            finish();
            QVERIFY(running().isEmpty()); // deletes itself
            QCOMPARE(logo->pos(), QPoint(99, 72));
        }
        QVERIFY(click(logo));
        QCOMPARE(running().size(), 1);
        QCOMPARE(running().first()->easingCurve().type(), QEasingCurve::InBack);
        // Only contains() here, since the warning of the second touch may still be on the dialog.
        QVERIFY(toasts(about).contains(ids("IDS_I_FLY_THE_COOP")));
        finish();
        // The logo ends 10 px below the dialog's lower edge, at y = 410 for the height of 400, and
        // so out of sight.
        QCOMPARE(logo->pos(), QPoint(99, about->height() + 10));
        const int toastCount = toasts(about).size();
        // The logo still counts as visible to Qt though it lies outside the dialog, so the click
        // is delivered. With no touches left it must start nothing and say nothing.
        QVERIFY(click(logo));
        QVERIFY(running().isEmpty());
        QCOMPARE(toasts(about).size(), toastCount);

        // touchesLeft is static and shared by all about boxes; showing the dialog sets both the
        // count and the logo's place back.
        about->hide();
        about->show();
        QCOMPARE(logo->pos(), QPoint(99, 72));
        QCOMPARE(AboutDlg::touchesLeft, 3);
        QCOMPARE(about->size(), QSize(282, 400));
        QStringList texts;
        // The name prefix keeps out labels that are not the dialog's own texts. The expected list
        // follows the order of the children, so creating the labels in another order would fail
        // here.
        for (QLabel *label : about->findChildren<QLabel *>())
            if (label != logo && label->objectName().startsWith(QLatin1String("AboutDlg")))
                texts << label->text().replace(QLatin1Char('\n'), QLatin1Char(' ')); // the notice goes onto lines at its spaces
        QCOMPARE(texts, (QStringList{ids("IDS_APP_NAME"), ids("IDS_VERSION_NUM"), QStringLiteral("2.3.2"),
                                     ids("IDS_COPYRIGHT")}));
    }

    // ---- organisation switch

    void orgChoice_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("reported");
        QTest::newRow("one organisation") << QStringList{QStringLiteral("一中")} << QStringLiteral("一中") << 11;
        QTest::newRow("current is the second") << QStringList{QStringLiteral("一中"), QStringLiteral("二中")}
                                               << QStringLiteral("二中") << 12;
        QTest::newRow("current matches nothing") << QStringList{QStringLiteral("一中"), QStringLiteral("二中")}
                                                 << QStringLiteral("三中") << 11;
    }
    void orgChoice()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, current);
        QFETCH(int, reported);
        // demoInfo() gives the id 101 for each current name, while the listed organisations get 11
        // and 12. No id matches, so the preselection can only come from the name; when that
        // matches nothing either, the first entry, 11, stays chosen.
        PLoginManager::LoginInfo info = demoInfo(current);
        for (int i = 0; i < names.size(); ++i)
            info.org_list << PLoginManager::OrgInfo{11 + i, names.at(i)};
        // Set before the widget is built, which fills its box from this list.
        PLoginManager::getInstance()->setInfo(info);
        PChangeOrgWidget widget;
        QCOMPARE(widget.orgBox()->count(), names.size());
        QCOMPARE(widget.orgBox()->objectName(), QStringLiteral("PComboBox"));
        QSignalSpy ok(&widget, &PChangeOrgWidget::sigOK);
        // The widget is not shown in this case, so QTest is used directly; click() would refuse
        // it.
        QTest::mouseClick(widget.okButton(), Qt::LeftButton);
        QCOMPARE(ok.size(), 1);
        QCOMPARE(ok.first().first().toInt(), reported);
    }

    void orgCancelSendsNothing()
    {
        PLoginManager::LoginInfo info = demoInfo();
        info.org_list << PLoginManager::OrgInfo{101, QStringLiteral("示范学校")};
        PLoginManager::getInstance()->setInfo(info);
        QWidget parent;
        parent.resize(900, 700);
        parent.show();
        // The dialog deletes itself after closing, which the QPointer shows by turning null. The
        // spy keeps its own record, so it can still be asked afterwards.
        QPointer<PChangeOrgDlg> dialog = new PChangeOrgDlg(&parent);
        QSignalSpy ok(dialog.data(), &PChangeOrgDlg::sigOK);
        dialog->show();
        // Centred over the parent and then raised by 40 px.
        QCOMPARE(dialog->pos(),
                 parent.mapToGlobal(QPoint((900 - dialog->width()) / 2, (700 - dialog->height()) / 2 - 40)));
        QTest::mouseClick(dialog->widget()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(ok.size(), 0);
    }

    // ---- settings

    void storedChoicesAreShownWithoutAWrite()
    {
        GlobalConfig::GetInstance().SetLocalRecordResolution(1);
        GlobalConfig::GetInstance().SetLocalRecordFormat(5);
        // Comes after the two choices are stored and before the page is built, so only a write
        // caused by building the page would change the time. Filling a combo box can report a
        // changed index, and that must not be stored as the user's choice.
        ageSettingsFile();
        PSystemSettingWidget page;
        QCOMPARE(page.resolutionBox()->currentText(), ids("IDS_SD"));
        QCOMPARE(page.formatBox()->currentText(), QStringLiteral("MP4"));
        QVERIFY(settingsFileUntouched());
        QCOMPARE(GlobalConfig::GetInstance().GetLocalRecordFormat(), 5);
        // A choice is written at once.
        page.resolutionBox()->setCurrentIndex(0);
        QCOMPARE(GlobalConfig::GetInstance().GetLocalRecordResolution(), 0);
    }

    void compatibilityMode_data()
    {
        QTest::addColumn<bool>("confirmQuestion");
        QTest::addColumn<bool>("confirmTip");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both confirmed") << true << true << true;
        QTest::newRow("tip closed") << true << false << false;
        // The tip is not reached when the question is cancelled, so its column has no effect in
        // this row.
        QTest::newRow("question cancelled") << false << false << false;
    }
    void compatibilityMode()
    {
        QFETCH(bool, confirmQuestion);
        QFETCH(bool, confirmTip);
        QFETCH(bool, enabled);
        QWidget top;
        top.resize(900, 700);
        auto *page = new PSystemSettingWidget(&top);
        top.show();
        ageSettingsFile();
        QVERIFY(page->isOptionSelected(page->glOffOption()));
        QVERIFY(click(page->glOnOption()));
        // Looked up right after the click, without waiting: the box is open when the click returns
        // and does not block in its own loop. It sits on the top window, not on the page, hence
        // the search from there.
        CustomMsgBox *question = boxWithText(&top, ids("IDS_OPEN_COMPATIBLE_MODE_DETAIL"));
        QVERIFY(question);
        QVERIFY(question->cancelButton());
        if (!confirmQuestion) {
            QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(question->okButton(), Qt::LeftButton);
            // The second box is opened by confirming the first. Closing it without the button
            // counts as a refusal, so the setting depends on both answers.
            CustomMsgBox *tip = boxWithText(&top, ids("IDS_RESTART_TO_OPEN_COMPATIBLE_MODE"));
            QVERIFY(tip);
            if (confirmTip)
                QTest::mouseClick(tip->okButton(), Qt::LeftButton);
            else
                tip->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(GlobalConfig::GetInstance().IsAutoOpenGLEnabled(), enabled);
        // Only the fully confirmed row may write. In the other two the file must keep its old
        // time, so setting the option and then taking it back would not pass.
        QCOMPARE(settingsFileUntouched(), !enabled);
        QCOMPARE(page->isOptionSelected(page->glOnOption()), enabled);
        // After a refusal the page has to go back to the "off" option, even though the user's
        // click was on the other one.
        QCOMPARE(page->isOptionSelected(page->glOffOption()), !enabled);
    }

    void scalingThatDoesNotFit()
    {
        QWidget top;
        top.resize(900, 700);
        auto *page = new CrampedSystemSettingWidget;
        // Given its parent before top is shown: a child added to a visible parent stays hidden
        // until it is shown itself, and click() would then refuse its options.
        page->setParent(&top);
        top.show();
        ageSettingsFile();
        QVERIFY(click(page->dpiOnOption()));
        const QList<CustomMsgBox *> boxes = top.findChildren<CustomMsgBox *>();
        // Exactly one box: the refusal comes at once, with no question before it.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(), ids("IDS_DPI_SCALING_NOT_SUPPORT"));
        QTest::mouseClick(boxes.first()->okButton(), Qt::LeftButton);
        QVERIFY(!GlobalConfig::GetInstance().IsHighDpiScalingEnabled());
        QVERIFY(settingsFileUntouched());
        QVERIFY(page->isOptionSelected(page->dpiOffOption()));
    }

    void cleaningLocksItsButton()
    {
        const QString cached = PPathManager::getInstance()->joinCachePath(QStringLiteral("big.bin"));
        // 300 * 1024 bytes are large enough for the label to count in KB. The file is written
        // before the dialog exists, because the label shows the size found when the page is set
        // up.
        QVERIFY(writeFile(cached, QByteArray(300 * 1024, 'x')));
        PSettingDlg dialog(nullptr);
        dialog.show();
        PSettingWidget *widget = dialog.settingWidget();
        PSystemSettingWidget *page = dialog.findChild<PSystemSettingWidget *>();
        QVERIFY(page->cacheLabel()->text().endsWith(QStringLiteral("KB")));
        // Listens before the click, so that the end of the cleaning cannot be missed. The button
        // is locked as soon as the click returns and freed only with this signal.
        QSignalSpy finished(PPathManager::getInstance(), &PPathManager::sigClearCacheFinished);
        QTest::mouseClick(page->cleanButton(), Qt::LeftButton);
        QVERIFY(!page->cleanButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        QVERIFY(page->cleanButton()->isEnabled());
        QVERIFY(!QFile::exists(cached));
        // The label is counted again after the cleaning; the empty cache reads "0.0B".
        QCOMPARE(page->cacheLabel()->text(), QStringLiteral("0.0B"));
        QCOMPARE(toasts(widget), QStringList{ids("IDS_CLEAR_CACHE_FINISHED")});
    }

    void settingsDialogPlace_data()
    {
        QTest::addColumn<int>("parentHeight");
        QTest::addColumn<int>("y");
        // The dialog is centred and raised by 40 px, but never above the parent's top: 800 gives
        // 130 - 40 = 90, 620 gives 40 - 40 = 0, and 600 would give 30 - 40 = -10 and is held at 0.
        QTest::newRow("room to spare") << 800 << (800 - 540) / 2 - 40;
        QTest::newRow("exactly 80 px more") << 620 << 0;
        QTest::newRow("less than 80 px more") << 600 << 0;
    }
    void settingsDialogPlace()
    {
        QFETCH(int, parentHeight);
        QFETCH(int, y);
        QWidget parent;
        parent.resize(1000, parentHeight);
        // Moved away from the screen's corner, so that a position not mapped from the parent would
        // not match by chance.
        parent.move(30, 20);
        parent.show();
        auto *dialog = new PSettingDlg(&parent);
        dialog->show();
        QCOMPARE(dialog->size(), QSize(690, 540));
        QCOMPARE(dialog->pos(), parent.mapToGlobal(QPoint((1000 - 690) / 2, y)));
    }

    // ---- user card

    void avatarUpload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");   // the file's size; 0: a text file
        QTest::addColumn<QString>("toast"); // empty: uploaded
        QTest::newRow("exactly 2 MB") << "face.png" << 2097152 << QString();
        // Content that is neither small enough nor a picture gets the size message, so the size is
        // tested before the format. The limit itself, 2 * 1024 * 1024 = 2097152, is still allowed
        // by the row above.
        QTest::newRow("one byte more, not even a picture") << "big.png" << 2097153 << ids("IDS_FILE_TOO_BIG");
        QTest::newRow("text named .png") << ".png" << 0 << ids("IDS_INVALID_FORMAT");
        // Size -1 means that no file is written at all.
        QTest::newRow("missing file") << "gone.png" << -1 << ids("IDS_OPEN_FILE_FAILED");
    }
    void avatarUpload()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, toast);
        const QString path = m_home->path() + QLatin1Char('/') + name;
        QByteArray bytes;
        if (size == 0) {
            bytes = "just some words\n";
        } else if (size > 0 && toast.isEmpty()) {
            // A real picture padded after its end to the size.
            bytes = pngBytes();
            // A PNG decoder stops at the picture's end mark, so the zeros behind it change only
            // the size.
            bytes.append(QByteArray(size - bytes.size(), '\0'));
        } else if (size > 0) {
            bytes = QByteArray(size, 'z');
        }
        if (size >= 0)
            QVERIFY(writeFile(path, bytes));
        MainWindow *window = openWindow();
        NavWidget *nav = window->navWidget();
        QVERIFY(click(nav->avatar()));
        UserSettingWidget *card = nav->userSetting();
        QSignalSpy updated(card, &UserSettingWidget::sigAvatarUpdated);
        // Called by name with the path, which goes round the file dialog. It returns before the
        // upload is done, so success has to be waited for, while a refusal is already on the card.
        QVERIFY(QMetaObject::invokeMethod(card, "uploadAvatar", Q_ARG(QString, path)));
        if (!toast.isEmpty()) {
            QCOMPARE(toasts(card), QStringList{toast});
            QVERIFY(laterRequestArrives(window));
            // Checked only after a later request has arrived, so an upload sent in spite of the
            // toast would be in the log by now.
            QCOMPARE(requestCount(QStringLiteral("/user/photo/upload")), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 15000);
        const QJsonArray sent = recentRequests(QStringLiteral("/user/photo/upload"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject headers = sent.first().toObject().value(QStringLiteral("headers")).toObject();
        // The length equals the file's size, so the picture goes out as it is, neither scaled nor
        // encoded again.
        QCOMPARE(headers.value(QStringLiteral("content-length")).toString(), QString::number(size));
        // Worked out with the same function the upload uses, from path and content; the header and
        // the URL below must both carry this key.
        const QString key = PLoginManager::avatarFileKey(path, bytes);
        QCOMPARE(headers.value(QStringLiteral("x-key-filekey")).toString(), key);
        QCOMPARE(updated.first().at(0).toString(), m_demo.filesUrl() + QStringLiteral("photos/") + key);
        QCOMPARE(updated.first().at(1).toString(), path);
        // The card shows the chosen local file at once, while the bar waits for the download into
        // the cache. Success is told on the window, refusals on the card.
        QCOMPARE(card->shownAvatar(), path);
        QCOMPARE(toasts(window), QStringList{ids("IDS_AVATAR_UPDATE_SUCCEED")});
        // The new picture is fetched into the cache under its key, which is stored.
        const QString cached = PPathManager::getInstance()->joinCachePath(key);
        QTRY_COMPARE_WITH_TIMEOUT(nav->avatarPath(), cached, 15000);
        // The same cut as for the demo picture: 7 characters off the front and the extension off
        // the end.
        QCOMPARE(GlobalConfig::GetInstance().GetAvatar(), key.mid(7, key.lastIndexOf(QLatin1Char('.')) - 7));
    }

    void nickChangeRefreshesTheCard()
    {
        MainWindow *window = openWindow();
        NavWidget *nav = window->navWidget();
        QVERIFY(click(nav->avatar()));
        UserSettingWidget *card = nav->userSetting();
        QTest::mouseClick(card->editButton(), Qt::LeftButton);
        // Editing hides the card and opens a dialog that belongs to the window, so the result has
        // to reach the hidden card and the bar through the update, not through the dialog.
        QVERIFY(!card->isVisible());
        const QList<NickSettingDialog *> dialogs = window->findChildren<NickSettingDialog *>();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first()->lineEdit()->text(), QStringLiteral("演示老师"));
        dialogs.first()->setNickName(QStringLiteral("小明"));
        QTest::mouseClick(dialogs.first()->okButton(), Qt::LeftButton);
        // Waits for the service's answer, as the new name is shown only once it has been accepted.
        QTRY_COMPARE_WITH_TIMEOUT(card->nickLabel()->text(), QStringLiteral("小明"), 15000);
        QCOMPARE(nav->nickName(), QStringLiteral("小明"));
        QVERIFY(toasts(window).contains(ids("IDS_NICK_NAME_UPDATE_SUCCEED")));
        QCOMPARE(requestCount(QStringLiteral("/user/update")), 1);
    }

    void nickRefusedByTheService()
    {
        // Makes the service refuse this path until it is switched back. The message in the answer
        // is what the toast must show, not a text from the locale table.
        m_demo.control(QStringLiteral("switch"), {{"path", "/user/update"}, {"fail_code", 1004}, {"fail_msg", "昵称已被占用"}});
        MainWindow *window = openWindow();
        NavWidget *nav = window->navWidget();
        QVERIFY(click(nav->avatar()));
        UserSettingWidget *card = nav->userSetting();
        // Skips the dialog, as only the handling of the refusal matters here.
        QVERIFY(QMetaObject::invokeMethod(card, "commitNick", Q_ARG(QString, QStringLiteral("小明"))));
        QTRY_VERIFY_WITH_TIMEOUT(toasts(window).contains(QStringLiteral("昵称已被占用")), 15000);
        // The same switch without a failure code lets the path work again. It stands before the
        // comparisons because a failing one leaves the function and would let the refusal reach
        // later cases.
        m_demo.control(QStringLiteral("switch"), {{"path", "/user/update"}});
        QCOMPARE(card->nickLabel()->text(), QStringLiteral("演示老师"));
        QCOMPARE(nav->nickName(), QStringLiteral("演示老师"));
    }

    void orgChangeRefreshesTheCard()
    {
        MainWindow *window = openWindow();
        NavWidget *nav = window->navWidget();
        QVERIFY(click(nav->avatar()));
        UserSettingWidget *card = nav->userSetting();
        QCOMPARE(card->height(), 200);
        QVERIFY(card->orgLabel()->text().contains(QStringLiteral("示范学校")));
        QTest::mouseClick(card->orgButton(), Qt::LeftButton);
        // demoInfo() leaves the list of organisations empty, so the two entries expected below
        // come from the service; the dialog is waited for because it opens only after that answer.
        QTRY_COMPARE_WITH_TIMEOUT(window->findChildren<PChangeOrgDlg *>().size(), 1, 15000);
        QVERIFY(!card->isVisible());
        PChangeOrgDlg *dialog = window->findChildren<PChangeOrgDlg *>().first();
        PComboBox *box = dialog->widget()->orgBox();
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentText(), QStringLiteral("示范学校"));
        box->setCurrentIndex(1);
        QTest::mouseClick(dialog->widget()->okButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(card->orgLabel()->text().contains(QStringLiteral("示范培训中心")), 15000);
        // The change must reach the login data as well as the label: the id goes from 101 to 102.
        QCOMPARE(PLoginManager::getInstance()->getInfo().org_id, 102);
        QCOMPARE(requestCount(QStringLiteral("/user/org/update")), 1);
    }

    void cardWithoutOrganisation()
    {
        MainWindow *window = openWindow(demoInfo(QString()));
        QVERIFY(click(window->navWidget()->avatar()));
        UserSettingWidget *card = window->navWidget()->userSetting();
        // Without the organisation row the card is 175 px high instead of the 200 px seen in the
        // case above.
        QCOMPARE(card->size(), QSize(260, 175));
        // isVisibleTo() asks whether the widget itself was hidden, independent of whether the card
        // is on screen.
        QVERIFY(!card->orgButton()->isVisibleTo(card));
        QVERIFY(!card->orgLabel()->isVisibleTo(card));
        QCOMPARE(card->accountLabel()->text(), m_demo.account().value(QStringLiteral("phone")).toString());
        // No URL: the default picture and no download.
        QCOMPARE(card->shownAvatar(), QStringLiteral(":/Image/Content/Nav/default_avatar.png"));
        QVERIFY(card->avatarDownloadId().url.isEmpty());
    }
};

// The test class is defined in this source file, so its generated meta-object code has to be
// included here, after the class.
QTEST_MAIN(TestMainWindowPages)
#include "tst_mainwindowpages.moc"
