// The supervision filter: the filtered data's tests, the filter bar that makes the filter data,
// and the department picker whose choice becomes the department list.
#include "customeditbox.h"
#include "customlineedit.h"
#include "klocale.h"
#include "pcolumnmodel.h"
#include "pcolumnview.h"
#include "pcombobox.h"
#include "pselectdepartmentwidget.h"
#include "psupervisionfiltertoolbar.h"
#include "supervisionfiltereddata.h"

#include <QLabel>
#include <QtTest>

using namespace KX;
using Courses = QList<WYXHttp::MonitorCourseInfo>;
using Data = SupervisionFilteredData::Data;

namespace {
// The name is read as UTF-8 because one sample host is called 王138, which Latin-1 would garble;
// ids and phones are plain ASCII, so Latin-1 is enough for them.
WYXHttp::MonitorCourseInfo course(const char *id, int subject, int grade, int dept, const char *name, const char *phone)
{
    WYXHttp::MonitorCourseInfo c;
    c.course_id = QString::fromLatin1(id);
    c.subject = subject;
    c.grade = grade;
    c.dept_id = dept;
    c.host_name = QString::fromUtf8(name);
    c.host_phone = QString::fromLatin1(phone);
    return c;
}

// The rows differ so that each filter field can be told apart: a and b share a host name except
// for case, while "138" sits in c's name but in d's phone (177 138 00000). Changing a value here
// shifts the expected ids in doFilter_data.
const Courses kAll{
    course("a", 1, 1, 7, "Anna", "13912345678"),
    course("b", 2, 1, 8, "anna", "15500000000"),
    course("c", 1, 2, 3, "王138", "18600000000"),
    course("d", 2, 2, 7, "Bob", "17713800000"),
    course("e", 3, 1, 0, "Cara", "16600000000"),
};

// Zero for subject or grade, an empty department list and an empty text each leave that field
// unrestricted: data(0, 2, {}, {}) keeps c and d, whatever their subject or department.
Data data(int subject, int grade, QList<int> depts, const QString &content)
{
    Data d;
    d.subject_id = subject;
    d.grade_id = grade;
    d.dept_id_list = depts;
    d.content = content;
    return d;
}

// Keeps the order of the list, so comparing the result checks the order of the courses as well as
// which ones were kept.
QStringList ids(const Courses &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.course_id;
    return out;
}

// Without a name the department is called after its id, so dept(10, 0) becomes 部门10. The picker
// and bar tests compare against that generated text.
WYXHttp::DeptInfo dept(int id, int parent, const QString &name = QString())
{
    WYXHttp::DeptInfo d;
    d.dept_id = id;
    d.parent_id = parent;
    d.dept_name = name.isEmpty() ? QStringLiteral("部门%1").arg(id) : name;
    return d;
}

// Searches depth first, testing a row before the rows below it, and returns an invalid index when
// the id is nowhere in the model. Don't search for 0: toInt() also gives 0 for a row that has no
// numeric value.
QModelIndex findDept(const QAbstractItemModel *model, int id, const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data(PColumnModel::ValueRole).toInt() == id)
            return i;
        const QModelIndex below = findDept(model, id, i);
        if (below.isValid())
            return below;
    }
    return {};
}

// The column of the view that lists the index, its row scrolled into sight.
QAbstractItemView *columnOf(QColumnView *view, const QModelIndex &index)
{
    // A column view holds one item view per open level, so the right one is found by its root: the
    // column listing an index is rooted at that index's parent. Hidden columns are skipped, so the
    // index's level must already be open, which is why tests call setCurrentIndex before clicking.
    for (QAbstractItemView *column : view->findChildren<QAbstractItemView *>()) {
        if (column->isVisible() && column->rootIndex() == index.parent()) {
            column->scrollTo(index);
            return column;
        }
    }
    return nullptr;
}

// Returns false when no visible column lists the index, so wrap the call in QVERIFY or a click
// that never happened goes unnoticed.
bool clickDept(QColumnView *view, const QModelIndex &index, bool twice = false)
{
    QAbstractItemView *column = columnOf(view, index);
    if (!column)
        return false;
    // visualRect is in viewport coordinates and is only useful once columnOf has scrolled the row
    // into view, so the events go to the viewport and not to the column itself.
    const QPoint at = column->visualRect(index).center();
    QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, at);
    if (twice) {
        // The second press of a double-click comes as the double-click event.
        QTest::mouseDClick(column->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(column->viewport(), Qt::LeftButton, {}, at);
    }
    return true;
}

// Builds three subjects, two grades and organisations numbered from 101. The current organisation
// is 102, so it is in the list only when orgs is at least 2. The departments form a tree: 10 holds
// 20 and 40, and 20 holds 30.
WYXHttp::RspOrgConfig config(int orgs, bool departments)
{
    WYXHttp::RspOrgConfig c;
    c.org_id = 102;
    for (int i = 1; i <= 3; ++i)
        c.subject_list << WYXHttp::SubjectInfo{i, QStringLiteral("类目%1").arg(i)};
    for (int i = 1; i <= 2; ++i)
        c.grade_list << WYXHttp::GradeInfo{i, QStringLiteral("级别%1").arg(i)};
    if (departments)
        c.dept_list = {dept(10, 0), dept(20, 10), dept(30, 20), dept(40, 10)};
    for (int i = 0; i < orgs; ++i)
        c.org_list << WYXHttp::OrgInfo{101 + i, QStringLiteral("机构%1").arg(i)};
    return c;
}

// Needs at least one recorded signal, since last() must not be called on an empty spy.
Data lastData(const QSignalSpy &spy) { return spy.last().first().value<Data>(); }
} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data first supplies the rows for
// its namesake, which then runs once per row. Every test builds its own objects, so only the
// loaded locale and the constant course list are shared.
class TestSupervisionFilter : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before the other slots, so the locale is loaded by the time barSelectors
    // compares the label and placeholder texts.
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void doFilter_data()
    {
        QTest::addColumn<Data>("filter");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("subject") << data(1, 0, {}, {}) << QStringList{"a", "c"};
        QTest::newRow("grade") << data(0, 2, {}, {}) << QStringList{"c", "d"};
        QTest::newRow("subject and grade") << data(2, 1, {}, {}) << QStringList{"b"};
        QTest::newRow("department 7 chosen") << data(0, 0, {7}, {}) << QStringList{"a", "d"};
        // The filter doesn't walk the department tree itself: the caller passes the chosen
        // department together with those below it, here 3 and 7, and a course passes when its
        // department is in that list.
        QTest::newRow("a parent of 7 chosen") << data(0, 0, {3, 7}, {}) << QStringList{"a", "c", "d"};
        QTest::newRow("another department") << data(0, 0, {8}, {}) << QStringList{"b"};
        QTest::newRow("138 in phone or name") << data(0, 0, {}, "138") << QStringList{"c", "d"};
        // The text match is case sensitive and accepts a part of the name: "Anna" finds only a,
        // and "ann" in the next row finds only b, because a's name starts with a capital.
        QTest::newRow("case told apart") << data(0, 0, {}, "Anna") << QStringList{"a"};
        QTest::newRow("lower case") << data(0, 0, {}, "ann") << QStringList{"b"};
        QTest::newRow("nothing passes") << data(3, 2, {}, {}) << QStringList{};
    }
    void doFilter()
    {
        QFETCH(Data, filter);
        QFETCH(QStringList, kept);
        SupervisionFilteredData filtered;
        QSignalSpy mate(&filtered, &SupervisionPageManager::pageMateUpdated);
        filtered.doFilter(kAll, filter);
        QCOMPARE(mate.size(), 1);
        QCOMPARE(mate.first().at(0).toInt(), 0);
        // The second argument is 1 when anything is kept and 0 when nothing is, as in the row with
        // subject 3 and grade 2, where e has the subject but grade 1.
        QCOMPARE(mate.first().at(1).toInt(), kept.isEmpty() ? 0 : 1);
        QCOMPARE(ids(mate.first().at(2).value<Courses>()), kept);
        // Holds for the row that keeps nothing too: being in force depends on the filter that was
        // set, not on how many courses pass.
        QVERIFY(filtered.isInForce());
    }

    // An unchanged filter must not send a second result, whether it restricts or is the default
    // one. Going back to the default does send one, with the whole list, and ends the filter's
    // force.
    void backToAllAndRepeats()
    {
        SupervisionFilteredData filtered;
        QSignalSpy mate(&filtered, &SupervisionPageManager::pageMateUpdated);
        filtered.doFilter(kAll, data(2, 1, {8}, "anna"));
        filtered.doFilter(kAll, data(2, 1, {8}, "anna"));
        QCOMPARE(mate.size(), 1);
        filtered.doFilter(kAll, Data());
        QCOMPARE(mate.size(), 2);
        QCOMPARE(ids(mate.last().at(2).value<Courses>()), ids(kAll));
        QVERIFY(!filtered.isInForce());
        filtered.doFilter(kAll, Data());
        QCOMPARE(mate.size(), 2);
    }

    void pickerTree_data()
    {
        QTest::addColumn<QList<WYXHttp::DeptInfo>>("depts");
        QTest::addColumn<int>("root");
        QTest::addColumn<int>("choose"); // 0: keep the root
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("a chain, 20 chosen") << QList<WYXHttp::DeptInfo>{dept(10, 0), dept(20, 10), dept(30, 20)} << 10
                                          << 20 << QList<int>{20, 30};
        QTest::newRow("the root and all below")
            << QList<WYXHttp::DeptInfo>{dept(10, 0), dept(20, 10), dept(30, 20), dept(40, 10)} << 10 << 0
            << QList<int>{10, 20, 30, 40};
        // Both parent 0 and parent 1 mark a root. Here 1 and 5 are therefore both roots, the later
        // one in the list wins, and 1 is left out although 5 names it as parent.
        QTest::newRow("parent 1 is a root although 1 exists")
            << QList<WYXHttp::DeptInfo>{dept(1, 0), dept(5, 1), dept(6, 5)} << 5 << 0 << QList<int>{5, 6};
        // Only the winning root's tree is kept, so 9, which hangs below 2, disappears along with
        // 2.
        QTest::newRow("of two roots the later wins")
            << QList<WYXHttp::DeptInfo>{dept(2, 0), dept(3, 0), dept(4, 3), dept(9, 2)} << 3 << 0 << QList<int>{3, 4};
        QTest::newRow("a parent that is not listed")
            << QList<WYXHttp::DeptInfo>{dept(10, 0), dept(20, 99), dept(30, 10)} << 10 << 0 << QList<int>{10, 30};
        // 5 and 1 name each other as parent. 5 is the root because its parent is 1, and the
        // selection must end at 5 and 6 rather than go round the loop.
        QTest::newRow("a loop through the root")
            << QList<WYXHttp::DeptInfo>{dept(5, 1), dept(1, 5), dept(6, 5)} << 5 << 0 << QList<int>{5, 6};
        // 4 is a root through its parent 1, but 9 comes later and wins. Choosing 7 then checks
        // that a department with nothing below it selects just itself.
        QTest::newRow("an earlier root below the later one")
            << QList<WYXHttp::DeptInfo>{dept(1, 9), dept(4, 1), dept(7, 9), dept(9, 0)} << 9 << 7 << QList<int>{7};
    }
    void pickerTree()
    {
        QFETCH(QList<WYXHttp::DeptInfo>, depts);
        QFETCH(int, root);
        QFETCH(int, choose);
        QFETCH(QList<int>, selected);
        PSelectDepartmentWidget picker(depts);
        QVERIFY(picker.model());
        QCOMPARE(picker.currentDeptInfo().dept_id, root);
        QCOMPARE(picker.currentDeptInfo().dept_name, QStringLiteral("部门%1").arg(root));
        if (choose) {
            const QModelIndex index = findDept(picker.model(), choose);
            QVERIFY(index.isValid());
            picker.columnView()->setCurrentIndex(index);
            QCOMPARE(picker.currentDeptInfo().dept_id, choose);
        }
        // The list is compared in order too: the chosen department comes first, then those below
        // it.
        QCOMPARE(picker.getSelectedIds(), selected);
    }

    void pickerWithoutRoot_data()
    {
        QTest::addColumn<QList<WYXHttp::DeptInfo>>("depts");
        QTest::newRow("empty list") << QList<WYXHttp::DeptInfo>{};
        // 10 and 4 point at each other and neither has parent 0 or 1, so there is no root to start
        // from and createModel returns null, just as for an empty list.
        QTest::newRow("no root") << QList<WYXHttp::DeptInfo>{dept(10, 4), dept(4, 10)};
    }
    void pickerWithoutRoot()
    {
        QFETCH(QList<WYXHttp::DeptInfo>, depts);
        QScopedPointer<PColumnModel> model(PSelectDepartmentWidget::createModel(depts));
        QVERIFY(!model);
        PSelectDepartmentWidget picker(depts);
        QCOMPARE(picker.currentDeptInfo().dept_id, 0);
        QVERIFY(picker.currentDeptInfo().dept_name.isEmpty());
        QVERIFY(picker.getSelectedIds().isEmpty());
    }

    void pickerReportsAndGrows()
    {
        PSelectDepartmentWidget picker({dept(10, 0), dept(20, 10), dept(30, 20), dept(31, 30)});
        QSignalSpy chosen(&picker, &PSelectDepartmentWidget::sigDeptSelected);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const int narrow = picker.width();
        // Making 30 current opens a further column for 31, which is what widens the picker. The
        // width may change only after events are processed, hence the QTRY_VERIFY.
        picker.columnView()->setCurrentIndex(findDept(picker.model(), 30));
        QTRY_VERIFY(picker.width() > narrow);
        QVERIFY(clickDept(picker.columnView(), findDept(picker.model(), 30)));
        // One signal, from the click alone: moving the current index above reported nothing. A
        // single click also leaves the picker open.
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<WYXHttp::DeptInfo>().dept_id, 30);
        QVERIFY(picker.isVisible());
        QVERIFY(clickDept(picker.columnView(), findDept(picker.model(), 30), true));
        QCOMPARE(chosen.size(), 3); // a double-click is a click first
        QCOMPARE(chosen.last().first().value<WYXHttp::DeptInfo>().dept_id, 30);
        QVERIFY(!picker.isVisible());
    }

    void barSelectors_data()
    {
        QTest::addColumn<int>("orgs");
        QTest::addColumn<bool>("departments");
        QTest::newRow("two organisations, departments") << 2 << true;
        QTest::newRow("one organisation") << 1 << true;
        QTest::newRow("no departments") << 3 << false;
    }
    void barSelectors()
    {
        QFETCH(int, orgs);
        QFETCH(bool, departments);
        PSupervisionFilterToolbar bar;
        bar.show();
        // The spies are attached before the configuration is set, so they also record whatever
        // filling the boxes sends. Selecting the current organisation must not count as a change
        // of organisation.
        QSignalSpy changed(&bar, &PSupervisionFilterToolbar::sigFilterDataChanged);
        QSignalSpy org(&bar, &PSupervisionFilterToolbar::sigOrgChanged);
        bar.setFilterInfo(config(orgs, departments));
        QCOMPARE(org.size(), 0);
        // Three subjects plus the entry for all of them at index 0, which is why index 2 carries
        // subject id 2.
        QCOMPARE(bar.subjectBox()->count(), 4);
        QCOMPARE(bar.subjectBox()->itemText(0), QStringLiteral("全部类目"));
        QCOMPARE(bar.subjectBox()->itemData(2).toInt(), 2);
        QCOMPARE(bar.gradeBox()->itemText(0), QStringLiteral("全部级别"));
        QCOMPARE(bar.gradeBox()->count(), 3);
        // isVisible is true only when the parents are shown as well, so this relies on the
        // bar.show() above.
        QCOMPARE(bar.orgBox()->isVisible(), orgs > 1);
        QCOMPARE(bar.orgLabel()->isVisible(), orgs > 1);
        if (orgs > 1) {
            QCOMPARE(bar.orgBox()->count(), orgs);
            QCOMPARE(bar.orgBox()->currentData().toInt(), 102);
        }
        QCOMPARE(bar.deptBox()->isVisible(), departments);
        QCOMPARE(bar.deptLabel()->isVisible(), departments);
        QCOMPARE(bar.searchBox()->lineEdit()->placeholderText(), QStringLiteral("姓名/手机号"));
        // The root department: it and every department below it.
        QCOMPARE(bar.filterData().dept_id_list, departments ? (QList<int>{10, 20, 30, 40}) : QList<int>());
        // Choosing the root fills the department list and so changes the filter once. Without
        // departments the filter stays at its default and nothing is sent.
        QCOMPARE(changed.size(), departments ? 1 : 0);
        if (departments) {
            QCOMPARE(bar.deptBox()->currentText(), QStringLiteral("部门10"));
            // The box is disabled, yet the tests below click it and expect the picker to open, so
            // the press has to be handled in that state.
            QVERIFY(!bar.deptBox()->isEnabled());
        }
    }

    void barSendsEachChangeOnce()
    {
        PSupervisionFilterToolbar bar;
        bar.setFilterInfo(config(2, true));
        // Attached after the configuration, so the change sent for the root department isn't
        // counted here.
        QSignalSpy changed(&bar, &PSupervisionFilterToolbar::sigFilterDataChanged);
        QSignalSpy org(&bar, &PSupervisionFilterToolbar::sigOrgChanged);
        bar.subjectBox()->setCurrentIndex(2);
        // Setting the same index again must not send a second change.
        bar.subjectBox()->setCurrentIndex(2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(lastData(changed).subject_id, 2);
        bar.gradeBox()->setCurrentIndex(1);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(lastData(changed).grade_id, 1);
        QTest::keyClicks(bar.searchBox()->lineEdit(), "13");
        QCOMPARE(lastData(changed).content, QStringLiteral("13"));
        // Typing is judged by the final text only, so the count is taken here and later steps are
        // measured from it.
        const int afterText = changed.size();
        // The department box opens the picker under it.
        QTest::mouseClick(bar.deptBox(), Qt::LeftButton, {}, bar.deptBox()->rect().center());
        QVERIFY(QTest::qWaitForWindowExposed(bar.departmentPicker()));
        bar.departmentPicker()->columnView()->setCurrentIndex(findDept(bar.departmentPicker()->model(), 20));
        QVERIFY(clickDept(bar.departmentPicker()->columnView(), findDept(bar.departmentPicker()->model(), 20)));
        QCOMPARE(changed.size(), afterText + 1);
        // The choice is added to the earlier ones instead of replacing them: subject 2, grade 1
        // and the text stay, and 20 brings along 30 below it.
        QCOMPARE(lastData(changed), data(2, 1, {20, 30}, "13"));
        QCOMPARE(bar.deptBox()->currentText(), QStringLiteral("部门20"));
        bar.orgBox()->setCurrentIndex(0);
        QCOMPARE(org.size(), 1);
        QCOMPARE(org.first().first().toInt(), 101);
        // Another organisation is reported through its own signal and leaves the filter data as it
        // was.
        QCOMPARE(changed.size(), afterText + 1);
    }

    void newConfigurationResetsTheFilter_data()
    {
        QTest::addColumn<bool>("sameDepartments");
        QTest::newRow("another department tree") << false;
        QTest::newRow("the same department tree") << true;
    }
    void newConfigurationResetsTheFilter()
    {
        QFETCH(bool, sameDepartments);
        PSupervisionFilterToolbar bar;
        bar.setFilterInfo(config(2, true));
        bar.subjectBox()->setCurrentIndex(1);
        bar.gradeBox()->setCurrentIndex(2);
        QTest::keyClicks(bar.searchBox()->lineEdit(), "Ann");
        QSignalSpy changed(&bar, &PSupervisionFilterToolbar::sigFilterDataChanged);
        WYXHttp::RspOrgConfig next = config(2, true);
        if (!sameDepartments)
            next.dept_list = {dept(70, 0), dept(71, 70)};
        bar.setFilterInfo(next);
        // Subject, grade, text and departments are all reset, but listeners must get one signal
        // with the finished filter, not one per field. This holds for the same tree too, as the
        // other fields still change.
        QCOMPARE(changed.size(), 1);
        const QList<int> depts = sameDepartments ? QList<int>{10, 20, 30, 40} : QList<int>{70, 71};
        QCOMPARE(lastData(changed), data(0, 0, depts, {}));
        QCOMPARE(bar.filterData(), lastData(changed));
        QCOMPARE(bar.subjectBox()->currentIndex(), 0);
        QVERIFY(bar.searchBox()->text().isEmpty());
        // The organisations are filled once.
        QCOMPARE(bar.orgBox()->count(), 2);
    }

    void deptSelectorOpensThePicker()
    {
        PSupervisionFilterToolbar bar;
        bar.setFilterInfo(config(1, true));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        PSelectDepartmentWidget *picker = bar.departmentPicker();
        QVERIFY(!picker->isVisible());
        QTest::mouseClick(bar.deptBox(), Qt::RightButton);
        QVERIFY(!picker->isVisible());
        QTest::mouseClick(bar.deptBox(), Qt::LeftButton);
        QTRY_VERIFY(picker->isVisible());
        // The picker opens 5 pixels below the box's bottom left corner, in global coordinates.
        QCOMPARE(picker->pos(), bar.deptBox()->mapToGlobal(bar.deptBox()->rect().bottomLeft()) + QPoint(0, 5));
        // A new configuration replaces the picker.
        QPointer<PSelectDepartmentWidget> old(picker);
        bar.setFilterInfo(config(1, true));
        // QPointer turns null once the object is destroyed. No event loop runs in between, so the
        // old picker must be gone when setFilterInfo returns; a pointer from departmentPicker()
        // must not be kept across that call.
        QVERIFY(!old);
        QVERIFY(bar.departmentPicker());
    }
};

QTEST_MAIN(TestSupervisionFilter)
#include "tst_supervisionfilter.moc"
