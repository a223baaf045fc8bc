/*
 * Checks frameless dialogs, their shadow-bordered variant and the related title bar, shadow view
 * and shadow effect by geometry, visibility and painted pixels. Mouse input is sent as hand-built
 * events, so that local and screen positions are both under the test's control. Painting is
 * checked on off-screen images. The classroom window and its child dialog are tested together
 * because the window's full-screen switch changes the dialog's flags. Each test creates its own
 * widgets, and expected coordinates are worked out from sizes set in the test.
 */
#include "classroomwindow.h"
#include "commontitlebar.h"
#include "customaroundshadoweffect.h"
#include "movableframelessdlg.h"
#include "shadowdlg.h"
#include "shadowview.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Returns whether the event stayed accepted. Delivery is synchronous, so the flag can be read as
// soon as sendEvent() returns. An event starts out accepted; a handler has to ignore it for the
// result to be false.
bool sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

QImage renderOf(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this fill, pixels the widget leaves alone
    // could differ at random between two renders.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    w->render(&painter);
    return image;
}
} // namespace

class TestKitDialogs : public QObject
{
    Q_OBJECT
private slots:
    void dragBandEndsAtDragHeight_data();
    void dragBandEndsAtDragHeight();
    void dragMovesWindowAndReleaseEnds();
    void titleButtonsRightToLeft_data();
    void titleButtonsRightToLeft();
    void fullScreenPairFollowsState();
    void keysSwallowedUnlessEnabled();
    void centredOnParentAndKeptOnScreen();
    void dialogWithoutParentIsNotMoved();
    void shadowDialogStaysAboveFullScreenClassroom();
    void titleBarCentresCaption();
    void shadowEffectWithoutExtentPaintsSourceUnchanged();
    void shadowViewHoldsContentInsideBorder();
    void shadowDialogPaintsTranslucentBorder();
};

void TestKitDialogs::dragBandEndsAtDragHeight_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("movable");
    QTest::addColumn<bool>("drags");
    QTest::newRow("first row") << 0 << true << true;
    // The band includes its last row: y = 0 to 40 drags, 41 does not.
    QTest::newRow("last row of the band") << 40 << true << true;
    QTest::newRow("below the band") << 41 << true << false;
    // y = 10 lies in the band, so only the movable switch can prevent the drag here.
    QTest::newRow("not movable") << 10 << false << false;
}

void TestKitDialogs::dragBandEndsAtDragHeight()
{
    QFETCH(int, y);
    QFETCH(bool, movable);
    QFETCH(bool, drags);
    KX::MovableFramelessDlg dlg;
    dlg.resize(300, 200);
    dlg.setMovable(movable);
    const bool accepted = sendMouse(&dlg, QEvent::MouseButtonPress, QPoint(50, y), Qt::LeftButton,
                                    Qt::LeftButton);
    QCOMPARE(dlg.isDragging(), drags);
    // A press outside the band is consumed; inside it the base handling runs (and ignores it).
    QCOMPARE(accepted, !drags);
}

void TestKitDialogs::dragMovesWindowAndReleaseEnds()
{
    KX::MovableFramelessDlg dlg;
    dlg.setGeometry(100, 100, 300, 200);
    const QPoint start = dlg.pos();
    // The local y = 20 lies in the drag band. The global position then goes from (500, 500) to
    // (530, 510), so the window has to follow by (30, 10).
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(20, 20), QPoint(500, 500), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &press);
    QMouseEvent move(QEvent::MouseMove, QPoint(50, 30), QPoint(530, 510), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &move);
    QCOMPARE(dlg.pos(), start + QPoint(30, 10));
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(50, 30), QPoint(530, 510), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &release);
    QVERIFY(!dlg.isDragging());
    QMouseEvent after(QEvent::MouseMove, QPoint(60, 30), QPoint(540, 510), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &after);
    QCOMPARE(dlg.pos(), start + QPoint(30, 10));
}

void TestKitDialogs::titleButtonsRightToLeft_data()
{
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("top");
    QTest::newRow("plain") << false << 10 << 10;
    // The shadow border is 5 pixels wide, which turns the inset of 10 into 15.
    QTest::newRow("shadow") << true << 15 << 15;
}

void TestKitDialogs::titleButtonsRightToLeft()
{
    QFETCH(bool, shadow);
    QFETCH(int, right);
    QFETCH(int, top);
    std::unique_ptr<KX::MovableFramelessDlg> dlg(shadow ? new KX::ShadowDlg : new KX::MovableFramelessDlg);
    dlg->setFixedSize(400, 300);
    dlg->setTitleButtons(KX::MovableFramelessDlg::CloseButton | KX::MovableFramelessDlg::MinimizeButton
                         | KX::MovableFramelessDlg::FullScreenButton);
    dlg->show();
    QCOMPARE(dlg->closeButton()->objectName(), QStringLiteral("CommonWndCloseBtn"));
    QCOMPARE(dlg->minimizeButton()->objectName(), QStringLiteral("CommonWndMinBtn"));
    QCOMPARE(dlg->fullScreenButton()->objectName(), QStringLiteral("WndFullScreenBtn"));
    QCOMPARE(dlg->leaveFullScreenButton()->objectName(), QStringLiteral("WndLeaveFullScreenBtn"));
    // Buttons are 20 wide with gaps of 8, placed from the right edge. Plain: close at 400 - 10 -
    // 20 = 370, full screen at 342, minimize at 314; with the shadow each is 5 further left.
    const int closeX = 400 - right - 20;
    QCOMPARE(dlg->closeButton()->geometry(), QRect(closeX, top, 20, 20));
    QCOMPARE(dlg->fullScreenButton()->geometry(), QRect(closeX - 28, top, 20, 20));
    // Both full-screen buttons share one place, so at most one of them may be visible at a time.
    QCOMPARE(dlg->leaveFullScreenButton()->pos(), dlg->fullScreenButton()->pos());
    QCOMPARE(dlg->minimizeButton()->geometry(), QRect(closeX - 56, top, 20, 20));
    QVERIFY(dlg->fullScreenButton()->isVisible());
    QVERIFY(!dlg->leaveFullScreenButton()->isVisible());
    QCOMPARE(dlg->closeButton()->focusPolicy(), Qt::NoFocus);

    // A wider close button pushes the others left; flag 4 resizes only the enter button.
    dlg->setTitleButtonSize(KX::MovableFramelessDlg::CloseButton, QSize(30, 20));
    QCOMPARE(dlg->fullScreenButton()->x(), 400 - right - 30 - 8 - 20);
    dlg->setTitleButtonSize(KX::MovableFramelessDlg::FullScreenButton, QSize(24, 24));
    QCOMPARE(dlg->fullScreenButton()->size(), QSize(24, 24));
    QCOMPARE(dlg->leaveFullScreenButton()->size(), QSize(20, 20));

    QSignalSpy closed(dlg.get(), &KX::MovableFramelessDlg::closed);
    dlg->closeButton()->click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dlg->isVisible());
}

void TestKitDialogs::fullScreenPairFollowsState()
{
    KX::MovableFramelessDlg dlg;
    dlg.resize(300, 200);
    dlg.setTitleButtons(KX::MovableFramelessDlg::CloseButton | KX::MovableFramelessDlg::FullScreenButton);
    dlg.show();
    dlg.setFullScreenState(true);
    QVERIFY(dlg.leaveFullScreenButton()->isVisible());
    QVERIFY(!dlg.fullScreenButton()->isVisible());
    dlg.setTitleButtonsVisible(false);
    QVERIFY(!dlg.closeButton()->isVisible());
    QVERIFY(!dlg.leaveFullScreenButton()->isVisible());
    QVERIFY(!dlg.fullScreenButton()->isVisible());
    // Showing the buttons again has to respect the remembered state: only the leave button of the
    // pair returns. Showing both would stack them in the same place.
    dlg.setTitleButtonsVisible(true);
    QVERIFY(dlg.closeButton()->isVisible());
    QVERIFY(dlg.leaveFullScreenButton()->isVisible());
    QVERIFY(!dlg.fullScreenButton()->isVisible());
    dlg.setFullScreenState(false);
    QVERIFY(dlg.fullScreenButton()->isVisible());
    QVERIFY(!dlg.leaveFullScreenButton()->isVisible());
}

// A plain QDialog rejects on Escape and clicks its default button on Return. Here neither happens
// until its own switch is turned on.
void TestKitDialogs::keysSwallowedUnlessEnabled()
{
    KX::MovableFramelessDlg dlg;
    auto *button = new QPushButton(QStringLiteral("go"), &dlg);
    button->setDefault(true);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(clicked.count(), 0);

    dlg.setEnterKeyEnabled(true);
    QTest::keyClick(&dlg, Qt::Key_Enter);
    QCOMPARE(clicked.count(), 1);
    // Escape comes last because rejecting hides the dialog.
    dlg.setEscapeKeyEnabled(true);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
}

void TestKitDialogs::centredOnParentAndKeptOnScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect a = screen->availableGeometry();
    QWidget parent;
    parent.setGeometry(a.x() + 100, a.y() + 80, 400, 300);
    KX::MovableFramelessDlg dlg(&parent);
    dlg.resize(200, 100);
    dlg.centerToParent();
    QCOMPARE(dlg.pos(), QPoint(a.x() + 100 + 100, a.y() + 80 + 100));

    // Near the bottom-right corner the dialog is pushed back inside the available area.
    parent.setGeometry(a.right() - 150, a.bottom() - 120, 200, 150);
    dlg.resize(300, 200);
    dlg.centerToParent();
    // Plain centring would give x = right - 150 - 50 = right - 200 and y = bottom - 120 - 25 =
    // bottom - 145, past both edges for a 300 x 200 dialog. It is pulled back by its full size; as
    // QRect::right() is the last column inside, one column stays free.
    QCOMPARE(dlg.pos(), QPoint(a.right() - 300, a.bottom() - 200));

    // And near the top-left corner likewise.
    parent.setGeometry(a.x() - 50, a.y() - 40, 100, 80);
    dlg.centerToParent();
    // Without the limit, x would be 50 + 100 = 150 pixels left of the area and y 40 + 60 = 100
    // above it.
    QCOMPARE(dlg.pos(), a.topLeft());
}

void TestKitDialogs::dialogWithoutParentIsNotMoved()
{
    KX::MovableFramelessDlg dlg;
    dlg.setGeometry(33, 44, 200, 100);
    dlg.centerToParent();
    QCOMPARE(dlg.pos(), QPoint(33, 44));
}

void TestKitDialogs::shadowDialogStaysAboveFullScreenClassroom()
{
    KX::ClassroomWindow classroom;
    classroom.resize(800, 600);
    classroom.show();
    auto *dlg = new KX::ShadowDlg(&classroom);
    dlg->resize(200, 100);
    dlg->show();
    QVERIFY(!(dlg->windowFlags() & Qt::WindowStaysOnTopHint));

    classroom.doFullScreen();
    QVERIFY(!classroom.isMovable());
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing the window flags hides a shown widget in Qt, so visibility is checked after each
    // switch: the dialog has to be shown again.
    QVERIFY(dlg->isVisible());

    classroom.doNormal();
    QVERIFY(classroom.isMovable());
    QVERIFY(!(dlg->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(dlg->isVisible());

    // A hidden dialog gets the flag but is not shown by it.
    dlg->hide();
    classroom.doFullScreen();
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!dlg->isVisible());
}

void TestKitDialogs::titleBarCentresCaption()
{
    KX::CommonTitleBar bar;
    bar.resize(430, 40);
    bar.setTitle(QStringLiteral("A caption"));
    QCOMPARE(bar.height(), 40);
    QLabel *label = bar.titleLabel();
    QCOMPARE(label->objectName(), QStringLiteral("CommonTitleBarLabel"));
    // Bar and label widths are halved separately, as integers: a label 101 wide gives 215 - 50 =
    // 165, while (430 - 101) / 2 would be 164. The bar is still hidden, so this position does not
    // come from a resize event.
    QCOMPARE(label->x(), 430 / 2 - label->width() / 2);
    QCOMPARE(label->y(), 40 / 2 - label->height() / 2);
    bar.resize(300, 40);
    // A hidden widget gets its resize event when it is shown, so the label's new place is checked
    // only after this.
    bar.show();
    QCOMPARE(label->x(), 300 / 2 - label->width() / 2);
}

void TestKitDialogs::shadowEffectWithoutExtentPaintsSourceUnchanged()
{
    auto *effect = new KX::CustomAroundShadowEffect;
    // By default the rectangle grows by 14 on each side: 60 + 28 = 88 and 30 + 28 = 58.
    QCOMPARE(effect->boundingRectFor(QRectF(0, 0, 60, 30)), QRectF(-14, -14, 88, 58));

    QLabel plain(QStringLiteral("Text"));
    plain.setFixedSize(60, 30);
    plain.setStyleSheet(QStringLiteral("background:#3366CC;color:white;"));
    QLabel withEffect(QStringLiteral("Text"));
    withEffect.setFixedSize(60, 30);
    withEffect.setStyleSheet(QStringLiteral("background:#3366CC;color:white;"));
    effect->setDistance(0);
    effect->setBlurRadius(0);
    effect->updateBoundingRect();
    withEffect.setGraphicsEffect(effect);
    QCOMPARE(effect->boundingRectFor(QRectF(0, 0, 60, 30)), QRectF(0, 0, 60, 30));
    QCOMPARE(renderOf(&withEffect), renderOf(&plain));

    // The animated property reaches the member.
    QVERIFY(effect->setProperty("_distance", 6.0));
    QCOMPARE(effect->distance(), 6.0);
}

void TestKitDialogs::shadowViewHoldsContentInsideBorder()
{
    KX::ShadowView view;
    view.resize(100, 80);
    view.show();
    QCOMPARE(view.contentFrame()->objectName(), QStringLiteral("ShadowViewContent"));
    QCOMPARE(view.contentFrame()->geometry(), QRect(5, 5, 90, 70));
    const QImage image = view.grab().toImage();
    // The inside is painted white; the border holds the translucent shadow images.
    QCOMPARE(image.pixelColor(50, 40), QColor(Qt::white));
}

void TestKitDialogs::shadowDialogPaintsTranslucentBorder()
{
    KX::ShadowDlg dlg;
    dlg.resize(100, 80);
    QCOMPARE(dlg.shadowWidth(), 5);
    // The dialog is not shown in this test; grab() delivers the pending resize first, so the inner
    // frame's geometry is read after it.
    const QImage image = dlg.grab().toImage();
    QCOMPARE(dlg.innerFrame()->geometry(), QRect(5, 5, 90, 70));
    QCOMPARE(image.pixelColor(50, 40), QColor(Qt::white));
    // The border is the soft shadow: see-through at the outer edge, darker towards the inside.
    QVERIFY(image.pixelColor(0, 40).alpha() < 20);
    QVERIFY(image.pixelColor(4, 40).alpha() > image.pixelColor(1, 40).alpha());
    QVERIFY(image.pixelColor(4, 40).alpha() < 255);
}

QTEST_MAIN(TestKitDialogs)
#include "tst_kitdialogs.moc"
