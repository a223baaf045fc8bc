/*
 * Tests a sort key type, a filtering and sorting proxy model, a table view with automatic column
 * widths and a clickable header, and the shortening of text that is too wide. A small three-column
 * source model feeds most tests: its cells carry filter values, and its header marks which columns
 * can be filtered. Filters set on the proxy decide which rows remain and are also written back to
 * the source model's header, from where the header view picks its icon. Sorting reads its keys
 * from item roles instead of the displayed text. Results are checked through visible names, log
 * lines, column widths and counted pixels.
 */
#include "logcapture.h"
#include "psortfilterproxymodel.h"
#include "ptablehheaderview.h"
#include "ptableitemdelegate.h"
#include "ptableview.h"
#include "wyx_defines.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using WYX_DEFINES::SortData;
using namespace WYX_DEFINES;

// Lets QVariant hold a QList<int>, as the data table for the column widths needs. The declaration
// has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// The field order matters, since the tests fill rows by position, as in {"ann", 1, 10}. The filter
// values are variants so that they keep their type; the cell text is made from them separately.
struct Row
{
    QString name;
    QVariant group; // filter value of column 1
    QVariant level; // filter value of column 2
};

// Column 0: name (text filter); 1: group; 2: level. Columns 1 and 2 are filterable.
void fill(QStandardItemModel *model, const QList<Row> &rows)
{
    // Clearing also drops the columns and headers, so the column count is set again before any
    // header data: the model refuses header data for a section it does not have.
    model->clear();
    model->setColumnCount(3);
    for (const Row &row : rows) {
        QList<QStandardItem *> items;
        auto *name = new QStandardItem(row.name);
        auto *group = new QStandardItem(row.group.toString());
        // A cell holds three forms of its value. For group 1 the display text is "1", the value
        // that filters compare is the int 1, and the text for the list of filter values is "group
        // 1".
        group->setData(row.group, FilterValueRole);
        group->setData(QStringLiteral("group ") + row.group.toString(), FilterTextRole);
        auto *level = new QStandardItem(row.level.toString());
        level->setData(row.level, FilterValueRole);
        level->setData(QStringLiteral("level ") + row.level.toString(), FilterTextRole);
        // The model takes ownership of the three items.
        model->appendRow({name, group, level});
    }
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Name"));
    model->setHeaderData(1, Qt::Horizontal, QStringLiteral("Group"));
    model->setHeaderData(2, Qt::Horizontal, QStringLiteral("Level"));
    // Column 0 never gets this flag, and the header tests rely on it counting as not filterable.
    model->setHeaderData(1, Qt::Horizontal, true, HeaderFilterableRole);
    model->setHeaderData(2, Qt::Horizontal, true, HeaderFilterableRole);
}

// Reads the rows in proxy order, so one comparison covers both which rows pass and how they are
// sorted.
QStringList visibleNames(const QAbstractItemModel &proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << proxy.index(row, 0).data().toString();
    return names;
}

// Makes a key from nested braces: key({{1, 1}, {5, 0}}) holds two pairs, compared from left to
// right.
SortData key(std::initializer_list<QPair<QVariant, QVariant>> pairs)
{
    SortData data;
    for (const auto &pair : pairs)
        data.append(pair);
    return data;
}

// Writes a 14 by 14 square of one colour, so that counting pixels of that colour shows which icon
// was drawn. Returns an empty path if the file cannot be opened; an existing file of the same name
// is overwritten.
QString writeSquareIcon(const QTemporaryDir &dir, const QString &name, const QString &colour)
{
    const QString path = dir.filePath(name + QStringLiteral(".svg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" "
                              "height=\"14\"><rect width=\"14\" height=\"14\" fill=\"%1\"/></svg>")
                   .arg(colour)
                   .toUtf8());
    // The file is closed, and its content flushed, when it goes out of scope here, so the caller
    // can load the icon at once.
    return path;
}

// Counts exact matches of red, green and blue; the mask drops alpha. Points outside the image are
// skipped, so the rectangle may extend past it.
int countColour(const QImage &image, const QRect &rect, QRgb colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

} // namespace

// Each slot builds its own models and views, so no test depends on one that ran before it.
class TestTableView : public QObject
{
    Q_OBJECT

private slots:
    void sortDataOrder_data();
    void sortDataOrder();
    void sortDataMetaType();
    void valueFilters();
    void filterStateReachesHeader();
    void clearAndNewSourceModel();
    void columnValues();
    void sortsByPrimaryThenSecondaryKey();
    void proxyPassesTester();
    void columnWidths_data();
    void columnWidths();
    void relayoutOnlyOnNewWidth();
    void headerClicks();
    void headerHoverAndIcons();
    void fittedText();
};

void TestTableView::sortDataOrder_data()
{
    QTest::addColumn<SortData>("left");
    QTest::addColumn<SortData>("right");
    QTest::addColumn<int>("order"); // -1 left first, 0 equal, 1 right first
    // The first value decides, so {1, 9} comes before {2, 0} although 9 is greater than 0.
    QTest::newRow("first value") << key({{1, 9}}) << key({{2, 0}}) << -1;
    QTest::newRow("second value breaks tie") << key({{1, QStringLiteral("a")}})
                                             << key({{1, QStringLiteral("b")}}) << -1;
    // The first pairs are equal, so the second ones decide: 5 is greater than 3, and the right key
    // comes first.
    QTest::newRow("later pair") << key({{1, 1}, {5, 0}}) << key({{1, 1}, {3, 0}}) << 1;
    // A key that is the start of a longer one sorts before it, even if the additional pair holds
    // nothing but zeros.
    QTest::newRow("prefix is shorter") << key({{1, 1}}) << key({{1, 1}, {0, 0}}) << -1;
    QTest::newRow("empty first") << SortData() << key({{0, 0}}) << -1;
    QTest::newRow("equal") << key({{3, QStringLiteral("x")}, {4, 4}})
                           << key({{3, QStringLiteral("x")}, {4, 4}}) << 0;
    QTest::newRow("strings") << key({{QStringLiteral("abd"), 0}})
                             << key({{QStringLiteral("abc"), 0}}) << 1;
}

// One expected sign fixes three results, so the operators must agree with each other: for order 0
// neither side is less and both are equal.
void TestTableView::sortDataOrder()
{
    QFETCH(SortData, left);
    QFETCH(SortData, right);
    QFETCH(int, order);
    QCOMPARE(left < right, order < 0);
    QCOMPARE(right < left, order > 0);
    QCOMPARE(left == right, order == 0);
}

void TestTableView::sortDataMetaType()
{
    // The lookup by name returns the id of the C++ type only if the type is registered under
    // exactly this qualified name.
    QCOMPARE(QMetaType::type("WYX_DEFINES::SortData"), qMetaTypeId<SortData>());
    const SortData k = key({{1, 2}});
    // A wrapped key comes back unchanged. In the list below, the inner list {1, 2} becomes a pair,
    // and the bare 7 becomes a pair whose second value is invalid.
    QCOMPARE(SortData::fromVariant(QVariant::fromValue(k)), k);
    // A plain list converts; a value that cannot be converted is an empty key.
    QCOMPARE(SortData::fromVariant(QVariantList({QVariantList({1, 2}), 7})),
             key({{1, 2}, {7, QVariant()}}));
    QVERIFY(SortData::fromVariant(QVariant(42)).isEmpty());
    QVERIFY(SortData::fromVariant(QVariant()).isEmpty());
}

void TestTableView::valueFilters()
{
    QStandardItemModel model;
    fill(&model, {{QStringLiteral("ann"), 1, 10}, {QStringLiteral("bob"), 2, 20},
                  {QStringLiteral("cat"), 1, 20}, {QStringLiteral("dan"), 3, 10},
                  {QStringLiteral("eve"), 2, 10}});
    PSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);

    // An empty list of values means that the column is not filtered, not that it rejects
    // everything.
    proxy.doFilter(1, {}, true);
    QCOMPARE(proxy.rowCount(), 5);

    // The values for one column are alternatives: groups 1 and 2 pass, and only dan with group 3
    // drops out.
    proxy.doFilter(1, {1, 2}, true);
    QCOMPARE(visibleNames(proxy),
             QStringList({"ann", "bob", "cat", "eve"}));
    // Every filtered column must accept the row.
    proxy.doFilter(2, {10}, true);
    // bob and cat pass the group filter but have level 20, so the level filter removes them.
    QCOMPARE(visibleNames(proxy), QStringList({"ann", "eve"}));

    // Then the text filter decides.
    proxy.setFilterRegularExpression(QStringLiteral("^e"));
    QCOMPARE(visibleNames(proxy), QStringList({"eve"}));
    // The model has no column 7, so the text filter stops taking part, while both value filters
    // stay in force.
    proxy.setFilterKeyColumn(7);
    QCOMPARE(visibleNames(proxy), QStringList({"ann", "eve"}));

    // Values compare with ==: a string "1" is not the int 1.
    proxy.doFilter(2, {}, true);
    proxy.doFilter(1, {QStringLiteral("x")}, true);
    // A list of values that matches no row hides all of them, unlike the empty list above.
    QCOMPARE(proxy.rowCount(), 0);
}

void TestTableView::filterStateReachesHeader()
{
    QStandardItemModel model;
    fill(&model, {{QStringLiteral("ann"), 1, 10}, {QStringLiteral("bob"), 2, 20}});
    PSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Reads the flag from the source model, not from the proxy, because that is where the filter
    // state has to arrive.
    auto filtered = [&](int column) {
        return model.headerData(column, Qt::Horizontal, HeaderFilteredRole).toBool();
    };

    LogCapture log;
    proxy.doFilter(1, {2}, true);
    QVERIFY(filtered(1));
    QCOMPARE(proxy.rowCount(), 1);
    // The exact log text is compared, so a change to its wording or field order has to be made
    // here too.
    QVERIFY(log.contains(QStringLiteral("section=1,filterDatas.count()=1,needUpdate=1")));
    QVERIFY(log.contains(QStringLiteral("section=1,filtered=1")));

    proxy.doFilter(1, {}, true);
    QVERIFY(!filtered(1));
    QCOMPARE(proxy.rowCount(), 2);

    // Without needUpdate neither the header nor the rows change yet.
    proxy.doFilter(2, {10}, false);
    // The values are stored but not yet applied: with the level filter in force, bob with level 20
    // would be gone and the count would be 1.
    QVERIFY(!filtered(2));
    QCOMPARE(proxy.rowCount(), 2);
    QCOMPARE(proxy.filterValues(2), QList<QVariant>({10}));
}

void TestTableView::clearAndNewSourceModel()
{
    QStandardItemModel model;
    fill(&model, {{QStringLiteral("ann"), 1, 10}, {QStringLiteral("bob"), 2, 20}});
    PSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.doFilter(1, {1}, true);
    proxy.doFilter(2, {10}, true);
    QCOMPARE(proxy.rowCount(), 1);

    proxy.clear();
    QVERIFY(proxy.filterValues(1).isEmpty());
    QVERIFY(!model.headerData(1, Qt::Horizontal, HeaderFilteredRole).toBool());
    QVERIFY(!model.headerData(2, Qt::Horizontal, HeaderFilteredRole).toBool());
    QCOMPARE(proxy.rowCount(), 1); // clear does not filter again by itself
    // Runs the filter again, now without any values, so the hidden row returns.
    proxy.invalidate();
    QCOMPARE(proxy.rowCount(), 2);

    // Sets a filter again, so that the change of source model below has some state to drop.
    proxy.doFilter(2, {20}, true);
    QStandardItemModel other;
    fill(&other, {{QStringLiteral("cat"), 1, 10}});
    LogCapture log;
    proxy.setSourceModel(&other);
    QVERIFY(proxy.filterValues(2).isEmpty());
    // This looks at the old source model: the proxy has to reset the flag there as well, or that
    // header would go on showing a filter nobody applies.
    QVERIFY(!model.headerData(2, Qt::Horizontal, HeaderFilteredRole).toBool());
    // cat has level 10, so it would be hidden if the filter for level 20 had survived the change.
    QCOMPARE(proxy.rowCount(), 1);
    QVERIFY(log.contains(QStringLiteral("Enter")));
}

void TestTableView::columnValues()
{
    QStandardItemModel model;
    fill(&model, {{QStringLiteral("a"), 3, 0}, {QStringLiteral("b"), 1, 0},
                  {QStringLiteral("c"), 3, 0}, {QStringLiteral("d"), 2, 0}});
    // Rows 0 and 2 share group 3 but get different texts, which shows below that the first row's
    // text is used for a repeated value.
    model.item(0, 1)->setData(QStringLiteral("three, first"), FilterTextRole);
    model.item(2, 1)->setData(QStringLiteral("three, later"), FilterTextRole);

    PSortFilterProxyModel proxy;
    // Without a source model there is nothing to list.
    QVERIFY(proxy.columnValues(1).isEmpty());
    proxy.setSourceModel(&model);
    // Stores the filter without applying it. The list must then show 2 and 3 as checked, and 1 as
    // unchecked although the filter leaves it out.
    proxy.doFilter(1, {2, 3}, false);

    const QList<WYXFilter::Data> values = proxy.columnValues(1);
    // The groups 3, 1, 3, 2 come out as the distinct values 1, 2, 3 in ascending order, not in row
    // order.
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(0).value, QVariant(1));
    QCOMPARE(values.at(0).text, QStringLiteral("group 1"));
    QVERIFY(!values.at(0).checked);
    QCOMPARE(values.at(1).value, QVariant(2));
    QVERIFY(values.at(1).checked);
    QCOMPARE(values.at(2).value, QVariant(3));
    QCOMPARE(values.at(2).text, QStringLiteral("three, first"));
    QVERIFY(values.at(2).checked);

    // The valid columns are 0 to 2, so both neighbours of that range give an empty list.
    QVERIFY(proxy.columnValues(-1).isEmpty());
    QVERIFY(proxy.columnValues(3).isEmpty());
}

void TestTableView::sortsByPrimaryThenSecondaryKey()
{
    QStandardItemModel model(0, 1);
    // Adds one row with its keys. A default QVariant as the secondary key stands for no secondary
    // key at all.
    auto add = [&](const QString &name, const SortData &primary, const QVariant &secondary) {
        auto *item = new QStandardItem(name);
        item->setData(QVariant::fromValue(primary), PrimarySortRole);
        item->setData(secondary, SecondarySortRole);
        model.appendRow(item);
    };
    add(QStringLiteral("late"), key({{2, 0}}), QVariant());
    add(QStringLiteral("tieB"), key({{1, 0}}), QVariant::fromValue(key({{0, 2}})));
    add(QStringLiteral("tieA"), key({{1, 0}}), QVariant::fromValue(key({{0, 1}})));
    add(QStringLiteral("longer"), key({{0, 0}, {0, 0}}), QVariant());
    add(QStringLiteral("prefix"), key({{0, 0}}), QVariant());
    // A key given as a plain list is converted.
    add(QStringLiteral("list"), SortData(), QVariant());
    // Item 5 is the row just added; its empty key is replaced by {1, 5} in list form, which
    // belongs between {1, 0} and {2, 0}.
    model.item(5)->setData(QVariantList({QVariantList({1, 5})}), PrimarySortRole);

    PSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0, Qt::AscendingOrder);
    // prefix {0, 0} comes before longer, which starts with the same pair. tieA and tieB share {1,
    // 0}, so their secondary keys 1 and 2 decide. Then follow list with {1, 5} and late with {2,
    // 0}.
    QCOMPARE(visibleNames(proxy),
             QStringList({"prefix", "longer", "tieA", "tieB", "list", "late"}));
    proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(visibleNames(proxy).first(), QStringLiteral("late"));
}

void TestTableView::proxyPassesTester()
{
    QStandardItemModel model;
    fill(&model, {{QStringLiteral("ann"), 1, 10}, {QStringLiteral("bob"), 2, 20},
                  {QStringLiteral("cat"), 1, 20}});
    PSortFilterProxyModel proxy;
    // Attached while the proxy is still empty, so that setting the source, filtering, sorting,
    // inserting and detaching all happen under its checks.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&model);
    proxy.doFilter(1, {1}, true);
    proxy.sort(0, Qt::DescendingOrder);
    proxy.doFilter(1, {}, true);
    // The row arrives through the source while the proxy is sorted, so the proxy has to find its
    // place and announce the insertion itself.
    model.appendRow({new QStandardItem(QStringLiteral("dan")), new QStandardItem(), new QStandardItem()});
    proxy.clear();
    proxy.setSourceModel(nullptr);
}

// The expected widths share the view's width equally among the visible columns, rounded down; the
// last visible one takes the rest plus 2. For 301 and three columns that is 100, 100 and 301 - 200
// + 2 = 103.
void TestTableView::columnWidths_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("viewWidth");
    QTest::addColumn<QList<int>>("widths"); // of every column; -1 for an untouched hidden one

    QTest::newRow("3 visible, 301 wide") << 3 << QList<int>() << 301 << QList<int>({100, 100, 103});
    // A width of 4 is laid out as if it were 10: 10 / 2 = 5, and 10 - 5 + 2 = 7 for the last
    // column.
    QTest::newRow("narrower than 10") << 2 << QList<int>() << 4 << QList<int>({5, 7});
    // The hidden column gets no share: 300 / 2 = 150, and 300 - 150 + 2 = 152 for the last one.
    QTest::newRow("hidden middle column") << 3 << QList<int>({1}) << 300
                                          << QList<int>({150, -1, 152});
    QTest::newRow("one column") << 1 << QList<int>() << 250 << QList<int>({252});
}

void TestTableView::columnWidths()
{
    QFETCH(int, columns);
    QFETCH(QList<int>, hidden);
    QFETCH(int, viewWidth);
    QFETCH(QList<int>, widths);

    QStandardItemModel model(2, columns);
    QWidget window; // a child may be narrower than a window
    PTableView view(&window);
    view.horizontalHeader()->setMinimumSectionSize(1); // the style's minimum would clamp
    view.setModel(&model);
    for (int column : hidden)
        view.setColumnHidden(column, true);
    // The view is never shown, so no resize event is delivered for this. The widths have to come
    // from switching automatic widths on afterwards.
    view.resize(viewWidth, 120);
    // Makes sure that the width was not clamped, since the expected numbers depend on it.
    QCOMPARE(view.width(), viewWidth);
    view.setAutoColumnWidth(true);
    QVERIFY(view.autoColumnWidth());
    for (int column = 0; column < columns; ++column) {
        if (widths.at(column) >= 0)
            QCOMPARE(view.columnWidth(column), widths.at(column));
    }
}

void TestTableView::relayoutOnlyOnNewWidth()
{
    QStandardItemModel model(2, 2);
    PTableView view;
    QCOMPARE(view.objectName(), QStringLiteral("PraiseRankingTableView"));
    QCOMPARE(view.selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!view.verticalHeader()->isVisible() || view.verticalHeader()->isHidden());
    view.setModel(&model);
    view.resize(200, 100);
    view.setAutoColumnWidth(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Starts after the first layout, so any layout line captured from here on comes from the
    // resizes below.
    LogCapture log;
    // Only the height changes. Pending events are processed before the check, so that a delayed
    // layout would be noticed too.
    view.resize(200, 150);
    QCoreApplication::processEvents();
    QVERIFY(!log.contains(QStringLiteral("m_adjuestWidth=")));

    // 260 / 2 = 130 for the first column and 260 - 130 + 2 = 132 for the last. The log line also
    // shows that 200 was remembered as the width of the previous layout.
    view.resize(260, 150);
    QTRY_COMPARE(view.columnWidth(0), 130);
    QCOMPARE(view.columnWidth(1), 132);
    QVERIFY(log.contains(QStringLiteral("m_adjuestWidth=200,width=260")));

    view.setAutoColumnWidth(false);
    view.resize(300, 150);
    QCoreApplication::processEvents();
    // With automatic widths off, the column keeps 130 instead of growing to 300 / 2 = 150.
    QCOMPARE(view.columnWidth(0), 130);
}

void TestTableView::headerClicks()
{
    QStandardItemModel model;
    fill(&model, {{QStringLiteral("ann"), 1, 10}});
    PTableView view;
    view.setModel(&model);
    view.resize(300, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PTableHHeaderView *header = view.tableHeader();
    QCOMPARE(header->objectName(), QStringLiteral("PTableHHeaderView"));
    QSignalSpy spy(&view, &PTableView::sigSectionClicked);
    // Gives the middle of a section in viewport coordinates, which the mouse events below need
    // because they are sent to the header's viewport.
    auto centre = [&](int section) {
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                      header->height() / 2);
    };

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre(1));
    QCOMPARE(spy.count(), 1);
    // The view, not the header, is watched here, so this also covers passing the section number
    // on.
    QCOMPARE(spy.takeFirst().at(0).toInt(), 1);

    // A press in one section and a release in another is no click, and neither is the right
    // button.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, centre(0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, centre(2));
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, centre(2));
    QCOMPARE(spy.count(), 0);
}

void TestTableView::headerHoverAndIcons()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    QStandardItemModel model;
    fill(&model, {{QStringLiteral("ann"), 1, 10}});
    // Each state has its own colour: red for normal, green for hovered, blue for filtered. Both
    // columns share the same three files.
    for (int column : {1, 2}) {
        model.setHeaderData(column, Qt::Horizontal, writeSquareIcon(dir, "n", "#ff0000"),
                            HeaderFilterIconRole);
        model.setHeaderData(column, Qt::Horizontal, writeSquareIcon(dir, "h", "#00ff00"),
                            HeaderFilterIconHoverRole);
        model.setHeaderData(column, Qt::Horizontal, writeSquareIcon(dir, "f", "#0000ff"),
                            HeaderFilteredIconRole);
    }
    model.setHeaderData(0, Qt::Horizontal, writeSquareIcon(dir, "n", "#ff0000"),
                        HeaderFilterIconRole); // not filterable: never drawn
    PSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    PTableView view;
    // The header sees the proxy, so the icon paths and flags set on the source model reach it
    // through the proxy.
    view.setModel(&proxy);
    view.resize(330, 120);
    view.setAutoColumnWidth(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PTableHHeaderView *header = view.tableHeader();
    auto sectionRect = [&](int section) {
        return QRect(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                     header->height());
    };
    // Asks the header itself where the icon goes, so the pixel counts follow its real placement
    // and do not repeat the geometry.
    auto iconArea = [&](int section) {
        return header->iconRect(sectionRect(section),
                                model.headerData(section, Qt::Horizontal).toString(),
                                QSize(14, 14));
    };
    auto grab = [&] { return header->viewport()->grab().toImage(); };

    // The icon sits right of the centre by half the estimated text width.
    const QRect groupIcon = iconArea(1);
    // "Group" has 5 letters, estimated at 12 pixels each plus 6, which makes 66; half of that puts
    // the icon 33 pixels right of the centre.
    QCOMPARE(groupIcon.left(), sectionRect(1).center().x() + (5 * 12 + 6) / 2);
    QImage image = grab();
    // The icon has 14 * 14 = 196 pixels; asking for more than 150 leaves room for blended edges.
    QVERIFY(countColour(image, groupIcon, red) > 150);
    QCOMPARE(countColour(image, sectionRect(0), red), 0);

    // Hovering a filterable section: hand cursor and the hover icon.
    QTest::mouseMove(header->viewport(), sectionRect(1).center());
    QTRY_COMPARE(header->hoveredSection(), 1);
    QCOMPARE(header->viewport()->cursor().shape(), Qt::PointingHandCursor);
    image = grab();
    QVERIFY(countColour(image, groupIcon, green) > 150);
    // Hovering changes one section only: column 2 keeps its normal icon.
    QVERIFY(countColour(image, iconArea(2), red) > 150);

    // A section that is not filterable: arrow cursor and no hover.
    QTest::mouseMove(header->viewport(), sectionRect(0).center());
    // -1 stands for no hovered section, and leaving a filterable section has to restore it along
    // with the cursor.
    QTRY_COMPARE(header->hoveredSection(), -1);
    QCOMPARE(header->viewport()->cursor().shape(), Qt::ArrowCursor);

    // A filtered column shows the filtered icon.
    proxy.doFilter(2, {10}, true);
    // doFilter has set the flag in the source header, and the header view reads it back through
    // the proxy when it paints this section.
    view.updateHeaderSection(2);
    image = grab();
    QVERIFY(countColour(image, iconArea(2), blue) > 150);

    // With left alignment the icon follows the text from the section's left edge.
    view.setHeaderAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view.setHeaderIconOffset(4);
    const QRect leftIcon = iconArea(1);
    // The full text estimate counts here, not half of it: 66 pixels from the left edge, less the
    // offset of 4, makes 62. A positive offset thus moves the icon towards the text.
    QCOMPARE(leftIcon.left(), sectionRect(1).left() + 5 * 12 + 6 - 4);
}

void TestTableView::fittedText()
{
    QImage image(300, 40, QImage::Format_ARGB32);
    // Nothing is drawn; the painter only supplies the font and the device for measuring text.
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(14);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("abcdefghij");
    const int align = Qt::AlignLeft | Qt::AlignVCenter;
    auto fitted = [&](int width) {
        return PTableItemDelegate::fittedText(&painter, QRect(0, 0, width, 30), align, text);
    };

    // A text that fits comes back unchanged, without dots.
    QCOMPARE(fitted(metrics.horizontalAdvance(text) + 4), text);

    // Just wide enough for four letters and the dots, with one pixel to spare.
    const int width = metrics.horizontalAdvance(QStringLiteral("abcd...")) + 1;
    const QString cut = fitted(width);
    QCOMPARE(cut, QStringLiteral("abcd..."));
    // One letter more would be too wide, which proves that the result keeps the longest start that
    // fits.
    QVERIFY(painter.boundingRect(QRect(0, 0, width, 30), align, QStringLiteral("abcde..."))
                .width() > width);

    // Two pixels do not even hold the dots, yet they are returned rather than an empty text. An
    // empty text stays empty at the same width.
    QCOMPARE(fitted(2), QStringLiteral("..."));
    QCOMPARE(PTableItemDelegate::fittedText(&painter, QRect(0, 0, 2, 30), align, QString()),
             QString());
}

QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
