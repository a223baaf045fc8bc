/*
 * Drives a MainToolbarView with synthetic mouse, enter and leave events and checks the signals,
 * button states and QML box properties that result. Most tests call setUp, which joins a user,
 * builds the bar in a fresh window, applies a mode and waits for the bar to ask for placement;
 * buttonTable and orientation build bars of their own. Functions ending in _data supply the rows
 * for the test of the same name. The current course, the local user and the board's pen and text
 * settings live in singletons that outlast a single bar, so the course and user are set again
 * before each test.
 */
#include "boardglobaldata.h"
#include "boardshapeobject.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "penboxview.h"
#include "shapeboxview.h"
#include "textboxview.h"
#include "toolbarfixture.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace toolbarfixture;
using KX::MainToolbarView;

namespace {

// Collects the first argument of each recorded emission in order, keeping duplicates, so one
// comparison checks both which ids came and how often. The watched signal must carry an int-like
// first argument. The spy is not cleared, so later calls return the earlier ids as well.
QList<int> ids(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

// isVisibleTo(bar) tells whether a button would show if the bar did, so the result does not depend
// on the window being on screen. Ids 0 to 6 must all have a button, as the pointer is used
// unchecked. The list comes out in ascending order, and expected lists must be written that way.
QList<int> visibleTools(MainToolbarView *bar)
{
    QList<int> out;
    for (int id = 0; id <= 6; ++id) {
        if (bar->button(id)->isVisibleTo(bar))
            out << id;
    }
    return out;
}

// Simulates hovering without moving the real pointer. sendEvent delivers before it returns, so the
// effect can be checked on the next line.
void enter(QObject *target)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(target, &e);
}

void leave(QObject *target)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(target, &e);
}

// Runs the fold slide to its end at once.
bool finishSlide(MainToolbarView *bar)
{
    // A finished slide is deleted later: take the one that runs.
    QPropertyAnimation *slide = nullptr;
    for (QPropertyAnimation *each : bar->findChildren<QPropertyAnimation *>()) {
        if (each->state() == QAbstractAnimation::Running)
            slide = each;
    }
    // Returning false here makes the caller's QVERIFY fail when no slide is running, or when it
    // has a different length or easing curve than expected.
    if (!slide || slide->duration() != MainToolbarView::SlideMs || slide->easingCurve() != QEasingCurve::OutQuad)
        return false;
    // Jumping to the full duration applies the end value and stops the animation within this call,
    // so the caller can compare the final position without waiting.
    slide->setCurrentTime(slide->duration());
    return true;
}

} // namespace

// Lets the mode travel in a QVariant, which addColumn and QFETCH need. It must stand at global
// scope and before the first use of the type in a data column.
Q_DECLARE_METATYPE(MainToolbarView::ToolbarOperationMode)

// The bar in a window as the canvas sets it up: boxes by role, vertical, a mode.
class TestMainToolbar : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: initTestCase runs once, while init and cleanup run around
    // every data row, so each row gets its own window.
    void initTestCase();
    void init();
    void cleanup();

    void buttonTable();
    void modes_data();
    void modes();
    void unknownModeOnlyClosesBoxes();
    void currentToolIsNotClickedAgain();
    void boxChoicesReachOwner_data();
    void boxChoicesReachOwner();
    void gadgetIdsAreEmitted_data();
    void gadgetIdsAreEmitted();
    void roles_data();
    void roles();
    void saveDataFollowsRole();
    void locking();
    void resetTools();
    void orientation();
    void folding_data();
    void folding();
    void toggleButtonLook();

private:
    // Not a slot, so Qt Test does not run it as a test.
    MainToolbarView *setUp(int identity, MainToolbarView::ToolbarOperationMode mode, bool vertical = true);

    // Owns the bar through Qt's parent-child relation; resetting the window deletes the bar too.
    std::unique_ptr<QWidget> m_window;
    // Not owning. It dangles once m_window is reset, until setUp assigns a new bar or cleanup
    // clears it.
    MainToolbarView *m_bar = nullptr;
};

void TestMainToolbar::initTestCase()
{
    qRegisterMetaType<MainToolbarView::ToolbarOperationMode>();
    // Must come before any bar is built, because buttonTable compares the tool tips with Chinese
    // text.
    loadStrings();
}

void TestMainToolbar::init()
{
    // A light board and a teacher are the defaults. Tests that build a bar without setUp rely on
    // them; setUp replaces the user with the identity it is given.
    useCourse(0);
    joinAs(9);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
}

void TestMainToolbar::cleanup()
{
    m_window.reset();
    m_bar = nullptr;
}

// Builds the bar in the order the tests depend on: user, bar, boxes, orientation, mode, position.
// Only identity 9 passes true to createBoxes. The returned bar belongs to m_window and must not be
// deleted by the caller.
MainToolbarView *TestMainToolbar::setUp(int identity, MainToolbarView::ToolbarOperationMode mode, bool vertical)
{
    joinAs(identity);
    m_bar = new MainToolbarView(m_window.get());
    m_bar->createBoxes(identity == 9);
    m_bar->setVertical(vertical);
    // The spy has to exist before the mode is set, or a needAdjust emitted during that call would
    // be missed.
    QSignalSpy adjusted(m_bar, &MainToolbarView::needAdjust);
    m_bar->setOperationMode(mode);
    m_bar->move(900, 100);
    m_window->show();
    (void)QTest::qWaitForWindowExposed(m_window.get());
    // wait() reacts only to a new emission, so it is skipped if one has already arrived; otherwise
    // it would use up the full second. A timeout is ignored here, and modes() does the strict
    // check.
    if (adjusted.isEmpty())
        (void)adjusted.wait(1000);
    return m_bar;
}

void TestMainToolbar::buttonTable()
{
    // No parent, no boxes, no setVertical and never shown: the checks below describe the bar
    // exactly as its constructor leaves it.
    MainToolbarView bar;
    struct Row { int id; const char *name; const char *tip; const char *keys; };
    const Row rows[] = {
        {0, "ToolNoButton", "点击(Ctrl+G)", "Ctrl+G"},       {1, "ToolSelectButton", "选择(Ctrl+M)", "Ctrl+M"},
        {2, "ToolPenButton", "笔迹(Ctrl+P)", "Ctrl+P"},      {3, "ToolTextButton", "文字(Ctrl+T)", "Ctrl+T"},
        {4, "ToolShapeButton", "图形(Ctrl+U)", "Ctrl+U"},    {5, "ToolEraserButton", "橡皮(Ctrl+E)", "Ctrl+E"},
        {6, "ToolPointerButton", "激光笔(Ctrl+L)", "Ctrl+L"}, {50, "ToolScreenshotButton", "截图(Ctrl+A)", "Ctrl+A"},
        {700, "ToolUndoButton", "撤销(Ctrl+Z)", "Ctrl+Z"},    {701, "ToolRedoButton", "重做(Ctrl+Y)", "Ctrl+Y"},
        {100, "ToolGadgetButton", "工具箱", ""},              {601, "ToolPKButton", "开始PK", ""},
    };
    for (const Row &row : rows) {
        KX::MainToolbarButton *button = bar.button(row.id);
        QVERIFY2(button, row.name);
        QCOMPARE(button->objectName(), QString::fromLatin1(row.name));
        QCOMPARE(button->toolTip(), QString::fromUtf8(row.tip));
        QCOMPARE(button->shortcut(), QKeySequence(QString::fromLatin1(row.keys)));
        QCOMPARE(button->property("id"), QVariant(row.id));
        QCOMPARE(button->size(), QSize(26, 26));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // Button 0 is disabled because it is the current tool, and undo and redo start out
        // disabled. All the others can be clicked.
        QCOMPARE(button->isEnabled(), row.id != 0 && row.id != 700 && row.id != 701);
        // The current tool is shown disabled, with its pressed image; undo and redo, which are
        // no tools, with a faint image of their own.
        const bool action = row.id == 700 || row.id == 701;
        // For id 2 this gives :/Image/Main/Toolbar/ToolPenButtonPressed.svg, for id 700
        // :/Image/Main/Toolbar/ToolUndoButtonDisabled.svg.
        const QString image = QStringLiteral(":/Image/Main/Toolbar/%1%2.svg")
                                  .arg(QLatin1String(row.name), action ? QStringLiteral("Disabled") : QStringLiteral("Pressed"));
        // Compared as literal text, so spacing and order in the bar's style sheet must match this
        // pattern exactly.
        const QString rule = QStringLiteral("QPushButton#%1:disabled { border-image: url(%2); }").arg(QLatin1String(row.name), image);
        QVERIFY2(bar.styleSheet().contains(rule), row.name);
        // The rule would match as text even if it named a missing image, so the resource itself is
        // looked up too.
        QVERIFY(QFile::exists(image));
    }
    QCOMPARE(bar.currentTool(), 0);
    QCOMPARE(bar.undoButton(), bar.button(700));
    QCOMPARE(bar.redoButton(), bar.button(701));
    QCOMPARE(bar.pkButton(), bar.button(601));
    // An id without a button gives null rather than some default button.
    QVERIFY(!bar.button(7));
    QCOMPARE(bar.buttonFrame()->objectName(), QStringLiteral("MainToolbarView"));
    QCOMPARE(bar.toggleButton()->objectName(), QStringLiteral("MainToolbarToggleButton"));
    QVERIFY(bar.styleSheet().contains("QFrame#MainToolbarView"));
    QVERIFY(bar.styleSheet().contains("QPushButton#ToolPKEndButton"));
    QVERIFY(!bar.isVertical());
}

void TestMainToolbar::modes_data()
{
    QTest::addColumn<MainToolbarView::ToolbarOperationMode>("mode");
    QTest::addColumn<QList<int>>("tools");
    // The tool that the mode selects by itself, whatever was current before.
    QTest::addColumn<int>("current");
    // Whether the screenshot button, the gadget button and the separator show. The test also uses
    // it for the boxes: they are minimal exactly when this is false.
    QTest::addColumn<bool>("extras");
    QTest::newRow("full") << MainToolbarView::FullOperationMode << QList<int>{0, 1, 2, 3, 4, 5, 6} << 0 << true;
    QTest::newRow("pen") << MainToolbarView::PenOperationMode << QList<int>{0, 2, 5} << 2 << false;
    QTest::newRow("answer sheet") << MainToolbarView::AnswerSheetOperationMode << QList<int>{0, 1, 2, 3, 4, 5} << 2
                                  << false;
}

void TestMainToolbar::modes()
{
    QFETCH(MainToolbarView::ToolbarOperationMode, mode);
    QFETCH(QList<int>, tools);
    QFETCH(int, current);
    QFETCH(bool, extras);
    // A width that differs from the expected 4, so the later check proves that setting up the bar
    // changed it and that it is not left over from an earlier test.
    KX::BoardGlobalData::getInstance()->setWritingWidth(14);
    MainToolbarView *bar = setUp(6, MainToolbarView::FullOperationMode);
    // Tool 3 is the current tool of none of the modes, so each row has to switch. The spies start
    // afterwards and do not record this selection.
    bar->selectTool(3);
    QSignalSpy clicked(bar, &MainToolbarView::buttonClicked);
    QSignalSpy adjusted(bar, &MainToolbarView::needAdjust);

    bar->setOperationMode(mode);
    QCOMPARE(visibleTools(bar), tools);
    QCOMPARE(bar->currentTool(), current);
    // Every mode first falls back to tool 0, and the reduced modes then select the pen. Starting
    // from tool 3, "full" emits 0 alone while "pen" emits 0 and then 2.
    QCOMPARE(ids(clicked), current == 0 ? QList<int>{0} : (QList<int>{0, 2}));
    QCOMPARE(bar->button(50)->isVisibleTo(bar), extras);
    QCOMPARE(bar->button(100)->isVisibleTo(bar), extras);
    QCOMPARE(bar->separator()->isVisibleTo(bar), extras);
    // A student writes in the second colour, 4 px wide.
    QCOMPARE(KX::BoardGlobalData::getInstance()->writingWidth(), 4);
    QCOMPARE(KX::BoardGlobalData::getInstance()->writingColor(), QColor("#3381FF"));
    for (KX::BoxView *box : bar->boxes())
        QCOMPARE(box->rootProperty("$minimal"), QVariant(!extras));
    // wait() sees only signals that arrive while it runs, so needAdjust has to come from the event
    // loop after setOperationMode has returned.
    QVERIFY(adjusted.wait(1000));

    // Only the full mode opens the pen and text boxes on hover.
    enter(bar->button(2));
    QCOMPARE(bar->boxOf(2)->isVisible(), extras);
    leave(bar->button(2));
    enter(bar->button(3));
    QCOMPARE(bar->boxOf(3)->isVisible(), extras);
}

void TestMainToolbar::unknownModeOnlyClosesBoxes()
{
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
    bar->selectTool(4);
    QSignalSpy clicked(bar, &MainToolbarView::buttonClicked);
    // 7 is none of the modes in modes_data. Tool 4 stays current without a click and all seven
    // tools stay visible, yet the boxes turn minimal and the pen and text buttons have their "box"
    // property false.
    bar->setOperationMode(static_cast<MainToolbarView::ToolbarOperationMode>(7));
    QVERIFY(clicked.isEmpty());
    QCOMPARE(bar->currentTool(), 4);
    QCOMPARE(visibleTools(bar), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(bar->button(2)->property("box"), QVariant(false));
    QCOMPARE(bar->button(3)->property("box"), QVariant(false));
    for (KX::BoxView *box : bar->boxes())
        QCOMPARE(box->rootProperty("$minimal"), QVariant(true));
}

void TestMainToolbar::currentToolIsNotClickedAgain()
{
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
    QSignalSpy clicked(bar, &MainToolbarView::buttonClicked);
    // Four ways that must emit nothing: a click on the current tool, which is disabled; selecting
    // the current tool again; an id without a button; and button 50, which exists but is not one
    // of the tools.
    QTest::mouseClick(bar->button(0), Qt::LeftButton);
    bar->selectTool(0);
    bar->selectTool(7);
    bar->selectTool(50);
    QVERIFY(clicked.isEmpty());

    bar->selectTool(1);
    QCOMPARE(ids(clicked), QList<int>{1});
    QCOMPARE(bar->currentTool(), 1);
    QTest::mouseClick(bar->button(5), Qt::LeftButton);
    QCOMPARE(ids(clicked), (QList<int>{1, 5}));
    QCOMPARE(bar->currentTool(), 5);
    // Buttons outside the radio group leave the current tool alone.
    QTest::mouseClick(bar->button(100), Qt::LeftButton);
    QCOMPARE(ids(clicked), (QList<int>{1, 5, 100}));
    QCOMPARE(bar->currentTool(), 5);
}

void TestMainToolbar::boxChoicesReachOwner_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("current");
    // Each choice runs twice, because choosing in the box of a tool that is not current must also
    // switch to that tool.
    for (bool current : {false, true}) {
        const char *state = current ? "current" : "not current";
        QTest::addRow("pen width, %s", state) << 2 << "widths_8" << current;
        QTest::addRow("pen colour, %s", state) << 2 << "colors_#48BD32" << current;
        QTest::addRow("text size, %s", state) << 3 << "sizes_60" << current;
        QTest::addRow("text colour, %s", state) << 3 << "colors_#FFCC01" << current;
        QTest::addRow("shape, %s", state) << 4 << "shapes_5" << current;
        QTest::addRow("shape colour, %s", state) << 4 << "colors_#A429CA" << current;
    }
}

void TestMainToolbar::boxChoicesReachOwner()
{
    QFETCH(int, tool);
    QFETCH(QString, item);
    QFETCH(bool, current);
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
    // Done before the spy exists, so this selection is not counted among the clicks below.
    if (current)
        bar->selectTool(tool);
    KX::BoxView *box = bar->boxOf(tool);
    enter(bar->button(tool));
    QVERIFY(box->isVisible());
    QSignalSpy clicked(bar, &MainToolbarView::buttonClicked);
    QVERIFY(clickItem(box, item));
    // The choice itself emits the tool's id once, and switching to the tool emits it once more.
    // Choosing a pen width gives {2} if the pen was current and {2, 2} if it was not.
    QCOMPARE(ids(clicked), current ? QList<int>{tool} : (QList<int>{tool, tool}));
    QCOMPARE(bar->currentTool(), tool);

    KX::BoardGlobalData *board = KX::BoardGlobalData::getInstance();
    if (item == "widths_8")
        QCOMPARE(board->writingWidth(), 8);
    else if (item == "sizes_60")
        QCOMPARE(board->textSize(), 60);
    else if (item == "shapes_5")
        QCOMPARE(KX::BoardShapeObject::defaultShapeType(), 5);
    else {
        // Cuts off the seven characters of "colors_", so "colors_#48BD32" leaves "#48BD32".
        const QColor color(item.mid(7));
        // Pen and text colours are kept apart in the board data, while the shape colour is a
        // default of the shape class. A choice must reach the one that belongs to its tool.
        QCOMPARE(tool == 2 ? board->writingColor() : tool == 3 ? board->textColor() : KX::BoardShapeObject::defaultColor(),
                 color);
    }
}

void TestMainToolbar::gadgetIdsAreEmitted_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("item");
    // The id expected from buttonClicked, which differs from the id of the toolbar button whose
    // box holds the item.
    QTest::addColumn<int>("id");
    QTest::newRow("dice") << 100 << "Dice" << 101;
    QTest::newRow("race") << 100 << "Race" << 102;
    QTest::newRow("clock") << 100 << "Clock" << 103;
    QTest::newRow("answer card") << 100 << "AnswerCard" << 104;
    QTest::newRow("answer sheet") << 100 << "AnswerSheet" << 105;
    QTest::newRow("screen share") << 100 << "ScreenShare" << 106;
    QTest::newRow("save board") << 100 << "BlackBoardExport" << 107;
    QTest::newRow("load board") << 100 << "BlackBoardImport" << 108;
    QTest::newRow("praise list") << 100 << "PraiseList" << 502;
    QTest::newRow("show window") << 50 << "showWindow" << 51;
    QTest::newRow("hide window") << 50 << "hideWindow" << 52;
}

void TestMainToolbar::gadgetIdsAreEmitted()
{
    QFETCH(int, tool);
    QFETCH(QString, item);
    QFETCH(int, id);
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
    QSignalSpy clicked(bar, &MainToolbarView::buttonClicked);
    enter(bar->button(tool));
    QVERIFY(bar->boxOf(tool)->isVisible());
    QVERIFY(clickItem(bar->boxOf(tool), item));
    // Exactly one id: opening the box by hovering emits nothing, and the button's own id, 100 or
    // 50, is not sent along with the item's.
    QCOMPARE(ids(clicked), QList<int>{id});
}

void TestMainToolbar::roles_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<MainToolbarView::ToolbarOperationMode>("mode");
    // Covers the gadgets and the saving of board data, which depend on the role alone: true for
    // the teacher in both modes tested.
    QTest::addColumn<bool>("tools");
    // Depends on role and mode together: a student has screen sharing only in full mode, while a
    // teacher keeps it in pen mode.
    QTest::addColumn<bool>("screenShare");
    QTest::newRow("student, full") << 6 << MainToolbarView::FullOperationMode << false << true;
    QTest::newRow("student, pen") << 6 << MainToolbarView::PenOperationMode << false << false;
    QTest::newRow("student, answer sheet") << 6 << MainToolbarView::AnswerSheetOperationMode << false << false;
    QTest::newRow("assistant, full") << 12 << MainToolbarView::FullOperationMode << false << true;
    QTest::newRow("teacher, full") << 9 << MainToolbarView::FullOperationMode << true << true;
    QTest::newRow("teacher, pen") << 9 << MainToolbarView::PenOperationMode << true << true;
}

void TestMainToolbar::roles()
{
    QFETCH(int, identity);
    QFETCH(MainToolbarView::ToolbarOperationMode, mode);
    QFETCH(bool, tools);
    QFETCH(bool, screenShare);
    MainToolbarView *bar = setUp(identity, mode);
    KX::BoxView *gadgets = bar->boxOf(100);
    // The QML properties are read directly, so the box need not be opened; the check further down
    // makes sure that setting them did not open it.
    for (const char *name : {"diceBtnVisible", "raceBtnVisible", "clockBtnVisible", "answerCardBtnVisible",
                             "answerSheetBtnVisible", "praiseListButtonVisible", "$saveDataEnable"})
        QCOMPARE(gadgets->rootProperty(name), QVariant(tools));
    QCOMPARE(gadgets->rootProperty("screenShareBtnVisible"), QVariant(screenShare));
    QVERIFY(!gadgets->isVisible());
    QCOMPARE(bar->pkButton()->isVisibleTo(bar), identity == 9);
}

void TestMainToolbar::saveDataFollowsRole()
{
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
    bar->setSaveDataEnable(false);
    QCOMPARE(bar->boxOf(100)->rootProperty("$saveDataEnable"), QVariant(false));
    bar->setSaveDataEnable(true);
    QCOMPARE(bar->boxOf(100)->rootProperty("$saveDataEnable"), QVariant(true));
    QVERIFY(!bar->boxOf(100)->isVisible());

    // Only a teacher saves or loads board data.
    m_window.reset(new QWidget);
    bar = setUp(12, MainToolbarView::FullOperationMode);
    bar->setSaveDataEnable(true);
    QCOMPARE(bar->boxOf(100)->rootProperty("$saveDataEnable"), QVariant(false));
}

void TestMainToolbar::locking()
{
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
    // A tool other than 0 and an open box give locking something to undo: it must switch to tool 0
    // and close the boxes.
    bar->selectTool(3);
    enter(bar->button(4));
    QVERIFY(bar->boxOf(4)->isVisible());
    // Starts as true so that the test also fails if the switch to tool 0 is never signalled. The
    // lambda runs inside the emission and records whether button 0 was already faded then; the
    // switch has to come before the fade.
    bool fadedAtSwitch = true;
    connect(bar, &MainToolbarView::buttonClicked, this, [&](int id) {
        if (id == 0)
            fadedAtSwitch = bar->button(0)->graphicsEffect() != nullptr;
    });

    bar->setToolsLocked(true);
    QCOMPARE(bar->currentTool(), 0);
    QVERIFY(!fadedAtSwitch);
    for (KX::BoxView *box : bar->boxes())
        QVERIFY(!box->isVisible());
    for (int id : {0, 1, 2, 3, 4, 5, 6, 50, 700, 701}) {
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(bar->button(id)->graphicsEffect());
        QVERIFY2(fade, qPrintable(QString::number(id)));
        QCOMPARE(fade->opacity(), 0.5);
        // A locked button lets mouse events pass through instead of being disabled, so its enabled
        // state still tells which tool is current.
        QVERIFY(bar->button(id)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // The gadget and PK buttons are not part of the lock and stay usable.
    for (int id : {100, 601}) {
        QVERIFY(!bar->button(id)->graphicsEffect());
        QVERIFY(!bar->button(id)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    bar->setToolsLocked(false);
    // Tool 3, current before the lock, is not restored.
    QCOMPARE(bar->currentTool(), 0);
    for (int id : {0, 1, 2, 3, 4, 5, 6, 50, 700, 701}) {
        QVERIFY(!bar->button(id)->graphicsEffect());
        QVERIFY(!bar->button(id)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // Unlocking leaves a current tool other than 0 alone too.
    bar->selectTool(5);
    bar->setToolsLocked(false);
    QCOMPARE(bar->currentTool(), 5);
}

void TestMainToolbar::resetTools()
{
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
    bar->selectTool(6);
    enter(bar->button(100));
    QVERIFY(bar->boxOf(100)->isVisible());
    QSignalSpy clicked(bar, &MainToolbarView::buttonClicked);
    bar->resetTools();
    // Only the switch to 0 is emitted; closing the gadget box adds no id of its own.
    QCOMPARE(ids(clicked), QList<int>{0});
    QCOMPARE(bar->currentTool(), 0);
    QVERIFY(!bar->boxOf(100)->isVisible());
}

void TestMainToolbar::orientation()
{
    // A child of m_window but on the stack: it is destroyed at the end of this function and leaves
    // its parent then, so cleanup does not delete it again.
    MainToolbarView bar(m_window.get());
    bar.createBoxes(true);
    bar.setVertical(true);
    QCOMPARE(bar.separator()->size(), QSize(30, 2));
    QVERIFY(bar.separator()->styleSheet().contains("HToolbarSeparator.png"));
    QCOMPARE(bar.toggleButton()->size(), QSize(24, 48));
    QVERIFY(bar.height() > bar.width());
    for (KX::BoxView *box : bar.boxes())
        QCOMPARE(box->rootProperty("$vertical"), QVariant(false));

    // The same value again changes nothing, even what was changed since.
    bar.separator()->setStyleSheet(QString());
    bar.resize(10, 10);
    bar.setVertical(true);
    QVERIFY(bar.separator()->styleSheet().isEmpty());
    QCOMPARE(bar.size(), QSize(10, 10));

    bar.setVertical(false);
    QCOMPARE(bar.separator()->size(), QSize(2, 30));
    QVERIFY(bar.separator()->styleSheet().contains("VToolbarSeparator.png"));
    QCOMPARE(bar.toggleButton()->size(), QSize(48, 24));
    QVERIFY(bar.width() > bar.height());
    // The horizontal bar's style sheet holds no rules for single buttons, unlike the one
    // buttonTable reads from a bar on which setVertical was never called.
    QVERIFY(!bar.styleSheet().contains("QPushButton#"));
    for (KX::BoxView *box : bar.boxes()) {
        QCOMPARE(box->rootProperty("$vertical"), QVariant(true));
        QVERIFY(box->isVertical());
    }

    // A bar placed horizontally from the start is laid out so, although it was built vertical.
    MainToolbarView flat(m_window.get());
    // isVertical() is already false on a new bar, so this first call must not be skipped as a
    // repeated value.
    flat.setVertical(false);
    QCOMPARE(flat.separator()->size(), QSize(2, 30));
    QVERIFY(flat.width() > flat.height());
}

void TestMainToolbar::folding_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical") << true;
    QTest::newRow("horizontal") << false;
}

void TestMainToolbar::folding()
{
    QFETCH(bool, vertical);
    MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode, vertical);
    const QPoint home = bar->pos();
    // The distance the bar moves when folded. A vertical bar goes right by the frame's width plus
    // 8, so a frame 40 wide would give (48, 0); a horizontal bar goes up by the frame's height.
    const QPoint offset = vertical ? QPoint(bar->buttonFrame()->width() + 8, 0)
                                   : QPoint(0, -bar->buttonFrame()->height());
    QVERIFY(!offset.isNull());

    QTest::mouseClick(bar->toggleButton(), Qt::LeftButton);
    // The folded state changes with the click, before the slide has ended.
    QVERIFY(bar->isFolded());
    QVERIFY(finishSlide(bar));
    QCOMPARE(bar->pos(), home + offset);
    // Only the toggle button is left to see and to click.
    const QRegion mask = bar->mask();
    QVERIFY(mask.contains(bar->toggleButton()->geometry().center()));
    // The mask is in the bar's coordinates, so the centre of the pen button is mapped from the
    // button to the bar first.
    QVERIFY(!mask.contains(bar->button(2)->mapTo(bar, bar->button(2)->rect().center())));
    const QString foldedStyle = bar->toggleButton()->styleSheet();
    QVERIFY(foldedStyle.contains(vertical ? "ToggleHOutButton.png" : "ToggleVOutButton.png"));

    // Hovering a folded bar changes nothing.
    enter(bar);
    QVERIFY(!bar->isHovered());
    leave(bar);
    QCOMPARE(bar->toggleButton()->styleSheet(), foldedStyle);

    // The owner places the bar unfolded again; the fold offset comes back.
    bar->move(home);
    // The argument decides whether the offset is added: with false the folded bar stays where its
    // owner put it, with true it moves by the same offset as the slide.
    bar->restoreFoldOffset(false);
    QCOMPARE(bar->pos(), home);
    bar->restoreFoldOffset(true);
    QCOMPARE(bar->pos(), home + offset);
    bar->setOperationMode(MainToolbarView::PenOperationMode);
    // A change of mode must not unfold the bar.
    QVERIFY(bar->isFolded());

    QTest::mouseClick(bar->toggleButton(), Qt::LeftButton);
    QVERIFY(!bar->isFolded());
    QVERIFY(finishSlide(bar));
    QCOMPARE(bar->pos(), home);
    // An empty region means that no mask is set, so the whole bar is drawn and clickable again.
    QVERIFY(bar->mask().isEmpty());
    bar->move(home);
    // On an unfolded bar even true adds nothing; the offset depends on the folded state as well.
    bar->restoreFoldOffset(true);
    QCOMPARE(bar->pos(), home);
}

void TestMainToolbar::toggleButtonLook()
{
    for (int boardMode : {0, 1}) {
        // The course must be current before the bar is built, since the image folder in its style
        // follows the board mode. Resetting the window removes the bar of the previous round.
        useCourse(boardMode);
        m_window.reset(new QWidget);
        MainToolbarView *bar = setUp(9, MainToolbarView::FullOperationMode);
        const QString folder = boardMode ? "MainBlack" : "Main";
        QVERIFY(bar->styleSheet().contains(":/Image/" + folder + "/Toolbar/ToolPenButtonNormal.svg"));
        // Until the pointer is over the bar, the toggle button is not drawn.
        QCOMPARE(bar->toggleButton()->styleSheet(), QStringLiteral("border:none; background-color:transparent;"));
        enter(bar);
        QVERIFY(bar->isHovered());
        const QString style = bar->toggleButton()->styleSheet();
        // "HIn" belongs to a vertical, unfolded bar; folding() finds "HOut" once such a bar is
        // folded.
        QVERIFY2(style.contains("url(:/Image/" + folder + "/ToggleHInButton.png)"), qPrintable(style));
        QVERIFY(style.contains("url(:/Image/" + folder + "/ToggleHInButtonHovered.png)"));
        QVERIFY(style.contains("url(:/Image/" + folder + "/ToggleHInButtonPressed.png)"));
        leave(bar);
        QCOMPARE(bar->toggleButton()->styleSheet(), QStringLiteral("border:none; background-color:transparent;"));
    }
}

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainToolbar)
#include "tst_maintoolbar.moc"
