/*
 * Feeds hand-made user records to the user list model and checks which rows appear, in what order,
 * and what the table, its header, its delegate and the group filter popup make of them. The
 * ordering and filter rules are table driven: each data row is a list of short text steps that a
 * helper turns into calls on one fresh model. The other tests call the model or the widgets
 * directly, and the drawing and mouse checks need the table to be on screen first. Each test
 * builds its own objects, so the only thing carried between tests is the locale loaded at the
 * start.
 */
#include "filtergrouplistitemwidget.h"
#include "filtergrouplistwidget.h"
#include "klocale.h"
#include "userlistheaderview.h"
#include "userlistitemdelegate.h"
#include "userlistitemmodel.h"
#include "userlisttable.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The "shown" column of the rule cases travels through QVariant as this type.
Q_DECLARE_METATYPE(QList<uint>)

namespace {
// Held as int for use in conditional expressions; user() narrows them to unsigned char, so a new
// value must stay within 0 to 255.
const int kStudent = 6, kTeacher = 9, kAssistant = 12, kObserver = 3;

// Builds a record from the few fields the tests care about. Without a nick it gets "nick" plus the
// uid, so uid 3 becomes "nick3"; an empty nick therefore cannot be made here.
MultiSdk::UserInfo user(uint uid, int identity, const QString &group = QString(), const QString &nick = QString())
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    info.identity = static_cast<unsigned char>(identity);
    info.group_name = group.toStdString();
    info.nick_name = (nick.isEmpty() ? QStringLiteral("nick%1").arg(uid) : nick).toStdString();
    return info;
}

// Goes through index() and data(), as a view would, and relies on the cell's display data being
// the uid. Row order is kept, so comparing the lists checks ordering too.
QList<uint> shownUids(const KX::UserListItemModel &model)
{
    QList<uint> uids;
    for (int row = 0; row < model.rowCount(); ++row)
        uids << model.index(row, 0).data().toUInt();
    return uids;
}

// One step of a rule case: "s uid group nick" student, "a ..." assistant, "t uid" teacher,
// "o uid" observer, "leave uid", "search text", "groups A,B", "clear".
void apply(KX::UserListItemModel &model, const QString &step)
{
    // Empty parts are kept and value() gives an empty string past the end. "s 1" thus has no group
    // and a default nick, and "search " carries an empty text. A nick can only follow a group, and
    // neither may contain a space.
    const QStringList w = step.split(QLatin1Char(' '));
    const QString op = w.value(0);
    const uint uid = w.value(1).toUInt();
    if (op == QLatin1String("s") || op == QLatin1String("a") || op == QLatin1String("t") || op == QLatin1String("o")) {
        const int identity = op == "s" ? kStudent : op == "a" ? kAssistant : op == "t" ? kTeacher : kObserver;
        model.OnUserAdd(user(uid, identity, w.value(2), w.value(3)));
    } else if (op == QLatin1String("leave")) {
        // The leaving record carries the student identity and the default nick whatever the user
        // was added as; only the uid comes from the step.
        model.OnUserLeave(user(uid, kStudent));
    } else if (op == QLatin1String("search")) {
        model.setSearchText(w.value(1));
    } else if (op == QLatin1String("groups")) {
        // Splitting an empty string would give a list holding one empty group, not an empty list,
        // so "groups " is handled apart to remove the filter.
        model.setGroupFilter(w.value(1).isEmpty() ? QStringList() : w.value(1).split(QLatin1Char(',')));
    } else if (op == QLatin1String("clear")) {
        model.clearUsers();
    } else {
        // QFAIL only returns from this helper; the caller has to check for the failure and stop by
        // itself.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// visualRect() is in viewport coordinates, so the viewport is grabbed and not the whole table with
// its header. Each call grabs afresh and so sees the current painting.
QColor pixelOfCell(QTableView &table, int row, int column, QPoint offset = QPoint())
{
    const QRect rect = table.visualRect(table.model()->index(row, column));
    const QImage image = table.viewport()->grab().toImage();
    return image.pixelColor(rect.center() + offset);
}
} // namespace

// Qt Test runs the private slots in declaration order, initTestCase() first. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row.
class TestUserListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rules_data();
    void rules();
    void stateBitsAndClickable();
    void headerRoles();
    void handleOutlivesNoReset();
    void assistantCellsAndTableGuards();
    void popupHeight_data();
    void popupHeight();
    void popupAllRow();
    void popupResults();
};

// Later tests compare Chinese header titles, popup texts and button labels, so the locale is
// loaded before any of them runs.
void TestUserListModel::initTestCase()
{
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

void TestUserListModel::rules_data()
{
    // Column names and types must match the QFETCH lines in rules().
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<uint>>("shown");
    QTest::addColumn<bool>("groupFiltered");
    // An empty list here means that the nicks are not compared, not that none are expected.
    QTest::addColumn<QStringList>("nicks");

    // The rows go 1, then 2 1, then 2 1 3, then 4 2 1 3: an assistant is put at the very front, a
    // student at the end.
    QTest::newRow("a new assistant goes first, students keep arrival")
        << QStringList{"s 1", "a 2", "s 3", "a 4"} << QList<uint>{4, 2, 1, 3} << false << QStringList();
    // The second add of uid 2 replaces its nick in place; it neither moves the row nor adds
    // another.
    QTest::newRow("a re-added uid keeps its place")
        << QStringList{"s 1", "s 2", "s 3", "s 2 g renamed"} << QList<uint>{1, 2, 3} << false
        << QStringList{"nick1", "renamed", "nick3"};
    QTest::newRow("teachers and observers never become rows")
        << QStringList{"t 9", "o 10", "s 1", "t 9"} << QList<uint>{1} << false << QStringList();
    // Before the search the rows are 2, 1, 3. Setting it turns the assistants round, as if each
    // were put in front again in turn, though every nick matches and nobody is hidden.
    QTest::newRow("with a search set assistants come reversed")
        << QStringList{"a 1 g n1", "a 2 g n2", "s 3 g n3", "search n"} << QList<uint>{1, 2, 3} << false << QStringList();
    // The assistants of group B stay visible under a filter for A. The only student matches, so
    // the list does not count as group-filtered.
    QTest::newRow("with a group filter set assistants come reversed")
        << QStringList{"a 1 B", "a 2 B", "s 3 A", "groups A"} << QList<uint>{1, 2, 3} << false << QStringList();
    // Student 2 in "a" is hidden by the filter "A", while assistant 3 in the same "a" stays and
    // leads the rows.
    QTest::newRow("case-sensitive group filter hides the lower-case group")
        << QStringList{"s 1 A", "s 2 a", "a 3 a", "groups A"} << QList<uint>{3, 1} << true << QStringList();
    // After the clear, student 2 in "a" is still hidden, so the group filter survived. The default
    // nicks contain "nick", so this case says nothing about whether the search survives.
    QTest::newRow("clearUsers keeps the filter")
        << QStringList{"groups A", "s 1 A", "search nick", "clear", "s 2 a", "s 3 A"} << QList<uint>{3} << true
        << QStringList();
    QTest::newRow("an upper-case search misses a lower-case nick")
        << QStringList{"s 1 g ann", "search ANN"} << QList<uint>{} << false << QStringList();
    QTest::newRow("an empty search shows all again")
        << QStringList{"s 1 g ann", "s 2 g bob", "search ann", "search "} << QList<uint>{1, 2} << false << QStringList();
    QTest::newRow("both filters empty: not group-filtered")
        << QStringList{"s 1 A", "s 2 B", "groups A", "groups "} << QList<uint>{1, 2} << false << QStringList();
    // Nick "y" is hidden by the search alone; the flag reports only students hidden by their
    // group.
    QTest::newRow("a search hides a student, not group-filtered")
        << QStringList{"s 1 A x", "s 2 A y", "search x"} << QList<uint>{1} << false << QStringList();
    QTest::newRow("leaving removes the row, an unknown uid changes nothing")
        << QStringList{"s 1", "s 2", "leave 1", "leave 77"} << QList<uint>{2} << false << QStringList();
}

// Replays the steps of one row on a fresh model, then compares the end state only; order in
// between is not checked.
void TestUserListModel::rules()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<uint>, shown);
    QFETCH(bool, groupFiltered);
    QFETCH(QStringList, nicks);
    KX::UserListItemModel model;
    // Attached before the first step so that it watches each insertion, removal and reset; an
    // inconsistent model signal fails the test even when the final rows are right.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString &step : qAsConst(steps)) {
        apply(model, step);
        // Without this check the remaining steps would run on after an unknown one.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(shownUids(model), shown);
    QCOMPARE(model.headerData(0, Qt::Horizontal, 458).toBool(), groupFiltered);
    if (!nicks.isEmpty()) {
        QStringList got;
        for (const MultiSdk::UserInfo &info : model.shownUsers())
            got << QString::fromStdString(info.nick_name);
        QCOMPARE(got, nicks);
    }
}

// Checks which cells take clicks for each kind of user, then that each state slot switches its own
// bit and leaves the others alone.
void TestUserListModel::stateBitsAndClickable()
{
    KX::UserListItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.OnUserAdd(user(1, kStudent));
    model.OnUserAdd(user(2, kAssistant));
    // Rows: assistant 2, student 1.
    auto clickable = [&](int row) {
        QList<int> columns;
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.isItemClickable(model.index(row, c)))
                columns << c;
        return columns;
    };
    // Off stage, the assistant offers columns 2 and 5, the student also 6, 7 and 8. Going on stage
    // adds 3 and 4 for the student.
    QCOMPARE(clickable(0), (QList<int>{2, 5}));
    QCOMPARE(clickable(1), (QList<int>{2, 5, 6, 7, 8}));
    model.OnUserStageStateChange(1, true);
    QCOMPARE(clickable(1), (QList<int>{2, 3, 4, 5, 6, 7, 8}));

    // Pairs each slot with the bit it must switch. The stage bit 0x02 is left out because the
    // stage call above has already set it and it must last through the loop.
    const struct { void (KX::UserListItemModel::*slot)(uint, bool); uint bit; } changes[] = {
        {&KX::UserListItemModel::OnUserMicStateChange, 0x01}, {&KX::UserListItemModel::OnUserChatStateChange, 0x04},
        {&KX::UserListItemModel::OnUserKickStateChange, 0x08}, {&KX::UserListItemModel::OnUserAuthStateChange, 0x10},
        {&KX::UserListItemModel::OnUserBigHeadStateChange, 0x20}};
    for (const auto &s : changes) {
        (model.*s.slot)(1, true);
        QVERIFY(model.shownUsers().at(1).state_bits & s.bit);
        (model.*s.slot)(1, false);
        QVERIFY(!(model.shownUsers().at(1).state_bits & s.bit));
        // Events for a uid that is not listed change nothing.
        (model.*s.slot)(99, true);
    }
    // Exactly the stage bit remains: the five others were cleared again, and the calls for uid 99
    // did not spill onto this row.
    QCOMPARE(model.shownUsers().at(1).state_bits, uint(0x02));

    // 0x84 is Qt::AlignCenter, that is AlignVCenter (0x80) with AlignHCenter (0x04).
    QCOMPARE(model.index(0, 6).data(Qt::TextAlignmentRole).toInt(), 0x84);
    QCOMPARE(model.index(0, 6).data(Qt::FontRole).value<QFont>().pixelSize(), 12);
    // No such user in the user manager: an empty praise tool tip.
    QCOMPARE(model.index(1, 6).data(Qt::ToolTipRole).toString(), QString());
    QVERIFY(!model.index(0, 0).data(Qt::UserRole).isValid());
}

// Checks the header data on a bare model first, then the icon that a header view derives from the
// model set on its table.
void TestUserListModel::headerRoles()
{
    KX::UserListItemModel model;
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("    小组"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("    成员昵称"));
    QCOMPARE(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("移出"));
    // 0x80 centres vertically only, so this title keeps to the left, while section 5 is centred
    // both ways.
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x80);
    QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x84);
    QCOMPARE(model.headerData(3, Qt::Horizontal, 456).toBool(), false);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setOperable(true);
    model.setOperable(true);
    // Two calls with the same value give one reset: setting the state it already has must not make
    // views rebuild.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.headerData(7, Qt::Horizontal, 456).toBool(), true);

    // The header's filter icon: only while operable, "has" only while a student is hidden.
    KX::UserListTable table;
    auto *header = new KX::UserListHeaderView(&table);
    table.setHorizontalHeader(header);
    KX::UserListItemModel listed;
    table.setUserModel(&listed);
    QCOMPARE(header->filterIconPath(), QString());
    listed.setOperable(true);
    QCOMPARE(header->filterIconPath(), QStringLiteral(":/Image/UserList/filter_no_nor.png"));
    listed.OnUserAdd(user(1, kStudent, QStringLiteral("b")));
    listed.setGroupFilter({QStringLiteral("B")});
    // Group "b" does not match the filter "B", as case counts, so the student is hidden and the
    // icon changes.
    QCOMPARE(header->filterIconPath(), QStringLiteral(":/Image/UserList/filter_has_nor.png"));
    QVERIFY(!QPixmap(header->filterIconPath()).isNull());
}

// Cell data hands out the uid as a handle, and recordOf() looks it up anew, so a handle kept past
// the user's leaving fails cleanly.
void TestUserListModel::handleOutlivesNoReset()
{
    // A handle read before a reset finds nothing afterwards instead of a freed record.
    KX::UserListItemModel model;
    model.OnUserAdd(user(1, kStudent));
    model.OnUserAdd(user(2, kStudent));
    const QPersistentModelIndex second = model.index(1, 3);
    // Has to be read before the leave: the persistent index turns invalid with its row and would
    // then give 0.
    const uint handle = second.data().toUInt();
    model.OnUserLeave(user(2, kStudent));
    QVERIFY(!second.isValid());
    MultiSdk::UserInfo info;
    QVERIFY(!model.recordOf(handle, &info));
    QVERIFY(model.recordOf(1, &info));
    QCOMPARE(info.uid, 1u);
}

// Covers painting, icon files, the click guard and hover on a table that is really shown, since
// grabbing pixels and sending mouse events depend on its layout.
void TestUserListModel::assistantCellsAndTableGuards()
{
    KX::UserListTable table;
    auto *header = new KX::UserListHeaderView(&table);
    table.setHorizontalHeader(header);
    KX::UserListItemModel model;
    table.setUserModel(&model);
    model.OnUserAdd(user(1, kStudent, QStringLiteral("A")));
    model.OnUserAdd(user(2, kAssistant, QStringLiteral("A")));
    table.resize(900, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    // The assistant's row (0) has dashes in 6, 7, 8 and the off-stage dashes in 3 and 4.
    const QColor dash(0xBD, 0xBD, 0xBD);
    for (int column : {3, 4, 6, 7, 8})
        QCOMPARE(pixelOfCell(table, 0, column, QPoint(0, -1)), dash);
    // The student's row: its remove and chat icons, no dash across the centre.
    for (int column : {7, 8}) {
        bool anyDash = false;
        // Scans 17 pixels across the centre at the height where the dash was found in the
        // assistant's row; a single pixel of the dash colour counts as a dash.
        for (int dx = -8; dx <= 8; ++dx)
            anyDash |= pixelOfCell(table, 1, column, QPoint(dx, -1)) == dash;
        QVERIFY2(!anyDash, qPrintable(QString::number(column)));
    }
    QCOMPARE(KX::UserListItemDelegate::iconPath(2, false, true),
             QStringLiteral(":/image_svg/btn_userlist_onstage_unauthorized_hover.svg"));
    QCOMPARE(KX::UserListItemDelegate::iconPath(6, false, false),
             QStringLiteral(":/image_svg_invariable/btn_userlist_likes_none_normal.svg"));
    // Seven columns with both on and hover states make 28 paths, each of which must name an
    // existing resource.
    for (int column = 2; column <= 8; ++column)
        for (bool on : {true, false})
            for (bool hover : {true, false})
                QVERIFY2(QFile::exists(KX::UserListItemDelegate::iconPath(column, on, hover)),
                         qPrintable(KX::UserListItemDelegate::iconPath(column, on, hover)));

    // A table that is not operable ignores clicks and starts no guard.
    const QRect stage = table.visualRect(model.index(1, 2));
    // The model calls this student cell clickable, so only the table's not being operable can hold
    // the click back.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, stage.center());
    QVERIFY(!table.clickTimer().isActive());
    // Operable: a click on the nick name starts no guard either.
    table.setOperable(true);
    // Without mouse tracking, moves with no button pressed would not reach the viewport and hover
    // could not work.
    QVERIFY(table.hasMouseTracking());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model.index(1, 1)).center());
    QVERIFY(!table.clickTimer().isActive());
    QCOMPARE(table.clickTimer().interval(), 500);
    QVERIFY(table.clickTimer().isSingleShot());

    // Hover marks clickable cells only and leaving the table clears it.
    QTest::mouseMove(table.viewport(), table.visualRect(model.index(1, 5)).center());
    QTRY_COMPARE(table.itemDelegateOfList()->hoverIndex(), model.index(1, 5));
    QTest::mouseMove(table.viewport(), table.visualRect(model.index(1, 1)).center());
    QTRY_COMPARE(table.viewport()->cursor().shape(), Qt::ArrowCursor);
    // Moving to a cell that takes no click brings the arrow cursor but keeps the previous hover
    // index; it is cleared by leaving the table.
    QCOMPARE(table.itemDelegateOfList()->hoverIndex(), model.index(1, 5));
    QEvent leave(QEvent::Leave);
    // sendEvent() delivers at once, so the result is checked without waiting, unlike the mouse
    // moves above.
    QCoreApplication::sendEvent(&table, &leave);
    QVERIFY(!table.itemDelegateOfList()->hoverIndex().isValid());
}

// The popup adds one row to the items, and a row takes 26: five items give 6 x 26 = 156. Six would
// give 182, which is cut to the limit of 180, as is twenty.
void TestUserListModel::popupHeight_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("height");
    QTest::newRow("none") << 0 << 26;
    QTest::newRow("five") << 5 << 156;
    QTest::newRow("six") << 6 << 180;
    QTest::newRow("twenty") << 20 << 180;
}

void TestUserListModel::popupHeight()
{
    QFETCH(int, items);
    QFETCH(int, height);
    QList<WYXFilter::Data> list;
    for (int i = 0; i < items; ++i)
        list << WYXFilter::Data{QStringLiteral("g%1").arg(i), QStringLiteral("g%1").arg(i), false};
    KX::FilterGroupListWidget popup(list);
    QCOMPARE(popup.listWidget()->height(), height);
    QCOMPARE(popup.width(), 128);
    QCOMPARE(popup.rowCount(), items + 1);
    // Type 1 marks the extra row on top that stands for all groups; the items follow from row 1.
    QCOMPARE(popup.row(0)->type(), 1);
    QCOMPARE(popup.row(0)->data().text, QStringLiteral("全部"));
    // Holds for the empty list too: with no items the top row starts unchecked.
    QVERIFY(!popup.row(0)->isChecked());
    QCOMPARE(popup.okButton()->text(), QStringLiteral("确定"));
    QCOMPARE(popup.cancelButton()->text(), QStringLiteral("取消"));
}

// Checks that the top row and the item rows keep each other in step, whichever of them is clicked.
void TestUserListModel::popupAllRow()
{
    const QList<WYXFilter::Data> checked{{QStringLiteral("A"), QStringLiteral("A"), true},
                                         {QStringLiteral("B"), QStringLiteral("B"), true}};
    KX::FilterGroupListWidget allChecked(checked);
    QVERIFY(allChecked.row(0)->isChecked());

    const QList<WYXFilter::Data> mixed{{QStringLiteral("A"), QStringLiteral("A"), true},
                                       {QStringLiteral("B"), QStringLiteral("B"), false},
                                       {QStringLiteral("C"), QStringLiteral("C"), true}};
    KX::FilterGroupListWidget popup(mixed);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    auto click = [&](int row) { QTest::mouseClick(popup.row(row)->checkBox(), Qt::LeftButton); };
    QVERIFY(!popup.row(0)->isChecked());
    // From a mixed state the first click checks everything; the next one unchecks everything.
    click(0);
    for (int i = 0; i < popup.rowCount(); ++i)
        QVERIFY(popup.row(i)->isChecked());
    click(0);
    for (int i = 0; i < popup.rowCount(); ++i)
        QVERIFY(!popup.row(i)->isChecked());
    click(0);
    // Row 2 is item B. Unchecking it alone takes the mark off the top row, and checking it again
    // restores the mark, as all items are then checked.
    click(2);
    QVERIFY(!popup.row(0)->isChecked());
    click(2);
    QVERIFY(popup.row(0)->isChecked());

    // Hover colours an unchecked row; a checked row keeps its colour.
    click(1);
    // Item A was just unchecked, while row 2 is still checked and so shows the same colour as a
    // hovered row.
    KX::FilterGroupListItemWidget *row = popup.row(1);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &enter);
    QCOMPARE(row->backgroundColor(), QStringLiteral("#F5F5F5"));
    QCoreApplication::sendEvent(row, &leave);
    QCOMPARE(row->backgroundColor(), QStringLiteral("#FFFFFF"));
    QCOMPARE(popup.row(2)->backgroundColor(), QStringLiteral("#F5F5F5"));
}

// Cancel must report nothing, while OK reports the popup's id and the checked items. Each popup
// lives in its own block with its own spy, so signals cannot mix.
void TestUserListModel::popupResults()
{
    // The value is not tied to one type: one item carries a string, the other a bool.
    const QList<WYXFilter::Data> items{{QStringLiteral("A"), QStringLiteral("A"), true},
                                       {true, QStringLiteral("在线"), false}};
    {
        KX::FilterGroupListWidget popup(items);
        popup.setId(3);
        QSignalSpy done(&popup, &KX::FilterGroupListWidget::sigSelectFinished);
        popup.show();
        QTest::mouseClick(popup.cancelButton(), Qt::LeftButton);
        QCOMPARE(done.size(), 0);
        QVERIFY(!popup.isVisible());
    }
    {
        KX::FilterGroupListWidget popup(items);
        popup.setId(3);
        QSignalSpy done(&popup, &KX::FilterGroupListWidget::sigSelectFinished);
        popup.show();
        QTest::mouseClick(popup.row(1)->checkBox(), Qt::LeftButton);
        QTest::mouseClick(popup.okButton(), Qt::LeftButton);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().at(0).toInt(), 3);
        // Unchecking the only checked item still makes OK emit, with an empty list, so a receiver
        // can tell that from a cancel.
        QVERIFY(done.first().at(1).value<QList<WYXFilter::Data>>().isEmpty());
        QVERIFY(!popup.isVisible());
    }
    {
        KX::FilterGroupListWidget popup(items);
        QSignalSpy done(&popup, &KX::FilterGroupListWidget::sigSelectFinished);
        QTest::mouseClick(popup.okButton(), Qt::LeftButton);
        const auto result = done.first().at(1).value<QList<WYXFilter::Data>>();
        // The unchecked item is left out; only A comes back, with its value and its mark.
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first().value.toString(), QStringLiteral("A"));
        QVERIFY(result.first().checked);
    }
}

// The tests create widgets, so they need the application object that this macro sets up.
QTEST_MAIN(TestUserListModel)
#include "tst_userlistmodel.moc"
