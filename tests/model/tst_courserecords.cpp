/*
 * Checks course records by feeding JSON to a PCourse, a PCourseCategory or a PCourseCategoryList
 * and reading the result back through the getters. The list tests write both input and expectation
 * as short text: makeList parses the text into a list and describe turns a list back into text, so
 * a whole structure is compared as one string. Each test builds its own records, so the tests do
 * not lean on one another. What they share is the log minimum level, set once before the first
 * test.
 */
#include "logcapture.h"
#include "pcourse.h"
#include "pcoursecategory.h"
#include "pcoursecategorylist.h"
#include "wyxlog.h"

#include <QJsonArray>
#include <QtTest>

namespace {
// The id sits inside course_base_info because updateCourseInfo reads it there. The same object
// also serves as one element of a course_list.
QJsonObject courseJson(const QString &id)
{
    return QJsonObject{{QStringLiteral("course_base_info"), QJsonObject{{QStringLiteral("course_id"), id}}}};
}

// A list page written as "A:1,2|B:3": groups by name, each with its course ids.
QJsonObject pageJson(const QString &groups, int offset, int total = 0)
{
    QJsonArray categories;
    // Skipping empty parts makes an empty text give a page with no category at all, not one
    // category without a name.
    for (const QString &group : groups.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString name = group.section(QLatin1Char(':'), 0, 0);
        QJsonArray courses;
        // Everything after the first colon is the id list. "E:" therefore gives a category with no
        // courses, where keeping empty parts would add one course with an empty id.
        for (const QString &id : group.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            courses.append(courseJson(id));
        // The display name is the lower-case form, "A" giving "a", so a test can tell which of the
        // two names it got.
        categories.append(QJsonObject{{QStringLiteral("category_name"), name},
                                      {QStringLiteral("display_name"), name.toLower()},
                                      {QStringLiteral("course_list"), courses}});
    }
    return QJsonObject{{QStringLiteral("offset"), offset},
                       {QStringLiteral("total_count"), total},
                       {QStringLiteral("category_list"), categories}};
}

// The list is filled through parse(), so a fault there shows in the append, remove and find tests
// too.
QSharedPointer<PCourseCategoryList> makeList(const QString &groups, int offset, int total = 0)
{
    auto list = QSharedPointer<PCourseCategoryList>::create();
    list->parse(pageJson(groups, offset, total));
    return list;
}

// Reverses pageJson for names and ids in their list order; a category without courses comes out as
// "E:". Display name, offset and total are not in the text, so tests compare those separately.
QString describe(const PCourseCategoryList &list)
{
    QStringList groups;
    for (const auto &category : list.getCategoryList()) {
        QStringList ids;
        for (const auto &course : category->getCourseList())
            ids << course->getBaseInfo().course_id;
        groups << category->getCategoryName() + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    return groups.join(QLatin1Char('|'));
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. Both
// halves must agree on column names and types, because QFETCH looks columns up by name.
class TestCourseRecords : public QObject
{
    Q_OBJECT
private slots:
    // Some tests match or count captured log lines, so the minimum level must not filter those
    // lines out.
    void initTestCase() { WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG); }
    void newCourseDefaults();
    void courseInfoIsReplacedWhole();
    void emptyObjectChangesNothing_data();
    void emptyObjectChangesNothing();
    void stageCountAndGroupCourse_data();
    void stageCountAndGroupCourse();
    void settersLogOldAndNew();
    void parseCategory();
    void parseList();
    void appendPage_data();
    void appendPage();
    void removeCourse_data();
    void removeCourse();
    void findCourseSearchesLastCategoryFirst();
    void indexOfCategory();
};

void TestCourseRecords::newCourseDefaults()
{
    PCourse course;
    const PCourse::Info info = course.getInfo();
    QVERIFY(course.getBaseInfo().course_id.isEmpty());
    // Three fields do not start at zero: this flag, the speed of 1.0 and openReplayFile. Clearing
    // the whole struct to zero would break a new course.
    QVERIFY(info.isRealtimeCourse);
    QCOMPARE(info.replay_speed, 1.0f);
    QVERIFY(info.openReplayFile);
    QVERIFY(!info.openAllMicState);
    QVERIFY(!info.screenShareReceiving);
    QVERIFY(!info.screenSharing);
    QVERIFY(!info.autoSpeakWhenHandup);
    QVERIFY(course.getRoomData().isEmpty());
    QCOMPARE(course.getCourseUserInfo().group_id, 0);
}

void TestCourseRecords::courseInfoIsReplacedWhole()
{
    PCourse course;
    // These three values are set outside updateCourseInfo so that the end of the test can show
    // they outlive it. The flag set here is read back as autoSpeakWhenHandup.
    course.updateRoomInfo({{"data", "room-blob"}});
    course.updateCourseUserInfo({{"group_id", 4}, {"group_name", "Blue"}});
    course.setCourseFlag(true);
    course.updateCourseInfo({{"course_ware_info", QJsonObject{{"file_id", "f1"}, {"file_path", "/a.pdf"}}},
                             {"course_base_info", QJsonObject{{"course_id", "c1"}, {"course_name", "Maths"}}},
                             {"course_config_info", QJsonObject{{"stage_count", 4}, {"big_width", 640}}},
                             {"course_record_info", QJsonObject{{"record_url", "https://r"}}}});
    QCOMPARE(course.getCoursewareInfo().file_path, QStringLiteral("/a.pdf"));
    QCOMPARE(course.getConfigInfo().big_width, 640);
    QCOMPARE(course.getRecordInfo().record_url, QStringLiteral("https://r"));

    // This object has one section with only an id. Nothing is merged with the earlier record: the
    // missing name and the missing sections fall back to empty or zero, so stage_count goes from 4
    // to 0.
    course.updateCourseInfo({{"course_base_info", QJsonObject{{"course_id", "c1"}}}});
    QCOMPARE(course.getBaseInfo().course_id, QStringLiteral("c1"));
    QVERIFY(course.getBaseInfo().course_name.isEmpty());
    QVERIFY(course.getCoursewareInfo().file_id.isEmpty());
    QCOMPARE(course.getConfigInfo().stage_count, 0);
    QVERIFY(course.getRecordInfo().record_url.isEmpty());
    // The parts the service's course record does not hold stay.
    QCOMPARE(course.getRoomData(), QStringLiteral("room-blob"));
    QCOMPARE(course.getCourseUserInfo().group_name, QStringLiteral("Blue"));
    QVERIFY(course.getInfo().autoSpeakWhenHandup);
}

void TestCourseRecords::emptyObjectChangesNothing_data()
{
    QTest::addColumn<int>("part");
    QTest::newRow("course info") << 0;
    QTest::newRow("course user info") << 1;
    QTest::newRow("room info") << 2;
}

void TestCourseRecords::emptyObjectChangesNothing()
{
    QFETCH(int, part);
    PCourse course;
    course.updateCourseInfo(courseJson(QStringLiteral("c2")));
    course.updateCourseUserInfo({{"group_id", 8}});
    course.updateRoomInfo({{"data", "room"}});
    // The capture starts after the record is filled, so the single line counted below comes from
    // the call with the empty object.
    LogCapture log;
    if (part == 0)
        course.updateCourseInfo({});
    else if (part == 1)
        course.updateCourseUserInfo({});
    else
        course.updateRoomInfo({});
    // All three parts are checked whichever one got the empty object, so a call that cleared a
    // neighbour would show as well.
    QCOMPARE(course.getBaseInfo().course_id, QStringLiteral("c2"));
    QCOMPARE(course.getCourseUserInfo().group_id, 8);
    QCOMPARE(course.getRoomData(), QStringLiteral("room"));
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.contains(QStringLiteral("obj is empty")));
    QCOMPARE(log.levels().first(), int(WYX::LOG_LEVEL_WARNING));
}

void TestCourseRecords::stageCountAndGroupCourse_data()
{
    QTest::addColumn<int>("stageCount");
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("courseType");
    QTest::addColumn<bool>("group");
    // The student count is the stage count less one, but not below zero: 0 and 1 both give 0, and
    // 6 gives 5. Only course type 3 is a group course; 2 and 4 sit on either side to show that it
    // is an exact match.
    QTest::newRow("no stage") << 0 << 0 << 0 << false;
    QTest::newRow("teacher only") << 1 << 0 << 1 << false;
    QTest::newRow("one student seat") << 2 << 1 << 2 << false;
    QTest::newRow("group course") << 6 << 5 << 3 << true;
    QTest::newRow("after group") << 7 << 6 << 4 << false;
}

void TestCourseRecords::stageCountAndGroupCourse()
{
    QFETCH(int, stageCount);
    QFETCH(int, students);
    QFETCH(int, courseType);
    QFETCH(bool, group);
    PCourse course;
    // Both sections go in one call because each call replaces the whole record; a second call with
    // only the base section would set stage_count back to 0.
    course.updateCourseInfo({{"course_config_info", QJsonObject{{"stage_count", stageCount}}},
                             {"course_base_info", QJsonObject{{"course_type", courseType}}}});
    QCOMPARE(course.getInfo().getStudentStageCount(), students);
    QCOMPARE(course.getInfo().isGroupCourse(), group);
}

void TestCourseRecords::settersLogOldAndNew()
{
    PCourse course;
    LogCapture log;
    course.setCurrentCourseEnterType(false);
    course.setCurrentReplaySpeed(1.5f);
    course.setRoomMicOpenState(true);
    // The total of three lines below covers the three setters above, so setting the id must log
    // nothing, either time.
    course.setCourseId(QStringLiteral("same"));
    course.setCourseId(QStringLiteral("same"));
    // The new value comes first and the held value second, so the setter has to log before it
    // assigns.
    QVERIFY(log.contains(QStringLiteral("isRealtimeCourse=false,m_info.isRealtimeCourse=true")));
    QVERIFY(log.contains(QStringLiteral("speed=1.5,m_info.replay_speed=1")));
    QVERIFY(log.contains(QStringLiteral("on=true,m_info.openAllMicState=false")));
    QCOMPARE(log.lines().size(), 3);
    QVERIFY(!course.getInfo().isRealtimeCourse);
    QCOMPARE(course.getInfo().replay_speed, 1.5f);
    QVERIFY(course.getInfo().openAllMicState);
    QCOMPARE(course.getBaseInfo().course_id, QStringLiteral("same"));
}

void TestCourseRecords::parseCategory()
{
    PCourseCategory category;
    category.parseCourseCategory({{"category_name", "2026-12-18"},
                                  {"display_name", "Today"},
                                  {"course_list", QJsonArray{courseJson("a"), courseJson("b")}}});
    QCOMPARE(category.getDisplayName(), QStringLiteral("Today"));
    QCOMPARE(category.getCourseList().size(), 2);
    QCOMPARE(category.findCourse(QStringLiteral("b"))->getBaseInfo().course_id, QStringLiteral("b"));
    QVERIFY(category.findCourse(QStringLiteral("zz")).isNull());

    // Without names the old ones stay, but the courses are always replaced.
    category.parseCourseCategory({{"course_list", QJsonArray{courseJson("c")}}});
    QCOMPARE(category.getCategoryName(), QStringLiteral("2026-12-18"));
    QCOMPARE(category.getDisplayName(), QStringLiteral("Today"));
    QCOMPARE(category.getCourseList().size(), 1);
    QCOMPARE(category.getCourseList().first()->getBaseInfo().course_id, QStringLiteral("c"));
    // Only the start is compared, because the text of the courses follows. The missing separator
    // after the size is part of the expected text.
    QVERIFY(category.toLogString().startsWith(
        QStringLiteral("m_categoryName=2026-12-18,m_displayName=Today,m_courseList.size()=1m_courseList{[")));
}

void TestCourseRecords::parseList()
{
    PCourseCategoryList list;
    QCOMPARE(list.getCourseType(), 1);
    list.parse({});
    QCOMPARE(list.getOffset(), 0);
    list.parse(pageJson(QStringLiteral("A:1,2|B:3"), 20, 57));
    QCOMPARE(describe(list), QStringLiteral("A:1,2|B:3"));
    QCOMPARE(list.getOffset(), 20);
    QCOMPARE(list.getTotalCount(), 57);
    // Offset 20 means more pages follow; an offset of -1 marks the last page.
    QVERIFY(!list.isLastPage());
    QCOMPARE(list.getCategoryList().first()->getDisplayName(), QStringLiteral("a"));
}

void TestCourseRecords::appendPage_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("pageOffset");
    QTest::addColumn<QString>("merged");
    QTest::newRow("a group across two pages stays one") << "A:1,2" << "A:3,4|B:5" << 40 << "A:1,2,3,4|B:5";
    // The page's first group is compared with the list's last group only. Here that is B, so the
    // page's A becomes a second A group and the order stays as received.
    QTest::newRow("only the last group merges") << "A:1|B:2" << "A:3" << 40 << "A:1|B:2|A:3";
    QTest::newRow("new group") << "A:1" << "B:2" << 40 << "A:1|B:2";
    // An empty page still matters, since it brings the offset of -1 that ends the paging.
    QTest::newRow("last page, empty") << "A:1" << "" << -1 << "A:1";
    QTest::newRow("empty list") << "" << "A:1" << 40 << "A:1";
}

void TestCourseRecords::appendPage()
{
    QFETCH(QString, list);
    QFETCH(QString, page);
    QFETCH(int, pageOffset);
    QFETCH(QString, merged);
    // Totals 99 and 5 differ on purpose: the merged list takes the page's offset but keeps its own
    // total.
    auto target = makeList(list, 20, 99);
    target->appendPage(makeList(page, pageOffset, 5));
    QCOMPARE(describe(*target), merged);
    QCOMPARE(target->getOffset(), pageOffset);
    QCOMPARE(target->isLastPage(), pageOffset == -1);
    QCOMPARE(target->getTotalCount(), 99);
}

void TestCourseRecords::removeCourse_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("offsetAfter");
    QTest::addColumn<int>("totalAfter");
    QTest::newRow("from the middle") << "A:1,2,3|B:4" << 10 << 4 << "2" << "A:1,3|B:4" << 9 << 3;
    QTest::newRow("last of its group") << "A:1|B:4|C:5" << 10 << 3 << "4" << "A:1|C:5" << 9 << 2;
    // Here -1 is the end marker, not a position, so removing a course lowers the total from 2 to 1
    // and leaves the offset alone.
    QTest::newRow("after the last page") << "A:1,2" << -1 << 2 << "1" << "A:2" << -1 << 1;
    // Neither number may drop below zero. An offset going from 0 to -1 would turn the list into
    // one that has reached its last page.
    QTest::newRow("offset 0, total 0") << "A:1,2" << 0 << 0 << "2" << "A:1" << 0 << 0;
    // E has no courses to begin with and A loses its only one; both go, while the total falls by
    // just the one course removed.
    QTest::newRow("emptied groups before it go") << "E:|A:1|B:2" << 5 << 2 << "1" << "B:2" << 4 << 1;
    QTest::newRow("unknown id") << "A:1|B:2" << 5 << 2 << "9" << "A:1|B:2" << 5 << 2;
    QTest::newRow("only the first copy") << "A:1|B:1" << 5 << 2 << "1" << "B:1" << 4 << 1;
}

void TestCourseRecords::removeCourse()
{
    QFETCH(QString, list);
    QFETCH(int, offset);
    QFETCH(int, total);
    QFETCH(QString, id);
    QFETCH(QString, left);
    QFETCH(int, offsetAfter);
    QFETCH(int, totalAfter);
    auto target = makeList(list, offset, total);
    target->removeCourse(id);
    QCOMPARE(describe(*target), left);
    QCOMPARE(target->getOffset(), offsetAfter);
    QCOMPARE(target->getTotalCount(), totalAfter);
}

void TestCourseRecords::findCourseSearchesLastCategoryFirst()
{
    auto list = makeList(QStringLiteral("A:x,y"), 0);
    const auto inList = list->findCourse(QStringLiteral("x"));
    QVERIFY(inList);
    auto last = QSharedPointer<PCourseCategory>::create();
    last->parseCourseCategory({{"category_name", "Z"}, {"course_list", QJsonArray{courseJson("x")}}});
    // The separately held category has its own course "x", a different object from the one in the
    // list.
    list->setLastCategory(last);
    QCOMPARE(list->getLastCategory(), last);
    // The pointers are compared, since both courses have the same id and comparing ids would not
    // show which one was found.
    QCOMPARE(list->findCourse(QStringLiteral("x")), last->getCourseList().first());
    QCOMPARE(list->findCourse(QStringLiteral("y")), list->getCategoryList().first()->getCourseList().at(1));
    QVERIFY(list->findCourse(QStringLiteral("none")).isNull());
}

void TestCourseRecords::indexOfCategory()
{
    auto list = makeList(QStringLiteral("A:1|B:2|B:3"), 0);
    QSharedPointer<PCourseCategory> found;
    // Two groups are named B; the first match wins, giving index 1 and that category in the out
    // parameter.
    QCOMPARE(list->indexOfCategory(QStringLiteral("B"), found), 1);
    QCOMPARE(found, list->getCategoryList().at(1));
    // Starting from a non-null pointer shows that a failed search leaves the out parameter alone
    // instead of clearing it.
    QSharedPointer<PCourseCategory> untouched = found;
    QCOMPARE(list->indexOfCategory(QStringLiteral("Q"), untouched), -1);
    QCOMPARE(untouched, found);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_GUILESS_MAIN(TestCourseRecords)
#include "tst_courserecords.moc"
