// Course cards: host pictures, refresh on course notices, urgent look, replay and courseware choice.
#include "pixelcheck.h"
#include "coursefixture.h"
#include "courseinfoboxbottom.h"
#include "courseinfoboxupper.h"
#include "courseinfoboxwidget.h"
#include "coursematewidget.h"
#include "customaroundshadoweffect.h"
#include "courseinfohistoryboxwidget.h"
#include "klocale.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "puicontexthbutton.h"
#include "roundimglabel.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QtTest>

#include <memory>

using namespace KX;
using CourseFixture::course;

namespace {

// Looks the text up in the loaded Locale, so expected texts follow the locale file instead of
// being repeated here. It gives usable texts only after initTestCase has called Load.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

} // namespace

// Builds course cards against a local HTTPS service and checks what they show, which requests they
// cause and how they react to notices, clicks and hover. Cards come from
// CourseInfoBoxWidget::create and belong to a parent on the test's stack, so they go when the test
// function ends. The service, the login data and the download manager are shared by the tests. For
// that reason init clears the service and sets a new home and user, and cleanup shuts the download
// manager down.
class TestCourseCards : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createMakesCardByKind();
    void tenCardsOnePhotoOneTransfer();
    void cachedOrMissingPhotoStartsNothing();
    void urgentCourseShowsEnter();
    void dataNoticeRefresh();
    void replayToasts_data();
    void replayToasts();
    void mateChoiceOnlyForOwnCourseAndNewFile();
    void hoverRunsShadowAnimations();

private:
    // Adds the result of the comparison as 0 or 1, so a request with another method on the same
    // path is not counted.
    int gets(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : m_service.requests(path))
            n += r.method == "GET";
        return n;
    }

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    QByteArray m_png;
};

void TestCourseCards::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The photo URLs are https addresses of the local service, so its certificate has to be
    // accepted before a card loads one.
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
    PDownloadManager::install();
    // Kept as encoded bytes because the same array is served, written into the cache and compared
    // with the cached file.
    m_png = PixelCheck::pngBytes(QSize(36, 36), Qt::blue);
    QVERIFY(!m_png.isEmpty());
}

void TestCourseCards::init()
{
    m_service.clear();
    // The old home is destroyed before the new one is built. With the assignment alone, the new
    // object would be constructed first and the old destructor would run after it.
    m_home.reset();
    m_home = std::make_unique<TempHome>();
    PPathManager::getInstance()->setUserId(QStringLiteral("7"));
    PLoginManager::LoginInfo me;
    me.uid = 7;
    // The courses in mateChoiceOnlyForOwnCourseAndNewFile repeat this number as host_phone, so
    // change both together.
    me.phone = QStringLiteral("13800000001");
    PLoginManager::getInstance()->setInfo(me);
}

void TestCourseCards::cleanup()
{
    PDownloadManager::getInstance()->uninitialize();
    // Destroys objects released with deleteLater now. Otherwise they would live on until an event
    // loop runs, which may be in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCourseCards::createMakesCardByKind()
{
    QWidget parent;
    auto c = course({{"course_name", "Algebra"}});
    // The second argument chooses the kind: 0 gives the plain card here and 2 the history card,
    // both returned as the base type.
    CourseInfoBoxWidget *future = CourseInfoBoxWidget::create(c, 0, &parent);
    CourseInfoBoxWidget *past = CourseInfoBoxWidget::create(c, 2, &parent);
    QCOMPARE(future->parent(), &parent);
    // The cast gives null for an object of another class, so the run-time type is checked, not
    // only the declared one.
    QVERIFY(!qobject_cast<CourseInfoHistoryBoxWidget *>(future));
    QVERIFY(qobject_cast<CourseInfoHistoryBoxWidget *>(past));
    QCOMPARE(past->objectName(), QStringLiteral("CourseInfoHistoryBoxWidget"));
    QCOMPARE(future->upper()->nameLine1()->text(), QStringLiteral("Algebra"));
    QCOMPARE(past->upper()->nameLine1()->text(), QStringLiteral("Algebra"));
}

void TestCourseCards::tenCardsOnePhotoOneTransfer()
{
    m_service.setFile("/photo/host.png", m_png);
    // Holds the reply back for 200 ms, so the transfer is still open while the cards are made and
    // they have no picture yet.
    m_service.setFileHook("/photo/host.png", [](const TestService::Request &, TestService::Reply &r) { r.delayMs = 200; });
    const QString url = m_service.httpsUrl() + "photo/host.png";
    const QDir cache(PPathManager::getInstance()->getCachePath());
    // Taken before the cards exist, so files already in the cache are not counted as the
    // transfer's result.
    const QStringList before = cache.entryList(QDir::Files);
    QWidget list;
    QList<CourseInfoBoxWidget *> cards;
    for (int i = 0; i < 10; ++i)
        cards << CourseInfoBoxWidget::create(course({{"host_photo", url}}), 0, &list);
    for (auto *card : cards)
        QVERIFY(card->upper()->photoLabel()->cacheKey().isEmpty());
    // The wait runs the event loop, which the transfer needs. Each card must get the picture, not
    // just the one that asked first.
    for (auto *card : cards)
        QTRY_VERIFY_WITH_TIMEOUT(!card->upper()->photoLabel()->cacheKey().isEmpty(), 10000);
    QCOMPARE(gets("/photo/host.png"), 1);
    // The one transfer left one picture in the cache.
    QStringList added = cache.entryList(QDir::Files);
    for (const QString &name : before)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    // The suffix and the byte comparison below show that the picture is stored as received and not
    // encoded again.
    QVERIFY(added.first().endsWith(QLatin1String(".png")));
    QFile cached(cache.filePath(added.first()));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), m_png);
}

void TestCourseCards::cachedOrMissingPhotoStartsNothing()
{
    // Nothing listens on this port: only the cached copy can show.
    const QString url = QStringLiteral("https://127.0.0.1:1/photo/cached.png");
    // The card with the URL above finds its picture under this name. The two belong together, and
    // a changed URL would no longer match the file.
    QFile file(PPathManager::getInstance()->joinCachePath(QStringLiteral("a6953260c21462ea205bfcf39ac71c47.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_png);
    // Closing writes out buffered data, so the card finds the whole picture when it is created on
    // the next lines.
    file.close();
    QWidget list;
    CourseInfoBoxWidget *cached = CourseInfoBoxWidget::create(course({{"host_photo", url}}), 0, &list);
    CourseInfoBoxWidget *none = CourseInfoBoxWidget::create(course({{"host_photo", ""}}), 0, &list);
    // Checked without running the event loop: a cached picture has to be in place when create
    // returns.
    QVERIFY(!cached->upper()->photoLabel()->cacheKey().isEmpty());
    QVERIFY(none->upper()->photoLabel()->cacheKey().isEmpty());
    // Covers both cards: neither the cached picture nor the empty URL may start a download.
    QCOMPARE(PDownloadManager::getInstance()->downloadCount(), 0);
    QVERIFY(m_service.requests().isEmpty());
}

void TestCourseCards::urgentCourseShowsEnter()
{
    QWidget list;
    CourseInfoBoxWidget *later = CourseInfoBoxWidget::create(course({{"course_status", 0}}), 0, &list);
    CourseInfoBoxWidget *starting = CourseInfoBoxWidget::create(course({{"course_status", 1}}), 0, &list);
    CourseInfoBoxWidget *running = CourseInfoBoxWidget::create(course({{"course_status", 2}}), 0, &list);
    // The list is never shown, so isVisible would be false for each card. isHidden tells whether
    // the item itself is hidden.
    QVERIFY(later->bottom()->enterItem()->isHidden());
    QVERIFY(!later->upper()->property("urgent").toBool());
    // Statuses 1 and 2 both count as urgent; status 0 above does not.
    for (auto *card : {starting, running}) {
        QVERIFY(!card->bottom()->enterItem()->isHidden());
        QVERIFY(card->upper()->property("urgent").toBool());
    }
}

void TestCourseCards::dataNoticeRefresh()
{
    QWidget list;
    auto future = course({{"course_name", "Old"}, {"course_status", 0}});
    auto past = course({{"course_name", "Old"}, {"course_status", 3}});
    CourseInfoBoxWidget *futureCard = CourseInfoBoxWidget::create(future, 0, &list);
    CourseInfoBoxWidget *pastCard = CourseInfoBoxWidget::create(past, 2, &list);

    // The card and the test share this course object. The update changes the data, and the type-1
    // notice that follows makes the card read it again.
    future->updateCourseInfo({{"course_base_info", QJsonObject{{"course_name", "New"}, {"course_status", 2}}}});
    emit future->sigDataChagned(1);
    // The name is compared right after the emit, so the refresh has to happen inside the signal
    // call. Status 2 is still followed: "Old" becomes "New".
    QCOMPARE(futureCard->upper()->nameLine1()->text(), QStringLiteral("New"));
    // Once over, the future card no longer follows its course.
    future->updateCourseInfo({{"course_base_info", QJsonObject{{"course_name", "Over"}, {"course_status", 3}}}});
    emit future->sigDataChagned(1);
    // The course is now called "Over" with status 3, but the card keeps "New" because it stopped
    // following before taking over the name.
    QCOMPARE(futureCard->upper()->nameLine1()->text(), QStringLiteral("New"));
    // Other notice types change nothing; a past card follows every type-1 notice.
    past->updateCourseInfo({{"course_base_info", QJsonObject{{"course_name", "Renamed"}, {"course_status", 3}}}});
    emit past->sigDataChagned(2);
    // The course already holds "Renamed" here. The type-1 notice below shows it without another
    // update, so the notice type alone makes the difference.
    QCOMPARE(pastCard->upper()->nameLine1()->text(), QStringLiteral("Old"));
    emit past->sigDataChagned(1);
    QCOMPARE(pastCard->upper()->nameLine1()->text(), QStringLiteral("Renamed"));
}

void TestCourseCards::replayToasts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("tip");
    // The texts are read while the rows are built. Qt Test runs initTestCase before that, so the
    // locale is already loaded.
    QTest::newRow("generating") << 1 << QString() << ids("IDS_REPLAY_IS_GENERATING");
    QTest::newRow("none") << 0 << QString() << ids("IDS_NO_REPLAY");
    // A URL alone is not enough: with status 2 the card still answers that there is no replay.
    QTest::newRow("none though a url") << 2 << "https://r/1.mp4" << ids("IDS_NO_REPLAY");
}

void TestCourseCards::replayToasts()
{
    QFETCH(int, status);
    QFETCH(QString, url);
    QFETCH(QString, tip);
    QWidget window;
    // The card sits two levels below the window, which lets the test see where the toast is
    // attached.
    auto *list = new QWidget(&window);
    CourseInfoBoxWidget *card =
        CourseInfoBoxWidget::create(course({}, {}, {{"record_status", status}, {"record_url", url}}), 2, list);
    // A release anywhere on the past card asks for the replay.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the toast can be looked for at once.
    QCoreApplication::sendEvent(card, &release);
    // Searches direct children only: the toast must belong to the top window, not to the list or
    // the card.
    const auto toasts = window.findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->text(), tip);
}

void TestCourseCards::mateChoiceOnlyForOwnCourseAndNewFile()
{
    QWidget list;
    CourseInfoBoxWidget *a = CourseInfoBoxWidget::create(
        course({{"course_id", "c1"}, {"host_phone", "13800000001"}}, {{"file_path", "/cloud/a.pdf"}}), 0, &list);
    CourseInfoBoxWidget *b = CourseInfoBoxWidget::create(
        course({{"course_id", "c2"}, {"host_phone", "13800000001"}}), 0, &list);
    // Card a already has /cloud/a.pdf, so choosing it again or choosing an empty path sends
    // nothing. Card b has the course id c2 and ignores choices made for c1.
    for (auto *card : {a, b}) {
        card->slotMateSelected("c1", "/cloud/a.pdf", false);
        card->slotMateSelected("c1", "", false);
    }
    QVERIFY(a->requestUuid().isNull());
    QVERIFY(b->requestUuid().isNull());
    // The path is new this time, so a starts a request and gets an id, while b still ignores the
    // foreign course id.
    for (auto *card : {a, b})
        card->slotMateSelected("c1", "/cloud/b.pptx", true);
    QVERIFY(!a->requestUuid().isNull());
    QVERIFY(b->requestUuid().isNull());
    // A locked card offers no choice; once free it opens the chooser for its own course.
    CourseMateWidget *chooser = CourseMateWidget::createInstance(&list);
    a->setMateLocked(true);
    a->onOptionMate();
    QVERIFY(chooser->isHidden());
    // The empty course id shows that the locked card did not even prepare the chooser, beyond
    // leaving it hidden.
    QVERIFY(chooser->courseId().isEmpty());
    a->setMateLocked(false);
    a->onOptionMate();
    QVERIFY(!chooser->isHidden());
    QCOMPARE(chooser->courseId(), QStringLiteral("c1"));
    // The shared chooser was created on the local list, so it is ended here while that list still
    // exists.
    CourseMateWidget::destroyInstance();
}

void TestCourseCards::hoverRunsShadowAnimations()
{
    QWidget list;
    CourseInfoBoxWidget *card = CourseInfoBoxWidget::create(course({}), 0, &list);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(card, &enter);
    QCOMPARE(card->hoverIn()->state(), QAbstractAnimation::Running);
    // Moves the animation straight to 150 ms and applies its values at once, so the test doesn't
    // have to wait for real time to pass.
    card->hoverIn()->setCurrentTime(150);
    QCOMPARE(card->shadow()->distance(), 3.0);
    QCOMPARE(card->shadow()->blurRadius(), 20.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    QCOMPARE(card->hoverOut()->state(), QAbstractAnimation::Running);
    card->hoverOut()->setCurrentTime(150);
    QCOMPARE(card->shadow()->distance(), 0.0);
    // At rest the shadow keeps a blur radius of 4 and loses only its distance: 3 and 20 go back to
    // 0 and 4.
    QCOMPARE(card->shadow()->blurRadius(), 4.0);
}

QTEST_MAIN(TestCourseCards)
#include "tst_coursecards.moc"
