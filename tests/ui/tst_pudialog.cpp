/*
 * Tests the frameless dialogs, their title bar and the group of minimise, full and close buttons.
 * The tests show real windows, send mouse and key events, and then read geometry, visibility,
 * pixels and signal counts. A title button first emits its own signal and then acts on the dialog
 * attached with setDialog(), if there still is one; a double click on the title goes the same way
 * through the full button. Most expected rectangles rest on a 5-px shadow margin around the dialog
 * and a 36-px title bar.
 */
#include "klocale.h"
#include "logcapture.h"
#include "pucontentdialog.h"
#include "pudialog.h"
#include "pudialogtitlebar.h"
#include "puengine.h"
#include "puiconbutton.h"
#include "putitlebuttonwidget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Answers no to the question the close handler asks, so that closing can be tested without a
// rejection.
class KeepOpenDialog : public PUDialog
{
public:
    bool rejectOnClose() override { return false; }
};

// Sends the double click alone, without the presses and releases that come with a real one, so no
// drag can start. sendEvent() returns after handling, so callers can check the result at once.
void doubleClick(QWidget *w, const QPoint &pos)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, pos, w->mapToGlobal(pos), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget *w)
{
    // (5, 5) lies inside even the smallest target, a 26 x 26 title button.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// Returns the result instead of checking it, so that the caller's QVERIFY ends the test itself
// when the window does not appear.
bool showAndWait(QWidget *w)
{
    w->show();
    return QTest::qWaitForWindowExposed(w);
}
} // namespace

class TestPUDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frameAndFixedSizeWithShadow();
    void keysSwallowedUntilAllowed();
    void enterPressesDefaultOnlyWhenAllowed();
    void titleDoubleClick_data();
    void titleDoubleClick();
    void fullToggleRestores();
    void paintsBackgroundInsideShadow();
    void closeRejectsAndSignals();
    void closeWithoutReject();
    void contentDialogFrame();
    void contentDialogDragsByTitle();
    void titleButtonsSize();
    void titleButtonsPlacedTopRight();
    void titleButtonsWithoutDialog();
    void titleButtonsDeletedByReceiver();
    void titleButtonsActOnDialog();
    void titleButtonsAfterDialogDestroyed();
    void titleDoubleClickNeedsFullButton();
};

void TestPUDialog::initTestCase()
{
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
    // The path starts with a colon, so the string table comes from the resources built into the
    // program and not from the disk.
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

void TestPUDialog::frameAndFixedSizeWithShadow()
{
    PUDialog dialog;
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!dialog.isMoveable());
    QVERIFY(!dialog.isResizable());
    dialog.setDialogFixedSize(400, 300);
    // The shadow adds 5 once per axis: 400 x 300 becomes 405 x 305. Minimum and maximum are equal,
    // which is what fixes the size.
    QCOMPARE(dialog.minimumSize(), QSize(405, 305));
    QCOMPARE(dialog.maximumSize(), QSize(405, 305));
    dialog.setDialogFixedSize(QSize(100, 50));
    // A second call replaces the earlier limits, even when the new size is smaller than the old
    // minimum.
    QCOMPARE(dialog.maximumSize(), QSize(105, 55));
}

// By default the dialog eats Escape, so QDialog never sees it and cannot reject. Once allowed, the
// key takes QDialog's usual path, which rejects and hides without a close event.
void TestPUDialog::keysSwallowedUntilAllowed()
{
    PUContentDialog dialog;
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy closed(&dialog, &PUDialog::sigClosed);
    QVERIFY(showAndWait(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Space);
    QVERIFY(dialog.isVisible());
    QCOMPARE(rejected.count(), 0);

    dialog.setIgnoreEscKey(false);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(closed.count(), 0); // only the close handler emits it
}

void TestPUDialog::enterPressesDefaultOnlyWhenAllowed()
{
    PUContentDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog.contentWidget());
    // QDialog presses its default button on Enter, so this button shows whether the key got
    // through.
    ok->setDefault(true);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    QVERIFY(showAndWait(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Return);
    // Qt has separate codes for the main Return key and the keypad's Enter; both must be held
    // back.
    QTest::keyClick(&dialog, Qt::Key_Enter);
    QCOMPARE(clicked.count(), 0);
    dialog.setIgnoreEnterKey(false);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
}

// The rows sit on either side of each limit: 36 is the last row that counts in a content dialog
// and 60 in a plain one. Row 0 counts too, although it lies in the shadow margin above the title
// bar.
void TestPUDialog::titleDoubleClick_data()
{
    QTest::addColumn<bool>("content");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("content y=0") << true << 0 << true;
    QTest::newRow("content y=36") << true << 36 << true;
    QTest::newRow("content y=37") << true << 37 << false;
    QTest::newRow("plain y=60") << false << 60 << true;
    QTest::newRow("plain y=61") << false << 61 << false;
}

void TestPUDialog::titleDoubleClick()
{
    QFETCH(bool, content);
    QFETCH(int, y);
    QFETCH(bool, emitted);
    // Both kinds are held as PUDialog, so one test body serves all rows.
    std::unique_ptr<PUDialog> dialog(content ? new PUContentDialog : new PUDialog);
    dialog->resize(400, 300);
    QVERIFY(showAndWait(dialog.get()));
    QSignalSpy spy(dialog.get(), &PUDialog::sigTitleDoubleClicked);
    doubleClick(dialog.get(), QPoint(200, y));
    QCOMPARE(spy.count(), emitted ? 1 : 0);
}

void TestPUDialog::fullToggleRestores()
{
    PUDialog dialog;
    // Without this the drag below would fail in any case and prove nothing about the full state.
    dialog.setMoveable(true);
    dialog.setGeometry(100, 120, 300, 200);
    QVERIFY(showAndWait(&dialog));
    // Read after showing, because the window system may have placed the window elsewhere than
    // asked.
    const QRect before = dialog.geometry();
    dialog.onFullClicked();
    QVERIFY(dialog.isFull());
    QCOMPARE(dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    // While full it neither drags nor resizes.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // Built by hand to carry the held left button, which is what makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(90, 90), dialog.mapToGlobal(QPoint(90, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(90, 90));
    QCOMPARE(dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    dialog.onFullClicked();
    QVERIFY(!dialog.isFull());
    // Leaving full brings back the geometry from before, so the drag attempt must not have changed
    // the saved one.
    QCOMPARE(dialog.geometry(), before);
}

void TestPUDialog::paintsBackgroundInsideShadow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bg.png"));
    QImage bg(4, 4, QImage::Format_ARGB32);
    // The picture is only 4 x 4, so finding blue across the dialog shows that it is spread over
    // the whole background.
    bg.fill(Qt::blue);
    QVERIFY(bg.save(path));

    PUDialog dialog;
    dialog.setGeometry(100, 100, 200, 100);
    QVERIFY(showAndWait(&dialog));
    // Grabs anew on each call, so every image shows the dialog's state at that moment.
    auto image = [&] { return dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32); };
    QImage plain = image();
    QCOMPARE(QColor::fromRgba(plain.pixel(100, 50)), QColor(Qt::white));
    QVERIFY(qAlpha(plain.pixel(1, 50)) < 10); // the shadow margin stays see-through

    LogCapture log;
    dialog.setBackgroundImage(path);
    QImage textured = image();
    QCOMPARE(QColor::fromRgba(textured.pixel(100, 50)), QColor(Qt::blue));
    // Column 6 is just inside the 5-px margin, so the picture must reach right to the edge of the
    // content.
    QCOMPARE(QColor::fromRgba(textured.pixel(6, 50)), QColor(Qt::blue));
    QVERIFY(qAlpha(textured.pixel(1, 50)) < 10);
    // The logged base size is the whole window, shadow margin included.
    QVERIFY(log.contains(QStringLiteral("baseSize=QSize(200, 100)")));

    // Full: the whole window is background, no shadow.
    dialog.onFullClicked();
    QTRY_COMPARE(dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    QImage full = image();
    QCOMPARE(QColor::fromRgba(full.pixel(full.width() / 2, full.height() / 2)), QColor(Qt::blue));
    // Column 2 was nearly clear as part of the shadow; in full state it must be opaque.
    QCOMPARE(qAlpha(full.pixel(2, full.height() / 2)), 255);

    // An image that cannot be loaded drops the earlier picture and leaves plain white.
    dialog.setBackgroundImage(dir.filePath(QStringLiteral("missing.png")));
    QCOMPARE(QColor::fromRgba(image().pixel(100, 50)), QColor(Qt::white));
}

// Closing the window both rejects and emits sigClosed, each exactly once, although the rejection
// hides the dialog as well.
void TestPUDialog::closeRejectsAndSignals()
{
    PUDialog dialog;
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy closed(&dialog, &PUDialog::sigClosed);
    QVERIFY(showAndWait(&dialog));
    dialog.close();
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog.isVisible());
}

// With rejectOnClose() false the window still hides, but the dialog gets no result and sigClosed
// stays silent.
void TestPUDialog::closeWithoutReject()
{
    KeepOpenDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    QSignalSpy closed(&dialog, &PUDialog::sigClosed);
    QVERIFY(showAndWait(&dialog));
    dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(closed.count(), 0);
}

void TestPUDialog::contentDialogFrame()
{
    PUContentDialog dialog;
    dialog.resize(400, 300);
    QVERIFY(showAndWait(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Orvane会议"));
    QVERIFY(!dialog.windowIcon().isNull());
    QVERIFY(dialog.isMoveable());
    QVERIFY(!dialog.isResizable());
    // Shadow margin, then the 36-px title bar and the separator line.
    QCOMPARE(dialog.titleBar()->geometry(), QRect(5, 5, 390, 36));
    QCOMPARE(dialog.contentMargins(), QMargins(8, 0, 8, 8));
    // Worked out, this is x 13, y 42, width 374 and height 245. The height loses both shadow
    // margins (10), title bar and separator (37) and the bottom margin (8).
    QCOMPARE(dialog.contentWidget()->geometry(), QRect(5 + 8, 5 + 36 + 1, 390 - 16, 300 - 10 - 37 - 8));
    // One value sets left, right and bottom; the top stays 0, so the content keeps touching the
    // separator.
    dialog.setContentMargin(3);
    QCOMPARE(dialog.contentMargins(), QMargins(3, 0, 3, 3));

    PUTitleButtonWidget *buttons = dialog.titleBar()->buttons();
    QVERIFY(buttons->closeButton()->isVisible());
    QVERIFY(!buttons->minButton()->isVisible());
    QVERIFY(!buttons->fullButton()->isVisible());
    // Only the close button is visible, so the group shrinks to the size of one button.
    QCOMPARE(buttons->size(), QSize(26, 26));
    QCOMPARE(dialog.titleBar()->title(), QString());
    // The label does not exist until a title is set, so callers must expect null here.
    QVERIFY(!dialog.titleBar()->titleLabel());
    dialog.setTitle(QStringLiteral("Upload"));
    QCOMPARE(dialog.titleBar()->title(), QStringLiteral("Upload"));
    QTRY_VERIFY(dialog.titleBar()->titleLabel()->isVisible());
    // Centred in the title bar.
    QLabel *label = dialog.titleBar()->titleLabel();
    const QPoint centre = label->mapTo(dialog.titleBar(), label->rect().center());
    // The bar is 390 x 36, so its middle is (195, 18). One pixel of slack covers rounding, since
    // an even width has no exact middle pixel.
    QVERIFY(qAbs(centre.x() - 195) <= 1);
    QVERIFY(qAbs(centre.y() - 18) <= 1);

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    click(buttons->closeButton());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rejected.count(), 1);
}

void TestPUDialog::contentDialogDragsByTitle()
{
    PUContentDialog dialog;
    dialog.setGeometry(100, 100, 400, 300);
    QVERIFY(showAndWait(&dialog));
    // A press on the title label (which ignores the mouse) reaches the dialog and drags it.
    dialog.setTitle(QStringLiteral("Drag me"));
    QLabel *label = dialog.titleBar()->titleLabel();
    QTRY_VERIFY(label->isVisible());
    // The drag is planned in global coordinates. The label moves along with the dialog, so each
    // event maps its local position afresh.
    const QPoint start = label->mapToGlobal(label->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, label->mapFromGlobal(start), start, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    const QPoint to = start + QPoint(40, 25);
    QMouseEvent move(QEvent::MouseMove, label->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, label->mapFromGlobal(to), to, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    // The dialog follows the pointer exactly: 100 + 40 and 100 + 25.
    QCOMPARE(dialog.pos(), QPoint(140, 125));
}

void TestPUDialog::titleButtonsSize()
{
    QWidget window;
    window.resize(300, 40);
    // Declared after its parent, so it is destroyed first and the window does not try to delete a
    // stack object.
    PUTitleButtonWidget buttons(&window);
    QVERIFY(showAndWait(&window));
    // Three buttons of 26 px and two gaps of 5 px: 78 + 10 = 88.
    QCOMPARE(buttons.size(), QSize(88, 26));
    buttons.setMinBtnVisible(false);
    QCOMPARE(buttons.width(), 26 * 2 + 5);
    buttons.setFullBtnVisible(false);
    QCOMPARE(buttons.size(), QSize(26, 26));
    buttons.setCloseBtnVisible(false);
    // With no button left the group keeps the width of one and does not shrink to 0.
    QCOMPARE(buttons.size(), QSize(26, 26));
    buttons.setCloseBtnVisible(true);
    buttons.setMinimumWidth(0);
    buttons.setMaximumWidth(500);
    buttons.setBtnVisible(7, true); // no such button; still recomputes the width
    QCOMPARE(buttons.width(), 26);
    QVERIFY(!buttons.minButton()->isVisible());
    // Button geometry inside the group: minimise, full, close, 5 px apart.
    buttons.setMinBtnVisible(true);
    buttons.setFullBtnVisible(true);
    // Showing a button only schedules a new layout, hence the wait. Close is the third button: 2 *
    // (26 + 5) = 62.
    QTRY_COMPARE(buttons.closeButton()->geometry(), QRect(62, 0, 26, 26));
    QCOMPARE(buttons.minButton()->geometry(), QRect(0, 0, 26, 26));
    QCOMPARE(buttons.fullButton()->geometry(), QRect(31, 0, 26, 26));
    // The ids do not follow the order on screen: close is 1 although it stands last.
    QCOMPARE(buttons.closeButton()->id().id, 1);
    QCOMPARE(buttons.minButton()->id().id, 2);
    QCOMPARE(buttons.fullButton()->id().id, 3);
}

void TestPUDialog::titleButtonsPlacedTopRight()
{
    PUDialogTitlebar bar;
    bar.buttons()->setMinBtnVisible(true);
    bar.buttons()->setFullBtnVisible(true);
    bar.resize(400, 36);
    QVERIFY(showAndWait(&bar));
    // The group ends 10 px before the right edge, 400 - 10 - 88 = 302, and is centred vertically,
    // (36 - 26) / 2 = 5.
    QCOMPARE(bar.buttons()->geometry(), QRect(302, 5, 88, 26));
    bar.resize(500, 36);
    QTRY_COMPARE(bar.buttons()->pos(), QPoint(402, 5));
}

// Without a dialog the clicks are still announced, but nothing is closed, minimised or made full,
// so the icon keeps offering to enter full.
void TestPUDialog::titleButtonsWithoutDialog()
{
    PUTitleButtonWidget buttons;
    QSignalSpy closeSpy(&buttons, &PUTitleButtonWidget::sigCloseClicked);
    QSignalSpy minSpy(&buttons, &PUTitleButtonWidget::sigMinClicked);
    QSignalSpy fullSpy(&buttons, &PUTitleButtonWidget::sigFullClicked);
    QVERIFY(showAndWait(&buttons));
    click(buttons.closeButton());
    click(buttons.minButton());
    click(buttons.fullButton());
    QCOMPARE(closeSpy.count(), 1);
    QCOMPARE(minSpy.count(), 1);
    QCOMPARE(fullSpy.count(), 1);
    QVERIFY(buttons.isVisible());
    QVERIFY(buttons.fullButton()->iconPath().contains(QStringLiteral("enter_full")));
}

void TestPUDialog::titleButtonsDeletedByReceiver()
{
    // A receiver may delete the window, and the buttons with it, before the dialog acts.
    QPointer<PUDialog> dialog = new PUDialog;
    auto *buttons = new PUTitleButtonWidget(dialog);
    buttons->setDialog(dialog);
    QVERIFY(showAndWait(dialog));
    // The delete happens at once, inside the signal, and takes the buttons along as children.
    // After emitting, the click handler must therefore not touch its own members unchecked.
    connect(buttons, &PUTitleButtonWidget::sigCloseClicked, this, [&] { delete dialog.data(); });
    click(buttons->closeButton());
    QVERIFY(dialog.isNull());
}

void TestPUDialog::titleButtonsActOnDialog()
{
    PUDialog dialog;
    dialog.setGeometry(100, 100, 300, 200);
    auto *buttons = new PUTitleButtonWidget(&dialog);
    buttons->setDialog(&dialog);
    QVERIFY(showAndWait(&dialog));

    // Starts as true, so the check below passes only if the slot really ran and saw a dialog not
    // yet full.
    bool fullSeenBySignal = true;
    connect(buttons, &PUTitleButtonWidget::sigFullClicked, this,
            [&] { fullSeenBySignal = dialog.isFull(); });
    click(buttons->fullButton());
    QVERIFY(!fullSeenBySignal); // the signal comes before the dialog acts
    QVERIFY(dialog.isFull());
    // The icon shows what the next click will do, so it changes along with the dialog's state.
    QVERIFY(buttons->fullButton()->iconPath().contains(QStringLiteral("leave_full")));
    click(buttons->fullButton());
    QVERIFY(!dialog.isFull());
    QCOMPARE(dialog.geometry(), QRect(100, 100, 300, 200));
    QVERIFY(buttons->fullButton()->iconPath().contains(QStringLiteral("enter_full")));

    // A title double click toggles through the full button.
    doubleClick(&dialog, QPoint(100, 10));
    QVERIFY(dialog.isFull());
    doubleClick(&dialog, QPoint(100, 10));
    QVERIFY(!dialog.isFull());
    QCOMPARE(dialog.geometry(), QRect(100, 100, 300, 200));

    click(buttons->minButton());
    QTRY_VERIFY(dialog.windowState().testFlag(Qt::WindowMinimized));
    // Brings the window back so that the close check starts from a normal one.
    dialog.showNormal();

    QSignalSpy closed(&dialog, &PUDialog::sigClosed);
    click(buttons->closeButton());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog.isVisible());
}

// The buttons are not children of this dialog and outlive it. They must notice that it is gone; a
// click then only emits its signal, as if no dialog had ever been set.
void TestPUDialog::titleButtonsAfterDialogDestroyed()
{
    PUTitleButtonWidget buttons;
    auto *dialog = new PUDialog;
    buttons.setDialog(dialog);
    delete dialog;
    QSignalSpy closeSpy(&buttons, &PUTitleButtonWidget::sigCloseClicked);
    QSignalSpy fullSpy(&buttons, &PUTitleButtonWidget::sigFullClicked);
    QVERIFY(showAndWait(&buttons));
    click(buttons.closeButton());
    click(buttons.fullButton());
    QCOMPARE(closeSpy.count(), 1);
    QCOMPARE(fullSpy.count(), 1);
    QVERIFY(buttons.fullButton()->iconPath().contains(QStringLiteral("enter_full")));
}

void TestPUDialog::titleDoubleClickNeedsFullButton()
{
    PUContentDialog dialog; // its full button is hidden
    dialog.resize(400, 300);
    QVERIFY(showAndWait(&dialog));
    // Row 20 is within the title area, so the hidden full button is what keeps the dialog from
    // toggling.
    doubleClick(&dialog, QPoint(200, 20));
    QVERIFY(!dialog.isFull());

    // Re-attaching moves the double-click connection to the new dialog only.
    PUContentDialog other;
    other.resize(400, 300);
    QVERIFY(showAndWait(&other));
    PUTitleButtonWidget *buttons = dialog.titleBar()->buttons();
    // Made visible, so a hidden button can no longer be the reason why the first dialog stays as
    // it is.
    buttons->setFullBtnVisible(true);
    // The buttons stay in the first dialog's title bar but now act on the other one. That one is
    // destroyed first at the end of the test, so the buttons outlive their target here too.
    buttons->setDialog(&other);
    doubleClick(&dialog, QPoint(200, 20));
    QVERIFY(!dialog.isFull());
    QVERIFY(!other.isFull());
    doubleClick(&other, QPoint(200, 20));
    // The toggle must happen exactly once: a second one, say from this dialog's own title buttons,
    // would undo it.
    QVERIFY(other.isFull());
}

QTEST_MAIN(TestPUDialog)
#include "tst_pudialog.moc"
