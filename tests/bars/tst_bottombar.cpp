// The bottom bar's buttons by role, the student's hand-up rest, the teacher's hand-up settings,
// the chat badge, and the auto-speak item.
#include "barsfixture.h"
#include "mainbottombarview.h"
#include "pclientmanager.h"
#include "phandupsettingwidget.h"
#include "puicontexthbutton.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace KX;
using namespace barsfixture;

// Most cases follow one path: a fixture call sets the identity or the board mode, a bar is built,
// and the test drives it and reads its state back. The fixture call comes first because several
// cases expect the finished bar to be right with no further refresh. One HTTPS test service runs
// for the whole class and its request log is shared by the cases, while each case gets its own
// TempHome.
class TestBottombar : public QObject
{
    Q_OBJECT
    TestService m_service;
    // Emptied in cleanup() before init() fills it again. reset(new TempHome) alone would construct
    // the new object before deleting the old one, so two would exist for a moment.
    QScopedPointer<TempHome> m_home;

private slots:
    // The service has to be running before its URL can be handed to ServerConfig. If a check fails
    // here, QtTest skips all the test functions.
    void initTestCase()
    {
        loadStrings();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        // autoSpeakToggles waits for posts to this path, so they need a well-formed answer.
        m_service.setReply("/event/report", TestService::Reply::json(R"({"code":0,"msg":"ok","data":{}})"));
    }

    void init()
    {
        m_home.reset(new TempHome);
        useCourse(0);
    }
    void cleanup() { m_home.reset(); }

    // The chat button is expected for every role, so it has no column and is compared with a plain
    // true.
    void buttonsByRole_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("handup");
        QTest::addColumn<bool>("userList");
        QTest::newRow("observer") << 3 << false << false;
        QTest::newRow("student") << 6 << true << false;
        QTest::newRow("teacher") << 9 << true << true;
        QTest::newRow("assistant") << 12 << true << true;
    }

    void buttonsByRole()
    {
        QFETCH(int, identity);
        QFETCH(bool, handup);
        QFETCH(bool, userList);
        joinAs(identity);
        QWidget parent;
        auto *bar = new MainBottombarView(&parent);
        bar->applyLocalRole(identity);
        // isVisible() is true only when all ancestors are shown too, so without this call even the
        // expected buttons would count as hidden.
        parent.show();
        QCOMPARE(bar->button(MainBottombarView::HandupButton)->isVisible(), handup);
        QCOMPARE(bar->button(MainBottombarView::ChatButton)->isVisible(), true);
        QCOMPARE(bar->button(MainBottombarView::UserListButton)->isVisible(), userList);
        QCOMPARE(bar->button(MainBottombarView::ChatButton)->objectName(), QStringLiteral("BottomChatRoomButton"));
        // 99 is no button id of the bar; such an id must give the origin.
        QCOMPARE(bar->mapButtonTo(99, &parent), QPoint(0, 0));
    }

    // The chat panel is placed by this corner, also over a widget that is no ancestor of the bar.
    void mapButtonToKnownId()
    {
        joinAs(9);
        QWidget top;
        top.resize(800, 500);
        auto *holder = new QWidget(&top);
        holder->setGeometry(200, 300, 500, 150);
        auto *bar = new MainBottombarView(holder);
        bar->applyLocalRole(9);
        bar->move(30, 40);
        auto *sibling = new QWidget(&top);
        sibling->setGeometry(50, 20, 100, 100);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        const QPushButton *chat = bar->button(MainBottombarView::ChatButton);
        const QPoint corner = chat->mapTo(&top, QPoint(0, 0));
        // The holder's (200, 300) plus the bar's (30, 40) puts the bar at (230, 340) in the top
        // widget. The chat button lies further right inside the bar, so x must be greater, while y
        // may be equal.
        QVERIFY(corner.x() > 230 && corner.y() >= 340);
        QCOMPARE(bar->mapButtonTo(MainBottombarView::ChatButton, &top), corner);
        // A null target means the bar's window, so the result equals the one for the top widget.
        QCOMPARE(bar->mapButtonTo(MainBottombarView::ChatButton, nullptr), corner);
        // The sibling starts at (50, 20) in the top widget, so the same corner is 50 less in x and
        // 20 less in y when seen from there. QWidget::mapTo() alone could not answer this, as it
        // needs an ancestor as target.
        QCOMPARE(bar->mapButtonTo(MainBottombarView::ChatButton, sibling), corner - QPoint(50, 20));
    }

    void darkBoardNames()
    {
        // The mode has to be set before the bar is built, because nothing afterwards tells the bar
        // about it. That is also why the light case below builds a second bar instead of reusing
        // this one.
        useCourse(1);
        MainBottombarView bar;
        QCOMPARE(bar.button(MainBottombarView::HandupButton)->objectName(), QStringLiteral("BottomHandUpButtonBlack"));
        QCOMPARE(bar.badge()->objectName(), QStringLiteral("ChatCountLabelBlack"));
        // The pop-up's panel follows the board mode.
        QVERIFY(bar.handupSettingWidget()->panel()->styleSheet().contains(QStringLiteral("#555555")));
        useCourse(0);
        MainBottombarView light;
        QVERIFY(light.handupSettingWidget()->panel()->styleSheet().contains(QStringLiteral("#FFFFFF")));
    }

    void studentHandupRestsFiveSeconds()
    {
        joinAs(6);
        QWidget parent;
        auto *bar = new MainBottombarView(&parent);
        bar->applyLocalRole(6);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QSignalSpy clicks(bar, &MainBottombarView::buttonClicked);
        QPushButton *handup = bar->button(MainBottombarView::HandupButton);
        QTest::mouseClick(handup, Qt::LeftButton);
        // The first click has disabled the button, so this one must not emit buttonClicked; the
        // count below stays at 1.
        QTest::mouseClick(handup, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(handup->isChecked());
        QVERIFY(!handup->isEnabled());
        QVERIFY(bar->handupLockTimer()->isActive());
        QCOMPARE(bar->handupLockTimer()->interval(), 5000);
        QVERIFY(!bar->handupSettingWidget()->isVisible());

        // Restarting the bar's own timer with 1 ms runs the real unlock path without a five-second
        // wait. It has to follow the interval check, since start(1) overwrites the 5000.
        bar->handupLockTimer()->start(1);
        QTRY_VERIFY(handup->isEnabled());
        QVERIFY(!handup->isChecked());
        QTest::mouseClick(handup, Qt::LeftButton);
        QCOMPARE(clicks.count(), 2);
    }

    void teacherHandupOpensSettings()
    {
        joinAs(9);
        QWidget parent;
        parent.resize(600, 300);
        auto *bar = new MainBottombarView(&parent);
        bar->applyLocalRole(9);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        bar->move(parent.width() - bar->width(), parent.height() - bar->height());
        QPushButton *handup = bar->button(MainBottombarView::HandupButton);
        PHandupSettingWidget *popup = bar->handupSettingWidget();
        QTest::mouseClick(handup, Qt::LeftButton);
        // Unlike the student's button, the teacher's neither stays checked nor rests after a
        // click.
        QVERIFY(!handup->isChecked());
        QVERIFY(handup->isEnabled());
        QVERIFY(popup->isVisible());
        const QPoint corner = handup->mapToGlobal(QPoint(0, 0));
        // The pop-up sits left of the button with a gap of 11 and two pixels higher. With the
        // button at (500, 400) and a width of 136, it lands at (353, 398).
        QCOMPARE(popup->pos(), QPoint(corner.x() - popup->width() - 11, corner.y() - 2));
        QCOMPARE(popup->size(), QSize(136, 36));

        // Leaving the button: gone after the hide delay unless the pointer reaches the pop-up.
        send(handup, QEvent::Leave);
        QVERIFY(popup->hideTimer.isActive());
        QCOMPARE(popup->hideTimer.interval(), 250);
        send(popup, QEvent::Enter);
        QVERIFY(!popup->hideTimer.isActive());
        send(popup, QEvent::Leave);
        QVERIFY(popup->hideTimer.isActive());
        // This replaces the 250 ms interval, so the interval has to be compared before.
        popup->hideTimer.start(1);
        QTRY_VERIFY(!popup->isVisible());

        // Hovering the button brings it back.
        send(handup, QEvent::Enter);
        QVERIFY(popup->isVisible());
    }

    void studentHoverShowsNoSettings()
    {
        // applyLocalRole() is not called here, so the bar has only the identity set before its
        // construction to go by.
        joinAs(6);
        MainBottombarView bar;
        bar.show();
        send(bar.button(MainBottombarView::HandupButton), QEvent::Enter);
        QVERIFY(!bar.handupSettingWidget()->isVisible());
    }

    void badgeGrowsAtTen()
    {
        joinAs(6);
        QWidget parent;
        auto *bar = new MainBottombarView(&parent);
        parent.show();
        QPushButton *chat = bar->button(MainBottombarView::ChatButton);
        // QRect::right() is left plus width minus 1, so one pixel is added to get the true edge: a
        // button at x 0 with width 30 gives 29, then 30.
        const QPoint corner = chat->geometry().topRight() + QPoint(1, 0);
        for (int i = 1; i <= 10; ++i) {
            bar->increaseUnreadChatCount();
            QCOMPARE(bar->badge()->text(), QString::number(i));
            QCOMPARE(bar->badge()->width(), i > 9 ? 28 : 20);
            QCOMPARE(bar->badge()->height(), 20);
            // The badge stays centred on the button's corner. Half its width is 10 up to nine
            // messages and 14 from ten on, so the badge has to move left by 4 when it grows from
            // 20 to 28.
            QCOMPARE(bar->badge()->geometry().topLeft() + QPoint(bar->badge()->width() / 2, 10), corner);
        }
        QVERIFY(bar->badge()->isVisible());
        // Opening the chat counts as reading: the click hides the badge and also sets the count
        // back to zero, so the next message starts at 1.
        QTest::mouseClick(chat, Qt::LeftButton);
        QVERIFY(!bar->badge()->isVisible());
        QCOMPARE(bar->badge()->text(), QStringLiteral("0"));
        QCOMPARE(bar->unreadChatCount(), 0);
        bar->setChatBadge(3);
        QCOMPARE(bar->badge()->text(), QStringLiteral("3"));
        bar->resetUnreadChatCount();
        QVERIFY(!bar->badge()->isVisible());
    }

    void autoSpeakToggles()
    {
        joinAs(9);
        // The sizes compared below are totals of 1 and 2, so reports left over from earlier cases
        // must go first.
        m_service.clearRequests();
        PHandupSettingWidget popup;
        QCOMPARE(popup.checkItem()->iconPath(), QStringLiteral(":/image_svg_invariable/box_currency_uncheck.svg"));
        PCourseManager *manager = PCourseManager::getInstance();
        const bool before = manager->getCurrentCourse()->getInfo().autoSpeakWhenHandup;
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // One click at a time: the reports travel on separate connections.
        auto lastReported = [this] {
            // last() needs a non-empty list, so this lambda may be called only after the
            // QTRY_COMPARE on the number of requests has passed.
            const QList<TestService::Request> sent = m_service.requests("/event/report");
            return QJsonDocument::fromJson(sent.last().body).object().value(QStringLiteral("event_id")).toInt();
        };
        QTest::mouseClick(popup.checkItem(), Qt::LeftButton);
        // The course setting changes within the click itself and is compared at once; the report
        // arrives later over the network and has to be waited for.
        QCOMPARE(manager->getCurrentCourse()->getInfo().autoSpeakWhenHandup, !before);
        QCOMPARE(popup.checkItem()->iconPath(), QStringLiteral(":/image_svg/box_currency_check_normal.svg"));
        QTRY_COMPARE(m_service.requests("/event/report").size(), 1);
        QCOMPARE(lastReported(), 10055);
        QTest::mouseClick(popup.checkItem(), Qt::LeftButton);
        QCOMPARE(manager->getCurrentCourse()->getInfo().autoSpeakWhenHandup, before);
        QCOMPARE(popup.checkItem()->iconPath(), QStringLiteral(":/image_svg_invariable/box_currency_uncheck.svg"));
        QTRY_COMPARE(m_service.requests("/event/report").size(), 2);
        // Switching on reports 10055 and switching off 10056, so the two clicks must give
        // different ids.
        QCOMPARE(lastReported(), 10056);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included at the
// end of this same file.
QTEST_MAIN(TestBottombar)
#include "tst_bottombar.moc"
