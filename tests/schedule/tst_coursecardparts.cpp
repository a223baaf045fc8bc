// The halves of a course card: texts, the courseware row, the urgent look, record and replay.
#include "coursefixture.h"
#include "courseinfoboxbottom.h"
#include "courseinfoboxupper.h"
#include "courseinfohistoryboxbottom.h"
#include "courseinfohistoryboxupper.h"
#include "coursewaretype.h"
#include "elidedtextlabel.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "puicontexthbutton.h"
#include "pwebengineview.h"
#include "roundcornermark.h"
#include "temphome.h"
#include "timecalibrator.h"
#include "toastwidget.h"
#include "webengineexit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

using namespace KX;
using CourseFixture::course;

namespace {

// Expected texts come from the loaded locale table instead of literals, so the table has to be
// loaded before the first call.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Replaces the login held by the PLoginManager singleton. The tests lean on these values: the
// phone is compared with a course's host_phone, and the nick name turns up in the report title.
void signIn(const QString &phone, int uid)
{
    PLoginManager::LoginInfo info;
    info.phone = phone;
    info.uid = uid;
    info.nick_name = QStringLiteral("Lin");
    PLoginManager::getInstance()->setInfo(info);
}

} // namespace

class TestCourseCardParts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once, ahead of the _data functions too, which is why those can already
    // call ids() while they build their rows.
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }
    // Runs before each test function and again before each data row, so every row starts from the
    // same account even if an earlier one changed the singleton.
    void init() { signIn(QStringLiteral("13800000001"), 7); }

    void coursewareType_data();
    void coursewareType();
    void nameSplitsAtAvailableWidth();
    void durationInvitationAndTime();
    void coursewareRow_data();
    void coursewareRow();
    void imageSuffixKeepsEarlierIcon();
    void urgentShowsEnter();
    void historyRecordAndReplay_data();
    void historyRecordAndReplay();
    void replayClickEmitsOnlyWithoutTip();
    void recordWindowIsReplaced();
    void roundCornerMarkPaintsItsColour();
};

// The numbers are the exact return values expected from GetCoursewareTypeFromFile. "PDF" and "Pdf"
// both give 2, so letter case must not matter there, and 0 is the answer for "zip" as well as for
// an empty suffix.
void TestCourseCardParts::coursewareType_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("type");
    QTest::newRow("PDF") << "PDF" << 2;
    QTest::newRow("Pdf") << "Pdf" << 2;
    QTest::newRow("ppt") << "ppt" << 4;
    QTest::newRow("docx") << "docx" << 3;
    QTest::newRow("mp3") << "mp3" << 5;
    QTest::newRow("mp4") << "mp4" << 6;
    QTest::newRow("jpeg") << "jpeg" << 8;
    QTest::newRow("html") << "html" << 7;
    QTest::newRow("bs") << "bs" << 1;
    QTest::newRow("zip") << "zip" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestCourseCardParts::coursewareType()
{
    QFETCH(QString, suffix);
    QFETCH(int, type);
    QCOMPARE(GetCoursewareTypeFromFile(suffix), type);
}

void TestCourseCardParts::nameSplitsAtAvailableWidth()
{
    CourseInfoBoxUpper upper;
    upper.resize(410, 90);
    QFont f = upper.font();
    // The measuring font has to have the pixel size the card uses for its name, otherwise the
    // width checks below would measure different text from what the card splits.
    f.setPixelSize(16);
    const QFontMetrics metrics(f);

    upper.setCourse(course({{"course_name", "Short name"}}));
    QCOMPARE(upper.nameLine1()->text(), QStringLiteral("Short name"));
    QVERIFY(upper.nameLine2()->isHidden());

    const QString name = QStringLiteral("A very long course name about the movements of the planets and "
                                        "the moons around them, with exercises, maps and a great many notes");
    upper.setCourse(course({{"course_name", name}}));
    const QString line1 = upper.nameLine1()->text();
    // Together these checks pin the split exactly: the first line is a prefix of the name that
    // fits in 305 pixels, and one more character would no longer fit. A split that came too early
    // would fail the second width check.
    QVERIFY(name.startsWith(line1));
    QVERIFY(metrics.horizontalAdvance(line1) <= 305);
    QVERIFY(metrics.horizontalAdvance(name.left(line1.size() + 1)) > 305);
    QVERIFY(!upper.nameLine2()->isHidden());
    // The second line starts at the character where the first stopped, so nothing is lost or
    // repeated between them. What remains is still too wide and ends in an ellipsis (U+2026).
    QCOMPARE(upper.nameLine2()->text(), metrics.elidedText(name.mid(line1.size()), Qt::ElideRight, 305));
    QVERIFY(upper.nameLine2()->text().endsWith(QChar(0x2026)));

    // A wider card has room for more of the name on its first line.
    upper.resize(615, 90);
    // The course is set again after the resize, so the test relies only on the split made with the
    // new width, not on a resize alone redoing it.
    upper.setCourse(course({{"course_name", name}}));
    QVERIFY(upper.nameLine1()->text().size() > line1.size());
}

void TestCourseCardParts::durationInvitationAndTime()
{
    CourseInfoBoxUpper upper;
    upper.resize(410, 90);
    // Seconds are rounded up to whole minutes: 61 gives 2 here, while 60 further down gives
    // exactly 1.
    upper.setCourse(course({{"course_duration", 61}, {"course_invitation_code", "1234567"},
                            {"course_time", 0}, {"host_name", "Teacher Wang Xiaoming"}}));
    QCOMPARE(upper.durationItem()->text(), QStringLiteral("2") + ids("IDS_MINUTE"));
    QCOMPARE(upper.invitationItem()->text(), QStringLiteral("1234567"));
    QVERIFY(!upper.invitationItem()->isHidden());
    // The expected hour is converted through TimeCalibrator, so no time zone is written into the
    // test.
    QCOMPARE(upper.startTimeLabel()->text(), TimeCalibrator::dateTimeFromSecs(0).toString("hh:mm"));
    // The host name is capped at 52 pixels: text() returns the shortened form with its ellipsis,
    // while fullText() still returns the whole name.
    QCOMPARE(upper.hostNameLabel()->maxWidth(), 52);
    QCOMPARE(upper.hostNameLabel()->fullText(), QStringLiteral("Teacher Wang Xiaoming"));
    QVERIFY(upper.hostNameLabel()->text().endsWith(QChar(0x2026)));

    // The same widget is reused on purpose: the invitation item was visible a moment ago and must
    // hide again when the next course has no code.
    upper.setCourse(course({{"course_duration", 60}}));
    QCOMPARE(upper.durationItem()->text(), QStringLiteral("1") + ids("IDS_MINUTE"));
    QVERIFY(upper.invitationItem()->isHidden());

    // A past course shows how long it really ran.
    CourseInfoHistoryBoxUpper history;
    // Both durations are given so the result shows which one wins: 3600 seconds would read 60
    // minutes, whereas 121 round up to 3.
    history.setCourse(course({{"course_duration", 3600}, {"course_real_duration", 121}}));
    QCOMPARE(history.durationItem()->text(), QStringLiteral("3") + ids("IDS_MINUTE"));
    QCOMPARE(history.startTimeLabel()->objectName(), QStringLiteral("HistoryCourseInfoBox_time"));
}

void TestCourseCardParts::coursewareRow_data()
{
    QTest::addColumn<QString>("hostPhone");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("clickable");
    // Must equal the phone that init() signs in with, since a row counts as the host's only when
    // the two match.
    const QString me = QStringLiteral("13800000001");
    const QString other = QStringLiteral("13900000002");
    const QString add = QStringLiteral(":/image_svg/btn_card_courseware_add_normal.svg");
    const QString pdf = QStringLiteral("://image_svg_invariable/icon_document_pdf.svg");
    QTest::newRow("host, no file") << me << QString() << ids("IDS_ADD_CW") << add << true;
    QTest::newRow("host, pdf") << me << "/cloud/Lesson.pdf" << "Lesson.pdf >" << pdf << true;
    QTest::newRow("guest, no file") << other << QString() << ids("IDS_NO_CW") << QString() << false;
    QTest::newRow("guest, pdf") << other << "/cloud/Lesson.pdf" << "Lesson.pdf >" << pdf << false;
    // The text follows the file name in every row that has one, but a .png or .bs file leaves the
    // add icon in place. Whether the row can be clicked depends on the host alone, not on the
    // file.
    QTest::newRow("host, image keeps add icon") << me << "/cloud/map.png" << "map.png >" << add << true;
    QTest::newRow("guest, board file") << other << "/cloud/notes.bs" << "notes.bs >" << add << false;
}

void TestCourseCardParts::coursewareRow()
{
    QFETCH(QString, hostPhone);
    QFETCH(QString, filePath);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(bool, clickable);
    CourseInfoBoxBottom bottom;
    QSignalSpy add(&bottom, &CourseInfoBoxBottom::addCoursewarClicked);
    // An empty path still makes a non-empty courseware object, so the "no file" rows send
    // course_ware_info with an empty file_path instead of leaving it out.
    bottom.setCourse(course({{"host_phone", hostPhone}}, {{"file_path", filePath}}));
    PUIconTextHButton *item = bottom.coursewareItem();
    QVERIFY(!item->isHidden());
    QCOMPARE(item->text(), text);
    QCOMPARE(item->iconPath(), icon);
    QCOMPARE(item->isClickable(), clickable);
    QCOMPARE(bottom.isNotHost(), hostPhone != QLatin1String("13800000001"));
    QVERIFY(bottom.enterItem()->isHidden());

    // The click needs a window that is really on screen, and the item's rect is read only after
    // that, once the layout has given it its final size.
    bottom.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bottom));
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    // A guest's row receives the very same click and must stay silent.
    QCOMPARE(add.count(), clickable ? 1 : 0);
}

void TestCourseCardParts::imageSuffixKeepsEarlierIcon()
{
    CourseInfoBoxBottom bottom;
    bottom.setCourseware(QStringLiteral("/cloud/a.mp4"), false);
    const QString video = QStringLiteral("://image_svg_invariable/icon_document_video.svg");
    QCOMPARE(bottom.iconPath(), video);
    // The second file changes the text but not the icon, so the icon shown depends on what was set
    // before. Anyone adding an icon for .html files has to change this expectation.
    bottom.setCourseware(QStringLiteral("/cloud/b.html"), false);
    QCOMPARE(bottom.coursewareItem()->iconPath(), video);
    QCOMPARE(bottom.coursewareItem()->text(), QStringLiteral("b.html >"));
}

void TestCourseCardParts::urgentShowsEnter()
{
    CourseInfoBoxBottom bottom;
    // The course comes first and the urgent look second; further down the course is set once more,
    // which covers the opposite order.
    bottom.setCourse(course({{"host_phone", "13800000001"}}));
    QSignalSpy enter(&bottom, &CourseInfoBoxBottom::sigEnterBtnClicked);
    bottom.setUrgent();
    QVERIFY(!bottom.enterItem()->isHidden());
    QVERIFY(bottom.property("urgent").toBool());
    QCOMPARE(bottom.coursewareItem()->iconPath(),
             QStringLiteral(":/image_svg/btn_card_courseware_add_white_normal.svg"));
    // A refresh keeps the urgent look of the add icon.
    bottom.setCourse(course({{"host_phone", "13800000001"}}));
    QCOMPARE(bottom.coursewareItem()->iconPath(),
             QStringLiteral(":/image_svg/btn_card_courseware_add_white_normal.svg"));
    bottom.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bottom));
    QTest::mouseClick(bottom.enterItem(), Qt::LeftButton, {}, bottom.enterItem()->rect().center());
    QCOMPARE(enter.count(), 1);

    // The upper half is a separate widget and has to be told by its own setUrgent() call. No
    // course is set here, so the call must also work on an empty card.
    CourseInfoBoxUpper upper;
    upper.setUrgent();
    QVERIFY(upper.property("urgent").toBool());
    QVERIFY(upper.nameLine1()->property("urgent").toBool());
    QCOMPARE(upper.durationItem()->iconPath(), QStringLiteral("://image_svg_invariable/icon_card_time_white.svg"));
}

// A report address enables the report button; without one, status 1 or 2 picks the teacher or
// student reason as the tip. Record status 1 with an address is ready to replay, status 1 without
// an address is still generating, and status 2 means there is no replay.
void TestCourseCardParts::historyRecordAndReplay_data()
{
    QTest::addColumn<QString>("reportUrl");
    QTest::addColumn<int>("reportStatus");
    QTest::addColumn<int>("recordStatus");
    QTest::addColumn<QString>("recordUrl");
    QTest::addColumn<bool>("reportEnabled");
    QTest::addColumn<QString>("reportTip");
    QTest::addColumn<bool>("replayEnabled");
    QTest::addColumn<QString>("replayText");
    QTest::addColumn<QString>("replayTip");
    const QString replay = ids("IDS_REPLAY");
    QTest::newRow("ready") << "about:blank" << 0 << 1 << "https://r/1.mp4" << true << QString() << true
                           << replay << QString();
    QTest::newRow("generating, host absent") << QString() << 1 << 1 << QString() << false
                                             << ids("IDS_NO_REPORT_REASON_TEACHER") << false
                                             << ids("IDS_GENERATING") << ids("IDS_REPLAY_IS_GENERATING");
    QTest::newRow("no replay, student absent") << QString() << 2 << 2 << QString() << false
                                               << ids("IDS_NO_REPORT_REASON_STUDENT") << false << replay
                                               << ids("IDS_NO_REPLAY");
}

void TestCourseCardParts::historyRecordAndReplay()
{
    QFETCH(QString, reportUrl);
    QFETCH(int, reportStatus);
    QFETCH(int, recordStatus);
    QFETCH(QString, recordUrl);
    QFETCH(bool, reportEnabled);
    QFETCH(QString, reportTip);
    QFETCH(bool, replayEnabled);
    QFETCH(QString, replayText);
    QFETCH(QString, replayTip);
    CourseInfoHistoryBoxBottom bottom;
    bottom.setCourse(course({{"course_report_url", reportUrl}, {"course_report_status", reportStatus}, {"host_uid", 7}},
                            {}, {{"record_status", recordStatus}, {"record_url", recordUrl}}));
    // Index 0 is the report button and index 1 the replay button; the click test below passes the
    // same index 1 in its ID.
    QCOMPARE(bottom.button(0)->isEnabled(), reportEnabled);
    QCOMPARE(bottom.reportBlockedTip(), reportTip);
    QCOMPARE(bottom.button(1)->isEnabled(), replayEnabled);
    QCOMPARE(static_cast<PUIconTextHButton *>(bottom.button(1))->text(), replayText);
    QCOMPARE(bottom.replayTip(), replayTip);
    // "Lin" is the nick name of the account from init(), whose uid 7 is also the host_uid given
    // above.
    QCOMPARE(bottom.reportTitle(), QStringLiteral("Lin") + ids("IDS_DE") + ids("IDS_TEACH_REPORT"));
    QVERIFY(bottom.coursewareItem()->isHidden());
    QVERIFY(bottom.enterItem()->isHidden());
}

void TestCourseCardParts::replayClickEmitsOnlyWithoutTip()
{
    // Card, its list and the window above it: the toast goes three levels up.
    QWidget top;
    top.resize(600, 400);
    // The inner widgets are created on the heap and owned through their parents, so they go when
    // top leaves the scope.
    auto *list = new QWidget(&top);
    auto *card = new QWidget(list);
    auto *bottom = new CourseInfoHistoryBoxBottom(card);
    QSignalSpy start(bottom, &CourseInfoHistoryBoxBottom::sigStartBtnClicked);
    bottom->setCourse(course({}, {}, {{"record_status", 2}}));
    // The handler is called directly because a disabled button would swallow a mouse click, and
    // the replay button is disabled for record status 2.
    bottom->onClicked(PUClickedWidget::ID{1, QUuid()});
    QCOMPARE(start.count(), 0);
    // Searching direct children only proves that the toast hangs on the top widget and not on the
    // list or the card.
    const auto toasts = top.findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->text(), ids("IDS_NO_REPLAY"));

    auto *ready = new CourseInfoHistoryBoxBottom(card);
    QSignalSpy readyStart(ready, &CourseInfoHistoryBoxBottom::sigStartBtnClicked);
    ready->setCourse(course({}, {}, {{"record_status", 1}, {"record_url", "https://r/1.mp4"}}));
    ready->onClicked(PUClickedWidget::ID{1, QUuid()});
    QCOMPARE(readyStart.count(), 1);
}

void TestCourseCardParts::recordWindowIsReplaced()
{
    // Counts open report windows across the whole application; qobject_cast gives null for other
    // widgets, so each of those adds 0.
    auto topLevelViews = []() {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<PWebEngineView *>(w) != nullptr;
        return n;
    };
    {
        CourseInfoHistoryBoxBottom bottom;
        bottom.setCourse(course({{"course_report_url", "about:blank"}}));
        bottom.slotShowCourseReport();
        // QPointer turns null when its object is destroyed, so the later isNull() check shows that
        // the first window was really deleted, not just hidden, by the time the second call
        // returned.
        QPointer<PWebEngineView> first = qobject_cast<PWebEngineView *>(bottom.reportView());
        QVERIFY(first);
        bottom.slotShowCourseReport();
        QVERIFY(first.isNull());
        QVERIFY(bottom.reportView());
        QCOMPARE(bottom.reportView()->size(), QSize(400, 768));
        QCOMPARE(bottom.reportView()->windowTitle(), bottom.reportTitle());
        // Opening the report twice must leave one window, not two.
        QCOMPARE(topLevelViews(), 1);
    }
    // The window goes with its part.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(topLevelViews(), 0);
}

void TestCourseCardParts::roundCornerMarkPaintsItsColour()
{
    RoundCornerMark mark(4, 4);
    mark.resize(20, 12);
    mark.setStyleSheet(QStringLiteral("background: transparent;"));
    // grab() renders the widget off screen, so it need not be shown. Pixel (10, 6) is the middle
    // of the 20 by 12 area, far from the corners, and comparing name() looks at red, green and
    // blue without alpha.
    const QImage image = mark.grab().toImage();
    QCOMPARE(image.pixelColor(10, 6).name(), mark.color().name());
    // The corners are cut.
    QVERIFY(image.pixelColor(0, 0) != mark.color());
    QCOMPARE(mark.objectName(), QStringLiteral("RoundCornerMark"));
}

int main(int argc, char **argv)
{
    // Built before the application and destroyed after it, so the temporary home outlasts
    // everything the application does, its shutdown included.
    TempHome home;
    // Qt reads this attribute while the application object is being constructed, so setting it
    // later would have no effect; Qt WebEngine needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Kept outside the block so the test result survives it. The block ends the test object first
    // and the application next, both before home goes.
    int result = 0;
    {
        QApplication app(argc, argv);
        TestCourseCardParts test;
        result = QTest::qExec(&test, argc, argv);
        // Has to run while the application still exists, after the tests have closed their web
        // pages.
        letClosedPagesGo();
    }
    return result;
}

#include "tst_coursecardparts.moc"
