/*
 * Tests a tree-backed item model, the column view that browses it and the delegate that paints its
 * rows. Each test but the empty-model one builds the same seven-node tree, wraps its root in a
 * model and turns node pointers into indexes through the parent chain. The nodes' checked flags
 * are the shared state: the model derives its current index and path marks from them, the view
 * moves them as the selection changes, and the delegate's colours follow them. Tests therefore set
 * a flag directly on a node, or go through the model or view, and then compare indexes, signals,
 * widths or painted pixels.
 */
#include "logcapture.h"
#include "pcolumnmodel.h"
#include "pcolumnsnoteitemdelegate.h"
#include "pcolumnview.h"
#include "pixelcheck.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// root(1) ─ a(2) ─ a1(3) ─ a1x(4), a1y(5)
//         │      └ a2(6)
//         └ b(7)
struct Tree
{
    // Members initialise in declaration order, so a parent must stay above the children appended
    // to it. The values follow a depth-first walk, which is why the subtree of a is expected as 2,
    // 3, 4, 5, 6.
    PColumnNode *root = new PColumnNode(1, QStringLiteral("root"));
    PColumnNode *a = root->appendChild(new PColumnNode(2, QStringLiteral("a")));
    PColumnNode *a1 = a->appendChild(new PColumnNode(3, QStringLiteral("a1")));
    PColumnNode *a1x = a1->appendChild(new PColumnNode(4, QStringLiteral("a1x")));
    PColumnNode *a1y = a1->appendChild(new PColumnNode(5, QStringLiteral("a1y")));
    PColumnNode *a2 = a->appendChild(new PColumnNode(6, QStringLiteral("a2")));
    PColumnNode *b = root->appendChild(new PColumnNode(7, QStringLiteral("b")));
};

// Builds the index from the root down, using each node's own row. For a1y that is index(0, 0) for
// the root, then row 0 (a), row 0 (a1) and row 1 (a1y).
QModelIndex indexOf(const PColumnModel &model, const PColumnNode *node)
{
    // A node without a parent ends the recursion and maps to the single top-level row, so the node
    // passed in must belong to the model's tree.
    if (!node->parent)
        return model.index(0, 0);
    return model.index(node->row, 0, indexOf(model, node->parent));
}

QColor colourOf(const PColumnModel &model, const PColumnNode *node, int role)
{
    return model.data(indexOf(model, node), role).value<QColor>();
}

// Pixels of a colour (within a small distance) inside a rectangle of an image.
int countNear(const QImage &image, const QRect &rect, const QColor &colour)
{
    return PixelCheck::countNear(image, rect, colour, 39);
}

} // namespace

class TestColumnBrowser : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void modelPassesTester();
    void roles();
    void currentIndexAndSubtree();
    void setDataReportsChanges();
    void clicksOpenColumnsUpToThree();
    void clickOnLeafOpensNoColumn();
    // QtTest does not run a slot ending in _data as a test; it calls it to fill the rows for the
    // slot of the same name.
    void columnWidth_data();
    void columnWidth();
    void delegateHighlightsPath();
};

void TestColumnBrowser::emptyModel()
{
    PColumnModel model(nullptr);
    // The tester checks the model on construction and again when the model emits change signals; a
    // broken rule counts as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.currentIndex().isValid());
    QVERIFY(model.currentSubtreeValues().isEmpty());
}

void TestColumnBrowser::modelPassesTester()
{
    Tree tree;
    tree.a1->checked = true;
    PColumnModel model(tree.root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 1);
    // The root is itself a visible row, so the top level has one row and the two children a and b
    // sit below it.
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);
    // Rows outside the tree are not the root in disguise.
    QVERIFY(!model.index(1, 0).isValid());
    // There is one column only, and the root has two children, so column 1 and child row 5 must
    // both give invalid indexes.
    QVERIFY(!model.index(0, 1).isValid());
    QVERIFY(!model.index(5, 0, model.index(0, 0)).isValid());
    QCOMPARE(model.parent(indexOf(model, tree.a1x)), indexOf(model, tree.a1));
    QVERIFY(!model.parent(model.index(0, 0)).isValid());

    // The tester is still attached here, so the changes a real view makes to the model while its
    // selection moves are checked as well.
    PColumnView view;
    view.setModel(&model);
    view.setCurrentIndex(indexOf(model, tree.a));
    view.setCurrentIndex(indexOf(model, tree.a2));
}

void TestColumnBrowser::roles()
{
    Tree tree;
    tree.a1x->checked = true;
    PColumnModel model(tree.root);
    const QModelIndex a1x = indexOf(model, tree.a1x);
    const QModelIndex a = indexOf(model, tree.a);
    const QModelIndex b = indexOf(model, tree.b);

    QCOMPARE(model.data(a1x).toString(), QStringLiteral("a1x"));
    QCOMPARE(model.data(a1x, Qt::FontRole).value<QFont>().pixelSize(), 14);
    // 132 is horizontal centring (4) plus vertical centring (128).
    QCOMPARE(model.data(a1x, Qt::TextAlignmentRole).toInt(), 132);
    QCOMPARE(model.data(a1x, Qt::SizeHintRole).toSize(), QSize(50, 30));
    QCOMPARE(model.data(a1x, PColumnModel::ValueRole).toInt(), 4);
    QCOMPARE(model.data(a1x, PColumnModel::CheckedRole).toUInt(), 1u);
    QCOMPARE(model.data(b, PColumnModel::CheckedRole).toUInt(), 0u);

    QCOMPARE(colourOf(model, tree.a1x, Qt::BackgroundRole), QColor(0x55, 0x55, 0x55));
    // An alpha of 0 proves that a transparent colour was returned: a missing value would turn into
    // a default QColor, whose alpha is 255.
    QCOMPARE(colourOf(model, tree.a, Qt::BackgroundRole).alpha(), 0);
    // Two levels above the checked node: teal text, marked as on the path.
    QCOMPARE(colourOf(model, tree.a, Qt::ForegroundRole), QColor(0x03, 0xB5, 0xAD));
    QCOMPARE(model.data(a, PColumnModel::CheckedDescendantRole).toInt(), 1);
    QCOMPARE(colourOf(model, tree.b, Qt::ForegroundRole), QColor(Qt::white));
    QCOMPARE(model.data(b, PColumnModel::CheckedDescendantRole).toInt(), 0);
    QCOMPARE(model.data(a, PColumnModel::HasChildrenRole).toInt(), 1);
    QCOMPARE(model.data(b, PColumnModel::HasChildrenRole).toInt(), 0);

    // A role the model has no value for.
    QVERIFY(!model.data(a, Qt::ToolTipRole).isValid());
    // Item delegates draw a check box once this role holds a value, so the checked state is
    // offered through CheckedRole instead.
    QVERIFY(!model.data(a, Qt::CheckStateRole).isValid());

    // An index without a node.
    QCOMPARE(model.data(QModelIndex(), PColumnModel::ValueRole), QVariant(QString()));
    QCOMPARE(model.data(QModelIndex(), Qt::ForegroundRole).value<QColor>().alpha(), 0);
}

// The flags are written straight to the nodes without telling the model, so the current index has
// to reflect the tree as it is at the time of the call.
void TestColumnBrowser::currentIndexAndSubtree()
{
    Tree tree;
    PColumnModel model(tree.root);
    QVERIFY(!model.currentIndex().isValid());
    QVERIFY(model.currentSubtreeValues().isEmpty());

    tree.a->checked = true;
    tree.a1y->checked = true; // a later checked node: the first in the walk wins
    LogCapture log;
    QCOMPARE(model.currentIndex(), indexOf(model, tree.a));
    QVERIFY(log.contains(QStringLiteral("node->text=a")));
    // The subtree starts with the node itself and goes depth first; b (7) lies outside it.
    QCOMPARE(model.currentSubtreeValues(), QVariantList({2, 3, 4, 5, 6}));

    QVERIFY(model.setData(indexOf(model, tree.a), false, Qt::EditRole));
    QCOMPARE(model.currentIndex(), indexOf(model, tree.a1y));
}

void TestColumnBrowser::setDataReportsChanges()
{
    Tree tree;
    PColumnModel model(tree.root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex a1x = indexOf(model, tree.a1x);

    QVERIFY(model.setData(a1x, true, Qt::EditRole));
    QCOMPARE(model.data(a1x, PColumnModel::CheckedRole).toUInt(), 1u);
    // The node itself, then each ancestor up to the root, whose marks follow it.
    QList<QModelIndex> touched;
    // The first signal argument is the top-left index. qAsConst keeps the loop from detaching the
    // spy's list.
    for (const QList<QVariant> &args : qAsConst(changed))
        touched << args.at(0).toModelIndex();
    // The order is bottom-up with one signal per node, because a dataChanged range can only cover
    // items that share a parent.
    QCOMPARE(touched, QList<QModelIndex>({a1x, indexOf(model, tree.a1), indexOf(model, tree.a),
                                          indexOf(model, tree.root)}));

    changed.clear();
    QVERIFY(model.setData(a1x, true, Qt::EditRole)); // nothing to change
    QVERIFY(changed.isEmpty());
    // A role other than EditRole and an invalid index are refused with false, while the repeated
    // value above returns true; none of the three emits a signal.
    QVERIFY(!model.setData(a1x, false, Qt::DisplayRole));
    QVERIFY(!model.setData(QModelIndex(), false, Qt::EditRole));
    QVERIFY(changed.isEmpty());
    QCOMPARE(model.data(a1x, PColumnModel::CheckedRole).toUInt(), 1u);
}

// The number of columns is the depth of the current node plus one for its children: 2 for the
// root, 3 for a, 4 for a1. The view's width follows at 120 per column but stops at three columns.
void TestColumnBrowser::clicksOpenColumnsUpToThree()
{
    Tree tree;
    PColumnModel model(tree.root);
    PColumnView view;
    QSignalSpy spy(&view, &PColumnView::sigColumnChanged);
    view.clickIndex(QModelIndex());
    QCOMPARE(spy.count(), 0);
    // The root becomes current with the model (the first column's first item); the click lands
    // on it too.
    view.setModel(&model);
    view.clickIndex(model.index(0, 0));
    QCOMPARE(view.currentIndex(), model.index(0, 0));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(tree.root->checked);
    QCOMPARE(view.columnCount(), 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), 2);
    QCOMPARE(view.width(), 2 * 120);
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Changing the current index in code has the same effect as a click: the checked flag moves
    // from the root to a.
    view.setCurrentIndex(indexOf(model, tree.a));
    QVERIFY(!tree.root->checked);
    QVERIFY(tree.a->checked);
    QCOMPARE(view.columnCount(), 3);
    QCOMPARE(view.width(), 3 * 120);
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Four levels deep: still three columns wide, now with a scroll bar.
    view.setCurrentIndex(indexOf(model, tree.a1));
    QCOMPARE(view.columnCount(), 4);
    // The signal carries the real number of columns, 4, not the three that fit in the width.
    QCOMPARE(spy.last().at(0).toInt(), 4);
    QCOMPARE(view.width(), 3 * 120);
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(model.currentIndex(), indexOf(model, tree.a1));

    // Keys do not move through the tree.
    QTest::keyClick(&view, Qt::Key_Down);
    // a1 has the sibling a2 right below it, so a view that handled the Down key would have moved
    // there.
    QCOMPARE(model.currentIndex(), indexOf(model, tree.a1));
}

void TestColumnBrowser::clickOnLeafOpensNoColumn()
{
    Tree tree;
    PColumnModel model(tree.root);
    PColumnView view;
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.clickIndex(model.index(0, 0));
    view.setCurrentIndex(indexOf(model, tree.a));
    // Both spies start after the walk down to a, so they record nothing but the step from a to a2.
    QSignalSpy spy(&view, &PColumnView::sigColumnChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    view.setCurrentIndex(indexOf(model, tree.a2));
    QVERIFY(tree.a2->checked);
    QVERIFY(!tree.a->checked);
    QCOMPARE(view.columnCount(), 3); // 1 + its two ancestors
    // With a current there were already three columns (root; a and b; a1 and a2), so the count
    // does not change and nothing is announced.
    QCOMPARE(spy.count(), 0);
    // Both items repaint, each as a range of its own.
    QList<QModelIndex> touched;
    for (const QList<QVariant> &args : qAsConst(changed)) {
        // The top-left and bottom-right indexes must be equal, since a and a2 have different
        // parents and cannot share a range.
        QCOMPARE(args.at(0).toModelIndex(), args.at(1).toModelIndex());
        touched << args.at(0).toModelIndex();
    }
    QVERIFY(touched.contains(indexOf(model, tree.a)));
    QVERIFY(touched.contains(indexOf(model, tree.a2)));
    QCOMPARE(model.currentSubtreeValues(), QVariantList({6}));
}

void TestColumnBrowser::columnWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("laidOut");
    QTest::newRow("wider") << 150 << 150 << true;
    QTest::newRow("zero ignored") << 0 << 120 << false;
    QTest::newRow("negative ignored") << -5 << 120 << false;
    // 120 is the width a new view starts with, as the ignored rows also show by keeping it.
    QTest::newRow("same does nothing") << 120 << 120 << false;
}

void TestColumnBrowser::columnWidth()
{
    QFETCH(int, width);
    QFETCH(int, expected);
    QFETCH(bool, laidOut);

    Tree tree;
    PColumnModel model(tree.root);
    PColumnView view;
    view.setModel(&model);
    view.clickIndex(model.index(0, 0));
    QCOMPARE(view.width(), 240);

    LogCapture log;
    view.setColumnWidth(width);
    QCOMPARE(view.columnWidth(), expected);
    QCOMPARE(view.width(), 2 * expected);
    // The log line tells a skipped layout from one that ended with the same widths; in the row for
    // 120 the widths alone could not.
    QCOMPARE(log.contains(QStringLiteral("hiddenWidth=")), laidOut);
    if (laidOut)
        QCOMPARE(view.columnWidths(), QList<int>({expected, expected}));
}

void TestColumnBrowser::delegateHighlightsPath()
{
    Tree tree;
    tree.a1x->checked = true;
    PColumnModel model(tree.root);
    PColumnsNoteItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 30);
    QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(80, 30));

    auto paint = [&](const PColumnNode *node) {
        QImage image(120, 30, QImage::Format_ARGB32);
        // A new QImage has undefined content. Black also differs from the teal, white and grey
        // that are counted below.
        image.fill(Qt::black);
        QPainter painter(&image);
        delegate.paint(&painter, option, indexOf(model, node));
        return image;
    };
    const QColor teal(0x03, 0xB5, 0xAD);
    // Item rect 6..113; text 10..95; arrow at 113 - 18 = 95, 14 × 14 centred.
    const QRect textArea(10, 0, 85, 30);
    // The text area ends where this one starts (10 + 85 = 95), so text pixels cannot count as
    // arrow pixels. The top is (30 - 14) / 2 = 8.
    const QRect arrowArea(95, 8, 14, 14);

    const QImage onPath = paint(tree.a); // checked descendant two levels down
    QVERIFY(countNear(onPath, textArea, teal) > 0);
    QVERIFY(countNear(onPath, arrowArea, teal) > 0);
    QCOMPARE(countNear(onPath, arrowArea, Qt::white), 0);

    const QImage offPath = paint(tree.b); // a leaf: no arrow
    QCOMPARE(countNear(offPath, textArea, teal), 0);
    QVERIFY(countNear(offPath, textArea, Qt::white) > 0);
    QCOMPARE(countNear(offPath, arrowArea, Qt::white), 0);

    // No signal is sent; the next paint has to pick up the new state from the node through the
    // model.
    tree.a1x->checked = false;
    const QImage plain = paint(tree.a);
    QVERIFY(countNear(plain, arrowArea, Qt::white) > 0);
    QCOMPARE(countNear(plain, arrowArea, teal), 0);

    // The checked node alone gets the grey rounded background (seen left of the text).
    const QRect backgroundStrip(7, 2, 2, 26);
    QCOMPARE(countNear(paint(tree.a1), backgroundStrip, QColor(0x55, 0x55, 0x55)), 0);
    tree.a1->checked = true;
    const QImage checked = paint(tree.a1);
    QVERIFY(countNear(checked, backgroundStrip, QColor(0x55, 0x55, 0x55)) > 0);
    // x 0 to 4 lies left of the item rect, and this margin must stay unpainted.
    QCOMPARE(countNear(checked, QRect(0, 0, 5, 30), QColor(0x55, 0x55, 0x55)), 0);
}

// Supplies main() with the application object the view needs. The moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestColumnBrowser)
#include "tst_columnbrowser.moc"
