/*
 * Tests the clickable button widgets by their pixels, geometry, signals and paint counts. Theme 1
 * and four one-colour SVG icons are set up once, so a single grabbed pixel tells which state's
 * icon was drawn. Tests that need a shown button mostly create it on the heap, hand it to a Host
 * that shows and owns it, drive it with mouse events or setters, and then grab it. Purely
 * geometric checks build the button on the stack and read its getters without showing it.
 */
#include "logcapture.h"
#include "pbottomlinebtnwidget.h"
#include "pixelcheck.h"
#include "puengine.h"
#include "puiconbutton.h"
#include "puicontexthbutton.h"
#include "puicontextvbutton.h"
#include "putextbutton.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Counts paint events that reach a widget.
class PaintCounter : public QObject
{
public:
    // Counting starts here, so paints still pending from the first show would be counted too.
    // Tests process events first and compare against the count taken after that.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the widget still paints while it is being counted.
        return false;
    }
};

// A failed QVERIFY returns from this helper only; the failure is recorded but the caller goes on.
// The file is flushed and closed when f goes out of scope.
void writeSvg(const QString &path, const char *color)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The rectangle fills the whole 10 x 10 image, so the middle of the drawn icon has the pure
    // colour at whatever size it is scaled to.
    f.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                       "<rect width='10' height='10' fill='")
            + color + "'/></svg>");
}

QImage grab(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Opaque and near the colour.
bool near(QRgb px, const QColor &c, int tolerance = 3)
{
    // Alpha is tested as well because a see-through pixel can carry matching colour values without
    // showing that colour.
    return qAlpha(px) == 255 && PixelCheck::near(px, c, tolerance);
}

// The first and last rows holding a pixel darker than mid grey.
QPair<int, int> inkRows(const QImage &image)
{
    // Both stay -1 when no row holds ink, so a caller can tell an empty picture from ink in row 0.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // The alpha test keeps clear pixels out: their colour reads as 0, which would pass for
            // black ink.
            if (qAlpha(px) > 128 && qGray(px) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                // One dark pixel settles the row. Rows run downwards, so first is set once and
                // last keeps moving to the latest inked row.
                break;
            }
        }
    }
    return {first, last};
}

// Holds a button in a plain window so that it can be shown and grabbed.
struct Host
{
    // The window becomes the child's parent and deletes it when the Host goes, so the child must
    // come from new and must not be used after the Host.
    QWidget window;
    explicit Host(QWidget *child)
    {
        window.resize(300, 200);
        // Has to come before show(): a child added to a window that is already visible stays
        // hidden until it is shown itself.
        child->setParent(&window);
        child->move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() once before
// the others.
class TestPUButtons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clickedIdsAndClicks();
    void iconButtonStates_data();
    void iconButtonStates();
    void iconPathRepaintsAlways();
    void presetPlacement();
    void presetTextOnePixelHigher();
    void badgeAndDot();
    void unknownPresetInvisible();
    void preset8States();
    void repaintOnlyOnChange();
    void verticalButtonGeometry();
    void textButtonPaintsNothing();
    void bottomLineTab();

private:
    // The folder is deleted together with the test object, so the icons written at the start stay
    // readable for each test.
    QTemporaryDir m_dir;
};

void TestPUButtons::initTestCase()
{
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
    QVERIFY(m_dir.isValid());
    // The four names differ only in their suffix. Tests pass just the b_normal path and expect the
    // other colours in other states, so the button must find the sibling files by name.
    writeSvg(m_dir.filePath("b_normal.svg"), "#FF0000");
    writeSvg(m_dir.filePath("b_hover.svg"), "#00FF00");
    writeSvg(m_dir.filePath("b_pressed.svg"), "#0000FF");
    writeSvg(m_dir.filePath("b_disable.svg"), "#FFFF00");
}

// The number in an ID is chosen by the caller and may repeat, as with the two fives here; the uuid
// is what tells two widgets apart.
void TestPUButtons::clickedIdsAndClicks()
{
    PUClickedWidget other;
    other.setId(5);
    auto *a = new PUClickedWidget;
    a->setId(5);
    QCOMPARE(a->id().id, 5);
    QVERIFY(a->id().uuid != other.id().uuid);
    QVERIFY(!a->id().uuid.isNull());
    QVERIFY(PUClickedWidget::ID().uuid != PUClickedWidget::ID().uuid);
    QCOMPARE(PUClickedWidget::ID().id, 0);

    a->resize(40, 20);
    Host host(a);
    QSignalSpy spy(a, &PUClickedWidget::sigClicked);
    LogCapture log;
    QTest::mousePress(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(a, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500)); // outside
    // One click is reported although the release falls far outside the 40 x 20 widget, so the
    // place of the release does not matter.
    QCOMPARE(spy.count(), 1);
    const auto id = spy.first().first().value<PUClickedWidget::ID>();
    QCOMPARE(id.id, 5);
    QCOMPARE(id.uuid, a->id().uuid);
    QCOMPARE(log.lines().filter(QStringLiteral("m_id.id=5")).size(), 1);

    QTest::mouseClick(a, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // The count is still 1, so the right button adds no click.
    QCOMPARE(spy.count(), 1);
    // Travels through a queued connection.
    PUClickedWidget::ID received;
    // A queued connection copies the argument into an event, which needs ID to be known to Qt's
    // meta-type system. received starts with a fresh uuid of its own, so the comparison below
    // cannot pass before delivery.
    connect(a, &PUClickedWidget::sigClicked, this, [&](PUClickedWidget::ID i) { received = i; },
            Qt::QueuedConnection);
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE(received.uuid, a->id().uuid);
}

// Each row pairs a state with the fill of the icon it should draw. Checked has no file of its own
// and shares the blue one with pressed.
void TestPUButtons::iconButtonStates_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QColor>("color");
    QTest::newRow("normal") << "normal" << QColor(Qt::red);
    QTest::newRow("hover") << "hover" << QColor(Qt::green);
    QTest::newRow("pressed") << "pressed" << QColor(Qt::blue);
    QTest::newRow("checked") << "checked" << QColor(Qt::blue);
    QTest::newRow("disabled") << "disabled" << QColor(Qt::yellow);
}

void TestPUButtons::iconButtonStates()
{
    QFETCH(QString, how);
    QFETCH(QColor, color);
    auto *button = new PUIconButton;
    button->resize(26, 26);
    button->setIconPath(m_dir.filePath("b_normal.svg"));
    Host host(button);
    if (how == "hover") {
        // The pointer is moved and the Enter event is also sent directly, so the hover state does
        // not wait for the window system to report the move.
        QCursor::setPos(button->mapToGlobal(QPoint(13, 13)));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
    } else if (how == "pressed") {
        // There is no release, so the button is still held down when it is grabbed.
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(13, 13));
    } else if (how == "checked") {
        button->setChecked(true);
    } else if (how == "disabled") {
        button->setEnabled(false);
    }
    // (13, 13) is the middle of the 26 x 26 button and so lies on the icon.
    QVERIFY(near(grab(button).pixel(13, 13), color));
}

void TestPUButtons::iconPathRepaintsAlways()
{
    auto *button = new PUIconButton;
    button->resize(26, 26);
    button->setIconPath(m_dir.filePath("b_normal.svg"));
    Host host(button);
    PaintCounter paints(button);
    QCoreApplication::processEvents();
    const int before = paints.count;
    // The same path again must still cause a paint, unlike the setters in repaintOnlyOnChange()
    // that skip equal values.
    button->setIconPath(m_dir.filePath("b_normal.svg"));
    QTRY_VERIFY(paints.count > before);
}

void TestPUButtons::presetPlacement()
{
    const QString icon = m_dir.filePath("b_normal.svg");
    PUIconTextHButton nav(8, QStringLiteral("Courses"), icon);
    QCOMPARE(nav.size(), QSize(130, 30));
    // Preset 8 starts its icon at a fixed x of 15 and centres it vertically: (30 - 16) / 2 = 7.
    // The text follows after a gap of 7, at 38.
    QCOMPARE(nav.iconRect(), QRect(15, 7, 16, 16));
    QCOMPARE(nav.textX(), 15 + 16 + 7);

    PUIconTextHButton textOnly(1, QStringLiteral("Join"), QString());
    const int tw = QFontMetrics(textOnly.textFont()).boundingRect(QRect(0, 0, 130, 30), Qt::AlignCenter, "Join").width();
    QVERIFY(textOnly.iconRect().isNull());
    QCOMPARE(textOnly.textX(), (130 - tw) / 2);

    PUIconTextHButton group(1, QStringLiteral("Join"), icon);
    // Icon, 4-px gap and text are centred as one group. With a text 30 px wide the group is 50 px,
    // so the icon starts at 40 and the text at 60.
    const int x = (130 - (tw + 16 + 4)) / 2;
    QCOMPARE(group.iconRect(), QRect(x, 7, 16, 16));
    QCOMPARE(group.textX(), x + 16 + 4);

    PUIconTextHButton plain;
    QCOMPARE(plain.iconSize(), QSize(-1, -1));
    QCOMPARE(plain.spacing(), 10);
    QCOMPARE(plain.statusStyle().borderWidth(), 0);
}

// Both buttons get the same text, font, size and black colour, so the rows of ink can differ only
// by the preset's upward shift.
void TestPUButtons::presetTextOnePixelHigher()
{
    const QString text = QStringLiteral("Settings");
    auto *preset = new PUIconTextHButton(12, text, QString());
    preset->setTextColors(PUStatusColor(QStringLiteral("#000000")));
    auto *plain = new PUIconTextHButton;
    plain->setFixedSize(130, 30);
    plain->setText(text);
    plain->setTextFont(preset->textFont());
    plain->setTextColors(PUStatusColor(QStringLiteral("#000000")));
    QWidget window;
    window.resize(300, 100);
    preset->setParent(&window);
    plain->setParent(&window);
    plain->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto presetRows = inkRows(grab(preset));
    const auto plainRows = inkRows(grab(plain));
    // Rules out the -1 of an empty picture and makes sure there is a free row above for the
    // shifted text.
    QVERIFY(plainRows.first > 0);
    QCOMPARE(presetRows.first, plainRows.first - 1);
    QCOMPARE(presetRows.second, plainRows.second - 1);
}

void TestPUButtons::badgeAndDot()
{
    // Each call builds a new button and destroys it with its Host; the returned image is
    // independent of both.
    auto image = [](int count, bool dot) {
        auto *b = new PUIconTextHButton(9, QStringLiteral("Disk"), QString());
        b->setBadgeCount(count);
        b->setShowDot(dot);
        Host host(b);
        return grab(b);
    };
    const QColor red(QStringLiteral("#D60031"));
    const QImage hundred = image(100, false);
    // The 22 x 14 badge at (98, 8), under its white label.
    QVERIFY(near(hundred.pixel(98, 15), red, 12));
    // The badge covers x 98 to 119, so this is its last column, sampled at mid height where
    // rounded ends are widest.
    QVERIFY(near(hundred.pixel(119, 15), red, 12));
    QVERIFY(near(hundred.pixel(109, 9), red, 10));
    QVERIFY(image(250, false) == hundred); // both read "99+"
    // 99 is still written out, so its picture differs; the cap starts at 100.
    QVERIFY(image(99, false) != hundred);

    const QImage dot = image(0, true);
    QVERIFY(near(dot.pixel(130 - 16 + 3, 15), red, 40));
    // This spot lies inside the badge's area, so a dot with a count of 0 must not bring a badge
    // along.
    QVERIFY(!near(dot.pixel(99, 15), red, 40));
    const QImage none = image(0, false);
    QVERIFY(!near(none.pixel(130 - 16 + 3, 15), red, 40));
    QCOMPARE(PUIconTextHButton().setBadgeCount(7), 7);
}

// A number without a preset still gets the usual size and a 13-px font, but its text colour is
// fully transparent.
void TestPUButtons::unknownPresetInvisible()
{
    auto *b = new PUIconTextHButton(42, QStringLiteral("Hidden"), QString());
    QCOMPARE(b->size(), QSize(130, 30));
    QCOMPARE(b->textFont().pixelSize(), 13);
    QCOMPARE(b->textColors().color(0).alpha(), 0);
    Host host(b);
    // Only the window's own background shows through.
    const QImage image = grab(b);
    // The button sits at (10, 10), so (5, 5) shows bare window.
    const QRgb background = grab(&host.window).pixel(5, 5);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY(qAlpha(image.pixel(x, y)) == 0 || image.pixel(x, y) == background);
}

void TestPUButtons::preset8States()
{
    // Text and icon are empty so that nothing covers the sampled background.
    auto *b = new PUIconTextHButton(8, QString(), QString());
    Host host(b);
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));
    QImage pressed = grab(b);
    // The pressed fill is a gradient from left to right, so it is sampled near both ends of the
    // 130-px width; on failure the message names the colour found.
    QVERIFY2(near(pressed.pixel(2, 15), QColor("#FF8000"), 8), qPrintable(QColor(pressed.pixel(2, 15)).name()));
    QVERIFY2(near(pressed.pixel(127, 15), QColor("#FF5E00"), 8), qPrintable(QColor(pressed.pixel(127, 15)).name()));
    QCOMPARE(b->textColors().color(2), QColor(Qt::white));
    // Ends the pressed state, so that the next grab shows hover alone.
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(60, 15));

    b->setForceHover(true);
    const QImage hover = grab(b);
    QVERIFY(near(hover.pixel(2, 15), QColor("#E5E5E5")));
    QVERIFY(near(hover.pixel(127, 15), QColor("#E5E5E5")));
}

void TestPUButtons::repaintOnlyOnChange()
{
    auto *b = new PUIconTextHButton(9, QStringLiteral("Same"), QString());
    Host host(b);
    PaintCounter paints(b);
    QCoreApplication::processEvents();
    int before = paints.count;
    b->setText(QStringLiteral("Same"));
    b->setSpacing(b->spacing());
    b->setShowDot(false);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, before);
    // This setter repaints even when given the value it already has, unlike the three above.
    b->setTextColors(b->textColors());
    QTRY_VERIFY(paints.count > before);
    before = paints.count;
    b->setText(QStringLiteral("Other"));
    QTRY_VERIFY(paints.count > before);
}

void TestPUButtons::verticalButtonGeometry()
{
    PUIconTextVButton b;
    b.resize(94, 94);
    // Centred across: (94 - 40) / 2 = 27. The icon ends at y 57, and the text row starts 3 px
    // lower at 60.
    QCOMPARE(b.iconRect(), QRect(27, 17, 40, 40));
    QCOMPARE(b.textRect(), QRect(0, 60, 94, 20));
    auto *shown = new PUIconTextVButton;
    shown->resize(94, 94);
    shown->setIconPath(m_dir.filePath("b_normal.svg"));
    shown->setText(QStringLiteral("Local"));
    Host host(shown);
    shown->setForceHover(true);
    const QImage image = grab(shown);
    QVERIFY(near(image.pixel(47, 37), Qt::green));      // the hover icon
    QVERIFY(near(image.pixel(10, 10), QColor("#EEEEEE"))); // hover background
}

void TestPUButtons::textButtonPaintsNothing()
{
    auto *b = new PUTextButton;
    b->resize(50, 20);
    PUStatusColor red(QStringLiteral("#FF0000"));
    // Gives the button a red brush that would show if it painted its style at all.
    b->setStatusStyle(PUStatusStyle(PUStatusBrush(), PUStatusBrush(red, red)));
    Host host(b);
    // (20, 20) in the window is (10, 10) in the button. The whole window is grabbed to see what
    // really ends up on that spot.
    QVERIFY(!near(grab(&host.window).pixel(20, 20), Qt::red));
    QSignalSpy spy(b, &PUClickedWidget::sigClicked);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(spy.count(), 1);
}

// Highlighting colours only the text, while checking also fills the line. Checked wins over
// highlight, and unchecking brings the grey text back.
void TestPUButtons::bottomLineTab()
{
    PBottomLineBtnWidget tab;
    QCOMPARE(tab.size(), QSize(100, 66));
    QCOMPARE(tab.objectName(), QStringLiteral("PBottomLineBtnWidget"));
    QCOMPARE(tab.text(), QStringLiteral("待上课程"));
    QCOMPARE(tab.lineLabel()->size(), QSize(100, 4));
    const QString grey = QStringLiteral("QLabel{color:#666666;font-size:14px;}");
    const QString accent = QStringLiteral("QLabel{color:#FF6A00;font-size:14px;}");
    QCOMPARE(tab.textLabel()->styleSheet(), grey);
    QCOMPARE(tab.lineLabel()->styleSheet(), QStringLiteral("QLabel{background:transparent}"));

    tab.setHighlighted(true);
    QCOMPARE(tab.textLabel()->styleSheet(), accent);
    tab.setChecked(true);
    QCOMPARE(tab.lineLabel()->styleSheet(), QStringLiteral("QLabel{background:#FF6A00}"));
    tab.setHighlighted(false); // ignored while checked
    QCOMPARE(tab.textLabel()->styleSheet(), accent);
    tab.setChecked(false);
    QCOMPARE(tab.textLabel()->styleSheet(), grey);

    tab.setText(QStringLiteral("History"));
    QCOMPARE(tab.text(), QStringLiteral("History"));
    QSignalSpy spy(&tab, &PUClickedWidget::sigClicked);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QTest::mouseClick(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestPUButtons)
#include "tst_pubuttons.moc"
