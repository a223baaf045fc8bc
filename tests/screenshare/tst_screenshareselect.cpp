// The sharer's region window: editing the region, the bar's place and states, the elapsed time,
// the keys, the signals of its end and the lent chat panel.
#include "chatcountview.h"
#include "customchatbtn.h"
#include "klocale.h"
#include "ppeerlistviewv.h"
#include "puiconbutton.h"
#include "pgivelikesview.h"
#include "pusermanager.h"
#include "screenshareselectwnd.h"
#include "shareshots.h"

#include <QLabel>
#include <QPushButton>

using namespace KX;

namespace {

// The uid is 100 whatever the identity, so adding a record again changes the role of the same
// local user.
MultiSdk::UserInfo localRecord(int identity)
{
    MultiSdk::UserInfo info;
    info.uid = 100;
    info.identity = identity;
    info.nick_name = "local";
    return info;
}

// A window over a 1920 x 1080 screen, shown, with the whole screen as its region.
ScreenShareSelectWnd *bigWindow()
{
    // The window has no parent and is expected to delete itself on closing. Callers hold it in a
    // QPointer and close it, or switch that off and own it.
    auto *wnd = new ScreenShareSelectWnd;
    wnd->setGeometry(0, 0, 1920, 1080);
    wnd->setShareRegion(QRect(0, 0, 1920, 1080));
    wnd->show();
    // Without a compositor it opens a moment later, over its still picture of the screen.
    if (!QTest::qWaitForWindowExposed(wnd))
        qWarning("the region window did not open");
    // A window that failed to open is still returned, after the warning, so the caller never gets
    // null.
    return wnd;
}

} // namespace

// Operates the region window as a sharer would, with mouse events, keys and button clicks, and
// checks its geometry, visible parts, input mask and signals. Nearly every test opens a window
// over a 1920 x 1080 area, acts on it before or after the start button is clicked, closes it and
// waits for its QPointer to become null. The local user comes from a shared user manager, set to
// teacher at the start, so a test that changes the role has to put it back.
class TestScreenShareSelect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUserManager::getInstance()->on_local_user_add(localRecord(MultiSdk::identity_teacher));
    }

    void regionEdits_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1920, 1080);
        const QRect small(100, 100, 800, 450);
        // The press lies 5 left of the last column, 1919, and so takes the edge. Dragging to 500
        // would leave about 500 of width; the minimum of 760 holds and the left side stays at 0.
        QTest::newRow("right edge to 500 keeps 760") << screen << QPoint(1914, 500) << QPoint(500, 500)
                                                     << int(ScreenShareSelectWnd::DragRight) << QRect(0, 0, 760, 1080);
        // Only 180 rows would remain below 900, so the height stops at 400 and the top at 1080 -
        // 400 = 680.
        QTest::newRow("top edge to 900 keeps 400, bottom stays")
            << screen << QPoint(960, 5) << QPoint(960, 900) << int(ScreenShareSelectWnd::DragTop)
            << QRect(0, 680, 1920, 400);
        // The left side stops at 1920 - 760 = 1160, since the right side must not be pushed along.
        QTest::newRow("left edge to 1800 keeps the right side")
            << screen << QPoint(5, 500) << QPoint(1800, 500) << int(ScreenShareSelectWnd::DragLeft)
            << QRect(1160, 0, 760, 1080);
        // The top left stays at 100, 100, which leaves 1920 - 100 = 1820 by 1080 - 100 = 980.
        QTest::newRow("corner past the screen stops at its edge")
            << small << QPoint(894, 544) << QPoint(5000, 5000) << int(ScreenShareSelectWnd::DragBottomRight)
            << QRect(100, 100, 1820, 980);
        // Resizing stops at 1, 1 and not at 0, 0. The opposite corner stays put: the last column
        // is still 899 and the last row 549.
        QTest::newRow("top-left corner past the origin")
            << small << QPoint(104, 104) << QPoint(-300, -300) << int(ScreenShareSelectWnd::DragTopLeft)
            << QRect(1, 1, 899, 549);
        // A move keeps the size and ends one short of the screen: 1119 + 800 = 1919 and 629 + 450
        // = 1079.
        QTest::newRow("move past the bottom right") << small << QPoint(500, 300) << QPoint(5500, 5300)
                                                    << int(ScreenShareSelectWnd::DragMove) << QRect(1119, 629, 800, 450);
        // Unlike the resize, a move does reach 0, 0.
        QTest::newRow("move past the top left") << small << QPoint(500, 300) << QPoint(-4500, -4700)
                                                << int(ScreenShareSelectWnd::DragMove) << QRect(0, 0, 800, 450);
    }

    void regionEdits()
    {
        QFETCH(QRect, region);
        QFETCH(QPoint, press);
        QFETCH(QPoint, to);
        QFETCH(int, mode);
        QFETCH(QRect, expected);
        // Becomes null when the window deletes itself, which is how the test sees its end.
        QPointer<ScreenShareSelectWnd> wnd = bigWindow();
        wnd->setShareRegion(region);
        sendMouse(wnd, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // The press alone decides the mode, from where it lands; the move below only applies it.
        QCOMPARE(int(wnd->dragMode()), mode);
        sendMouse(wnd, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        sendMouse(wnd, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(wnd->shareRegion(), expected);
        QCOMPARE(int(wnd->dragMode()), int(ScreenShareSelectWnd::DragNone));
        // While sharing the region is fixed.
        wnd->startButton()->click();
        // Before sharing, a press in the middle would start a move, so an unchanged region shows
        // that the drag is ignored.
        sendMouse(wnd, QEvent::MouseButtonPress, expected.center(), Qt::LeftButton, Qt::LeftButton);
        sendMouse(wnd, QEvent::MouseMove, expected.center() + QPoint(50, 50), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(wnd->shareRegion(), expected);
        wnd->stopShare();
        // The deletion needs the event loop, hence the retrying check instead of a plain one.
        QTRY_VERIFY(!wnd);
    }

    void barPlacement_data()
    {
        // With the top at 40 the bar goes inside the region, 10 in and 15 down: 300 + 10 = 310, 40
        // + 15 = 55. From 46 on there is room above, so it stands 40 higher, flush with the left
        // side. The tip normally sits 5 below the last row, 539 + 5 = 544.
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QPoint>("timeLabel");
        QTest::addColumn<QPoint>("cancel");
        QTest::addColumn<QPoint>("tip");
        // right = 1299; bottom 539 or 1059 (within 45 of the screen's bottom)
        QTest::newRow("top 40: inside") << QRect(300, 40, 1000, 500) << QPoint(310, 55) << QPoint(1179, 55)
                                        << QPoint(1169, 544);
        QTest::newRow("top 46: above") << QRect(300, 46, 1000, 500) << QPoint(300, 6) << QPoint(1189, 6)
                                       << QPoint(1169, 550);
        // There is no room under row 1059, so the tip moves into the region, to 1059 - 50 = 1009,
        // and 140 left of column 1299.
        QTest::newRow("bottom near the screen's bottom") << QRect(300, 560, 1000, 500) << QPoint(300, 520)
                                                         << QPoint(1189, 520) << QPoint(1159, 1009);
    }

    void barPlacement()
    {
        QFETCH(QRect, region);
        QFETCH(QPoint, timeLabel);
        QFETCH(QPoint, cancel);
        QFETCH(QPoint, tip);
        std::unique_ptr<ScreenShareSelectWnd> wnd(bigWindow());
        // The unique_ptr owns this window, so a close must not delete it too.
        wnd->setAttribute(Qt::WA_DeleteOnClose, false);
        wnd->setShareRegion(region);
        QCOMPARE(wnd->timeLabel()->pos(), timeLabel);
        QCOMPARE(wnd->cancelButton()->pos(), cancel);
        QCOMPARE(wnd->startButton()->pos(), cancel - QPoint(120, 0));
        QCOMPARE(wnd->dragTip()->pos(), tip);
        // The inset of the bar counts twice here. Above the region the button is at 300 + 270 =
        // 570; inside, with an inset of 10, at 310 + 280 = 590.
        QCOMPARE(wnd->userListButton()->pos(), timeLabel + QPoint(270 + timeLabel.x() - region.x(), 0));
    }

    void barStates_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("userList");
        QTest::newRow("teacher") << int(MultiSdk::identity_teacher) << true;
        QTest::newRow("assistant") << int(MultiSdk::identity_assistant) << true;
        QTest::newRow("student") << int(MultiSdk::identity_student) << false;
    }

    void barStates()
    {
        QFETCH(int, identity);
        QFETCH(bool, userList);
        // Sets the role before the window is made; the last line of this test restores the teacher
        // for the tests that follow.
        PUserManager::getInstance()->on_local_user_add(localRecord(identity));
        QPointer<ScreenShareSelectWnd> wnd = bigWindow();
        wnd->setShareRegion(QRect(200, 200, 800, 500));
        // isHidden() reads the widget's own state, whereas isVisible() would also depend on the
        // window being open.
        QVERIFY(!wnd->startButton()->isHidden());
        QVERIFY(!wnd->dragTip()->isHidden());
        QVERIFY(wnd->timeLabel()->isHidden());
        QVERIFY(wnd->userListButton()->isHidden());
        QVERIFY(wnd->chatButton()->isHidden());
        if (identity == MultiSdk::identity_teacher)
            shareScreenshot(wnd, QStringLiteral("select-before-share"));

        QSignalSpy started(wnd.data(), &ScreenShareSelectWnd::signal_startShare);
        wnd->startButton()->click();
        QCOMPARE(started.size(), 1);
        // The region travels in the signal as four numbers, which must match what was set before
        // the start.
        const auto rect = started.first().first().value<ScreenShareSelectWnd::ShareRect>();
        QCOMPARE(QRect(rect.x, rect.y, rect.width, rect.height), QRect(200, 200, 800, 500));
        QVERIFY(wnd->isSharing());
        QVERIFY(wnd->startButton()->isHidden());
        QVERIFY(wnd->dragTip()->isHidden());
        QVERIFY(!wnd->timeLabel()->isHidden());
        QVERIFY(!wnd->chatButton()->isHidden());
        QVERIFY(!wnd->cancelButton()->isHidden());
        QCOMPARE(!wnd->userListButton()->isHidden(), userList);

        // The camera column stands on the right, and folds away to its button.
        QVERIFY(wnd->cameraList() && !wnd->cameraList()->isHidden());
        // The column is 256 wide and keeps 40 from the top and the right, so its left side is at
        // 1624. The toggle of 24 stands before it at 1600.
        QCOMPARE(wnd->cameraList()->geometry().topLeft(), QPoint(1920 - 40 - 256, 40));
        QVERIFY(wnd->cameraToggle() && !wnd->cameraToggle()->isHidden());
        QCOMPARE(wnd->cameraToggle()->x(), 1920 - 40 - 256 - 24);
        if (identity == MultiSdk::identity_teacher)
            shareScreenshot(wnd, QStringLiteral("select-during-share"));
        QTest::mouseClick(wnd->cameraToggle(), Qt::LeftButton);
        QVERIFY(wnd->cameraList()->isHidden());
        // With the column folded, the toggle moves to the right margin: 1920 - 40 - 24 = 1856.
        QCOMPARE(wnd->cameraToggle()->x(), 1920 - 40 - 24);
        QTest::mouseClick(wnd->cameraToggle(), Qt::LeftButton);
        QVERIFY(!wnd->cameraList()->isHidden());

        // The shared region lets the input through to what it shows; the bar keeps it.
        QVERIFY(!wnd->mask().contains(QRect(200, 200, 800, 500).center()));
        QVERIFY(wnd->mask().contains(wnd->cancelButton()->geometry().center()));
        // The region's corner stays in the mask although its middle is cut out, so the border
        // remains part of the window.
        QVERIFY(wnd->mask().contains(QPoint(200, 200)));
        wnd->stopShare();
        QTRY_VERIFY(!wnd);
        PUserManager::getInstance()->on_local_user_add(localRecord(MultiSdk::identity_teacher));
    }

    void elapsedTime()
    {
        QPointer<ScreenShareSelectWnd> wnd = bigWindow();
        QVERIFY(wnd->timeLabel()->text().contains(QStringLiteral("00:00:00")));
        QVERIFY(!wnd->shareTimer()->isActive());
        wnd->startButton()->click();
        QVERIFY(wnd->shareTimer()->isActive());
        QCOMPARE(wnd->shareTimer()->interval(), 1000);
        // Each call counts one second: 3725 = 3600 + 2 * 60 + 5, shown as 01:02:05. The loop never
        // returns to the event loop, so the running timer cannot add a tick of its own.
        for (int i = 0; i < 3725; ++i)
            QMetaObject::invokeMethod(wnd, "OnShareTimer");
        QCOMPARE(wnd->elapsedSeconds(), qint64(3725));
        QVERIFY2(wnd->timeLabel()->text().contains(QStringLiteral("01:02:05")), qPrintable(wnd->timeLabel()->text()));
        wnd->close();
        QTRY_VERIFY(!wnd);
    }

    void keysDoNotClose_data()
    {
        QTest::addColumn<int>("key");
        // Escape, Return and Enter are the keys a Qt dialog answers by default, by rejecting or by
        // pressing its default button.
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }

    void keysDoNotClose()
    {
        QFETCH(int, key);
        QPointer<ScreenShareSelectWnd> wnd = bigWindow();
        QSignalSpy closed(wnd.data(), &ScreenShareSelectWnd::signal_closed);
        QTest::keyClick(wnd, Qt::Key(key));
        // The same key is tried again while sharing, as both states must ignore it.
        wnd->startButton()->click();
        QTest::keyClick(wnd, Qt::Key(key));
        // Handles what is still posted, so a delayed close would show in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(wnd && wnd->isVisible());
        QCOMPARE(closed.size(), 0);
        wnd->close();
        QTRY_VERIFY(!wnd);
    }

    void endSignals_data()
    {
        QTest::addColumn<bool>("share");
        // The ways of ending cross with whether a share ran: "stop" is heard only after a start
        // and always before "closed". Even stopShare() without a share just closes the window.
        QTest::addColumn<int>("how"); // 0 cancel button, 1 stopShare, 2 close
        QTest::addColumn<QStringList>("heard");
        const QStringList closedOnly{QStringLiteral("closed")};
        const QStringList both{QStringLiteral("stop"), QStringLiteral("closed")};
        QTest::newRow("cancel before the share") << false << 0 << closedOnly;
        QTest::newRow("cancel during the share") << true << 0 << both;
        QTest::newRow("stopShare during the share") << true << 1 << both;
        QTest::newRow("closed during the share") << true << 2 << both;
        QTest::newRow("stopShare before the share") << false << 1 << closedOnly;
    }

    void endSignals()
    {
        QFETCH(bool, share);
        QFETCH(int, how);
        QFETCH(QStringList, heard);
        QPointer<ScreenShareSelectWnd> wnd = bigWindow();
        // The lambdas write to this local list, so the window has to be gone before the function
        // returns.
        QStringList got;
        connect(wnd.data(), &ScreenShareSelectWnd::signal_stopShare, this, [&got] { got << QStringLiteral("stop"); });
        connect(wnd.data(), &ScreenShareSelectWnd::signal_closed, this, [&got] { got << QStringLiteral("closed"); });
        if (share)
            wnd->startButton()->click();
        if (how == 0)
            wnd->cancelButton()->click();
        else if (how == 1)
            wnd->stopShare();
        else
            wnd->close();
        // Waiting for the deletion first makes sure that late signals are in the list too.
        QTRY_VERIFY(!wnd);
        QCOMPARE(got, heard);
    }

    void chatBadge()
    {
        QPointer<ScreenShareSelectWnd> wnd = bigWindow();
        wnd->startButton()->click();
        auto *chat = new QWidget(wnd);
        // The size has to be set before the panel is handed over, because the window centres it
        // then: (1920 - 300) / 2 = 810 and (1080 - 400) / 2 = 340.
        chat->resize(300, 400);
        chat->hide();
        wnd->setChatWidget(chat);
        QCOMPARE(chat->pos(), QPoint((1920 - 300) / 2, (1080 - 400) / 2));
        ChatCountView *badge = wnd->chatButton()->badge();
        wnd->notifyChatMessage();
        wnd->notifyChatMessage();
        // The panel is still hidden, so each message counts.
        QCOMPARE(badge->count(), 2);
        // Opening the chat by its button clears the badge; messages to an open chat raise nothing.
        wnd->chatButton()->button()->click();
        QVERIFY(!chat->isHidden());
        QCOMPARE(badge->count(), 0);
        wnd->notifyChatMessage();
        QCOMPARE(badge->count(), 0);
        wnd->chatButton()->button()->click();
        QVERIFY(chat->isHidden());

        // The user list opens and closes by its button; nothing without one.
        wnd->userListButton()->click();
        // This list lives on the test's stack, unlike the chat panel, which is a child of the
        // window and goes with it.
        QWidget users;
        wnd->setUserListWidget(&users);
        wnd->userListButton()->click();
        QVERIFY(users.isVisible());
        wnd->userListButton()->click();
        QVERIFY(users.isHidden());
        // Takes the list back before the window closes, so that the window does not keep a pointer
        // to a local widget.
        wnd->setUserListWidget(nullptr);
        wnd->close();
        QTRY_VERIFY(!wnd);
    }

    void tipsFollowTheRegion()
    {
        QPointer<ScreenShareSelectWnd> wnd = bigWindow();
        wnd->setShareRegion(QRect(200, 100, 1000, 600));
        wnd->startButton()->click();
        QWidget classroom;
        // The QPointer tells at the end whether the view outlived the window it was lent to.
        QPointer<PGiveLikesView> likes = new PGiveLikesView(&classroom);
        auto *top = new QWidget(&classroom);
        top->resize(300, 50);
        wnd->showTopTip(top);
        QCOMPARE(top->parentWidget(), wnd.data());
        // Centred over the region, 200 + 350 = 550, and 10 below its top.
        QCOMPARE(top->pos(), QPoint(200 + (1000 - 300) / 2, 110));
        QVERIFY(top->isVisible());
        // The region is cut out of the mask while sharing, so a tip over it must be added back to
        // be seen.
        QVERIFY(wnd->mask().contains(top->geometry().center()));
        wnd->showLikesTip(likes);
        likes->show();
        // The likes sit on this window, anchored at the region's bottom right less 60.
        QCOMPARE(likes->parentWidget(), wnd.data());
        // QRect's bottomRight() is the last pixel inside, hence the added 1. The corner lands at
        // 1170, 690, which is 30 left of and 10 above the region's own corner at 1200, 700.
        QCOMPARE(likes->geometry().bottomRight() + QPoint(1, 1), QPoint(1140 + 30, 700 - 10));
        QVERIFY(wnd->mask().contains(likes->geometry().center()));
        wnd->showLikesTip(nullptr);
        // Their owner takes them back before the window goes.
        top->setParent(&classroom);
        // A widget is deleted with its parent, so without the new parent the likes view would go
        // with the window and the last check would fail.
        likes->setParent(&classroom);
        wnd->close();
        QTRY_VERIFY(!wnd);
        QVERIFY(likes);
    }
};

QTEST_MAIN(TestScreenShareSelect)
#include "tst_screenshareselect.moc"
