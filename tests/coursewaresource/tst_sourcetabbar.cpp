// The extension-source tab bar: tabs from a source list, the announced page address, the icons
// fetched from a local HTTPS service into the cache folder, and the hover and checked looks. The
// local user is the teacher of a class the launcher opens; the bar is one of the test's own, fed
// the lists its picker would give it (the picker test covers the classroom's own).
#include "classroomfixture.h"
#include "coursewaresourcetabbar.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "pwebmanager.h"
#include "temphome.h"

#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7437;
constexpr quint32 kTeacher = 81;
const QString kToken = QStringLiteral("tab-token");

// Encodes a filled square as PNG in memory, so no image files have to ship with the test. The side
// matters where a test counts the sizes an icon holds: two pixmaps of the same size could not be
// told apart that way.
QByteArray png(QColor color, int side = 16)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A dummy file name is joined and cut off again, which leaves the folder. The path is worked out
// on each call and not kept, because init() sets up a new TempHome for each test.
QString cacheFolder() { return QFileInfo(PPathManager::getInstance()->joinCachePath(QStringLiteral("x"))).absolutePath(); }
} // namespace

class TestSourceTabBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void emptyListMakesNoTab();
    void sourcesInOrderFirstAnnouncedOnce();
    void clickingTabsAnnounces();
    void iconsFetchedIntoCache();
    void cachedIconsNeedNoTransfer();
    void fileNameDecidesTheIcon();
    void hoverShowsCheckedIcon();
    void iconCacheName_data();
    void iconCacheName();

private:
    // The icon paths come without a leading slash, since httpsUrl() ends with one:
    // "icons/a_normal.png" is requested as /icons/a_normal.png. The page address already has a
    // query, so the bar has to append its own parameters with & and not with a second question
    // mark.
    WYXHttp::ExternalSource source(const QString &name, const QString &normal, const QString &checked) const
    {
        WYXHttp::ExternalSource s;
        s.name = name;
        s.url = QStringLiteral("https://src.example/%1?k=v").arg(name);
        s.normal_icon = m_room.service().httpsUrl() + normal;
        s.checked_icon = m_room.service().httpsUrl() + checked;
        return s;
    }
    QString expectedUrl(const QString &name) const
    {
        return QStringLiteral("https://src.example/%1?k=v&uid=%2&token=%3&role=9").arg(name).arg(kTeacher).arg(kToken);
    }

    classroomfixture::Classroom m_room;
    // Refers into m_room, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    TestService &m_service = m_room.service();
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CoursewareSourceTabBar> m_bar;
};

void TestSourceTabBar::initTestCase()
{
    QVERIFY(m_room.start());
    m_room.begin(kTeacher);
    // The login data is read, changed and set back as a whole, so that only the token differs from
    // what begin() left there.
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.token = kToken;
    PLoginManager::getInstance()->setInfo(info);
    PWebManager::getInstance()->setTrustedHosts({QStringLiteral("src.example")});
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    QVERIFY(m_room.openLive(9));
    m_service.setFile("/icons/a_normal.png", png(Qt::gray));
    m_service.setFile("/icons/a_checked.png", png(Qt::blue));
    m_service.setFile("/icons/b_normal.png", png(Qt::gray));
    m_service.setFile("/icons/b_checked.png", png(Qt::blue));
    m_service.setFile("/icons/c_normal.png", png(Qt::gray));
    // Unlike the other checked icons, this one has no "checked" in its file name, and it is 32
    // pixels wide instead of 16. fileNameDecidesTheIcon() relies on both.
    m_service.setFile("/icons/c_active.png", png(Qt::blue, 32));
}

void TestSourceTabBar::cleanupTestCase() { m_room.end(); }

// A new home gives each test its own cache folder, so icons stored by one test cannot spare the
// next one a download. The files the service offers stay from initTestCase(); only its request log
// is emptied.
void TestSourceTabBar::init()
{
    m_home = std::make_unique<TempHome>();
    m_service.clearRequests();
    m_bar = std::make_unique<CoursewareSourceTabBar>();
}

void TestSourceTabBar::cleanup()
{
    m_bar.reset();
    // Tabs of replaced lists go later; let them go before the home folder does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_home.reset();
}

// A list with one source is replaced by an empty one. The single announcement comes from the first
// list; the empty list adds none and takes the old tab out of the row.
void TestSourceTabBar::emptyListMakesNoTab()
{
    QCOMPARE(m_bar->size(), QSize(730, 36));
    QSignalSpy clicked(m_bar.get(), &CoursewareSourceTabBar::tabClicked);
    m_bar->updateTabs({source("a", "icons/a_normal.png", "icons/a_checked.png")});
    m_bar->updateTabs({});
    QCOMPARE(clicked.size(), 1);
    QVERIFY(m_bar->tabs().empty());
    auto *row = qobject_cast<QHBoxLayout *>(m_bar->layout());
    // The row holds one spacer at each end besides the tabs, so no tabs leave 2 items and three
    // tabs make 5.
    QCOMPARE(row->count(), 2);
    QVERIFY(row->itemAt(0)->spacerItem() && row->itemAt(1)->spacerItem());
}

void TestSourceTabBar::sourcesInOrderFirstAnnouncedOnce()
{
    // The spy has to exist before updateTabs(), which announces the first tab before it returns.
    QSignalSpy clicked(m_bar.get(), &CoursewareSourceTabBar::tabClicked);
    m_bar->updateTabs({source("a", "icons/a_normal.png", "icons/a_checked.png"),
                       source("b", "icons/b_normal.png", "icons/b_checked.png"),
                       source("c", "icons/c_normal.png", "icons/c_active.png")});
    QCOMPARE(int(m_bar->tabs().size()), 3);
    auto *row = qobject_cast<QHBoxLayout *>(m_bar->layout());
    QCOMPARE(row->count(), 5);
    QCOMPARE(row->spacing(), 60);
    QVERIFY(row->itemAt(0)->spacerItem() && row->itemAt(4)->spacerItem());
    const QStringList names{"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        // Item 0 is the left spacer, so tab i sits at i + 1: the three tabs take items 1 to 3 and
        // the right spacer item 4.
        QCOMPARE(row->itemAt(i + 1)->widget(), m_bar->tabs().at(size_t(i)));
        QCOMPARE(m_bar->tabs().at(size_t(i))->text(), names.at(i));
        QCOMPARE(m_bar->tabs().at(size_t(i))->isChecked(), i == 0);
    }
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toString(), expectedUrl("a"));
}

void TestSourceTabBar::clickingTabsAnnounces()
{
    m_bar->updateTabs({source("a", "icons/a_normal.png", "icons/a_checked.png"),
                       source("b", "icons/b_normal.png", "icons/b_checked.png")});
    m_bar->show();
    // Connected only after updateTabs(), so the automatic announcement of the first tab is not
    // counted. The two signals below come from the clicks alone.
    QSignalSpy clicked(m_bar.get(), &CoursewareSourceTabBar::tabClicked);
    // This tab is already checked; a click on it still has to announce its address again.
    QTest::mouseClick(m_bar->tabs().at(0), Qt::LeftButton);
    QTest::mouseClick(m_bar->tabs().at(1), Qt::LeftButton);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(0).first().toString(), expectedUrl("a"));
    QCOMPARE(clicked.at(1).first().toString(), expectedUrl("b"));
    QVERIFY(m_bar->tabs().at(1)->isChecked() && !m_bar->tabs().at(0)->isChecked());
}

void TestSourceTabBar::iconsFetchedIntoCache()
{
    m_bar->updateTabs({source("a", "icons/a_normal.png", "icons/a_checked.png")});
    TabWidget *tab = m_bar->tabs().front();
    // The two icons arrive separately and asynchronously, so the test waits until both are there
    // before it looks at the files.
    QTRY_VERIFY_WITH_TIMEOUT(!tab->normalIcon().isNull() && !tab->checkedIcon().isNull(), 10000);
    QVERIFY(QFileInfo::exists(QDir(cacheFolder()).filePath("a_normal.png")));
    QVERIFY(QFileInfo::exists(QDir(cacheFolder()).filePath("a_checked.png")));
    // Shows that the icon really came from the service and was not found in the cache.
    QVERIFY(!m_service.requests("/icons/a_normal.png").isEmpty());
    // The first tab is checked: it shows its checked icon.
    QCOMPARE(tab->icon().cacheKey(), tab->checkedIcon().cacheKey());
}

void TestSourceTabBar::cachedIconsNeedNoTransfer()
{
    for (const char *name : {"d_normal.png", "d_checked.png"}) {
        // The name equals the last part of the icon's address, which is how the bar finds a cached
        // file. The QFile goes out of scope at the end of each round, which closes it and writes
        // its bytes out before updateTabs() reads them.
        QFile file(QDir(cacheFolder()).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(Qt::green));
    }
    // The service does not even have them.
    m_bar->updateTabs({source("d", "icons/d_normal.png", "icons/d_checked.png")});
    TabWidget *tab = m_bar->tabs().front();
    QTRY_VERIFY(!tab->normalIcon().isNull() && !tab->checkedIcon().isNull());
    QVERIFY(m_service.requests("/icons/d_normal.png").isEmpty());
    QVERIFY(m_service.requests("/icons/d_checked.png").isEmpty());
}

void TestSourceTabBar::fileNameDecidesTheIcon()
{
    m_bar->updateTabs({source("c", "icons/c_normal.png", "icons/c_active.png")});
    TabWidget *tab = m_bar->tabs().front();
    // Both files land in the normal icon, as sizes 16 and 32. Waiting for two sizes matters: a
    // wait for a non-null icon could end after the first download, and the check of the checked
    // icon would then prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(tab->normalIcon().availableSizes().size() == 2, 10000);
    QVERIFY(tab->checkedIcon().isNull());
    // Checked, it has nothing else to show.
    QCOMPARE(tab->icon().cacheKey(), tab->normalIcon().cacheKey());
}

void TestSourceTabBar::hoverShowsCheckedIcon()
{
    m_bar->updateTabs({source("a", "icons/a_normal.png", "icons/a_checked.png"),
                       source("b", "icons/b_normal.png", "icons/b_checked.png")});
    TabWidget *checked = m_bar->tabs().at(0);
    TabWidget *other = m_bar->tabs().at(1);
    // All icons compared below must be loaded first, or a hover would have no checked icon to
    // switch to.
    QTRY_VERIFY_WITH_TIMEOUT(!other->normalIcon().isNull() && !other->checkedIcon().isNull()
                                 && !checked->checkedIcon().isNull(),
                             10000);
    // The events are sent straight to the tabs, so the result does not depend on where the real
    // pointer is. Icons are compared by cacheKey(), which is equal for copies of one QIcon.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(other, &enter);
    QCOMPARE(other->icon().cacheKey(), other->checkedIcon().cacheKey());
    QCoreApplication::sendEvent(other, &leave);
    QCOMPARE(other->icon().cacheKey(), other->normalIcon().cacheKey());
    // A checked tab must not fall back to its normal icon when the pointer leaves, as the
    // unchecked one does.
    QCoreApplication::sendEvent(checked, &enter);
    QCoreApplication::sendEvent(checked, &leave);
    QCOMPARE(checked->icon().cacheKey(), checked->checkedIcon().cacheKey());
}

void TestSourceTabBar::iconCacheName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name"); // empty: a made-up name
    QTest::newRow("plain") << "https://cdn.example/i/tab_checked.png" << "tab_checked.png";
    QTest::newRow("encoded name") << "https://cdn.example/i/%E5%9B%BE.png" << QString::fromUtf8("图.png");
    // Decoded, this is ../../../evil.png; only the part after the last slash may be used, or the
    // file would land outside the cache folder.
    QTest::newRow("encoded slashes") << "https://cdn.example/i/..%2F..%2F..%2Fevil.png" << "evil.png";
    QTest::newRow("encoded backslashes") << "https://cdn.example/i/..%5C..%5Cevil.png" << "evil.png";
    // The line feed and the tab each become an underscore: a, _, b, _ and then .png.
    QTest::newRow("control characters") << "https://cdn.example/i/a%0Ab%09.png" << "a_b_.png";
    // Decoded, this is "..", which names the parent folder and so cannot serve as a file name.
    QTest::newRow("dot dot") << "https://cdn.example/i/%2E%2E" << QString();
    QTest::newRow("no name") << "https://cdn.example/" << QString();
}

void TestSourceTabBar::iconCacheName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    const QFileInfo target(TabWidget::iconCachePath(url));
    // Checked for each row, since a separator left in the name would move the target to another
    // folder.
    QCOMPARE(target.absolutePath(), cacheFolder());
    // Of a made-up name only the prefix is fixed, so nothing more is compared.
    if (name.isEmpty())
        QVERIFY2(target.fileName().startsWith("icon_"), qPrintable(target.fileName()));
    else
        QCOMPARE(target.fileName(), name);
}

QTEST_MAIN(TestSourceTabBar)
#include "tst_sourcetabbar.moc"
