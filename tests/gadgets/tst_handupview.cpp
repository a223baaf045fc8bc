// The teacher's hand-up list: its size by rows, the one-at-a-time fades and folds, hovering,
// clearing and auto-speak. Animation times are the list's own; the stay and clear timers are
// shortened by the test.
#include "handupitem.h"
#include "handupitemanimations.h"
#include "handupitemanimationssequence.h"
#include "handupview.h"
#include "klocale.h"
#include "logcapture.h"
#include "pcoursemanager.h"
#include "wyxlog.h"

#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
MultiSdk::UserInfo student(uint uid, uint state = 0)
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    info.identity = 6;
    info.state_bits = state;
    info.nick_name = QStringLiteral("student %1").arg(uid).toStdString();
    return info;
}

// Counts how many rows animate at once while it runs.
class ConcurrencyProbe : public QObject
{
public:
    explicit ConcurrencyProbe(HandupView *view) : m_view(view) { m_timer = startTimer(2); }
    int most = 0;

protected:
    void timerEvent(QTimerEvent *) override
    {
        int running = 0;
        for (HandupItem *row : m_view->findChildren<HandupItem *>())
            running += row->animations()->isRunning() ? 1 : 0;
        most = qMax(most, running);
    }

private:
    HandupView *m_view;
    int m_timer;
};
} // namespace

class TestHandupView : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<QWidget> m_canvas;
    HandupView *m_view = nullptr;

    void raise(const QList<uint> &uids)
    {
        for (uint uid : uids)
            m_view->onUserHandup(student(uid));
        m_view->show();
    }

    bool allShown(const QList<uint> &uids)
    {
        for (uint uid : uids) {
            HandupItem *row = m_view->item(uid);
            if (!row || row->animations()->isRunning() || !row->hideTimer()->isActive())
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void init()
    {
        PCourseManager::getInstance()->uninitialize();
        m_canvas.reset(new QWidget);
        m_canvas->resize(1280, 720);
        m_view = new HandupView(m_canvas.data());
        m_canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_canvas.data()));
    }

    void cleanup() { m_canvas.reset(); }

    void size_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrollDown");
        QTest::addColumn<bool>("countButton");
        QTest::newRow("one") << 1 << 32 << false << false;
        QTest::newRow("six") << 6 << 222 << false << false;
        QTest::newRow("seven") << 7 << 222 << true << false;
        QTest::newRow("fifteen") << 15 << 222 << true << false;
        QTest::newRow("sixteen") << 16 << 222 << true << true;
    }

    void size()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        QFETCH(bool, scrollDown);
        QFETCH(bool, countButton);
        QList<uint> uids;
        for (int i = 0; i < rows; ++i)
            uids << uint(1000 + i);
        raise(uids);
        // A second hand of one student changes nothing.
        m_view->onUserHandup(student(1000));
        QCOMPARE(m_view->count(), rows);
        QCOMPARE(m_view->height(), height);
        QCOMPARE(m_view->width(), 233);
        auto *down = m_view->findChild<QPushButton *>(QStringLiteral("HandupViewScrollDownBtn"));
        auto *up = m_view->findChild<QPushButton *>(QStringLiteral("HandupViewScrollUpBtn"));
        auto *count = m_view->findChild<QPushButton *>(QStringLiteral("HandupViewDropDownBtn"));
        QTRY_COMPARE(down->isVisibleTo(m_view), scrollDown);
        QVERIFY(!up->isVisibleTo(m_view));
        QCOMPARE(count->isVisibleTo(m_view), countButton);
        QCOMPARE(count->text(), QString::number(rows));
        if (scrollDown) {
            // Scrolling to the end swaps the buttons.
            for (int i = 0; i < rows && down->isVisibleTo(m_view); ++i)
                down->click();
            QVERIFY(!down->isVisibleTo(m_view));
            QVERIFY(up->isVisibleTo(m_view));
        }
        if (countButton) {
            count->click();
            QCOMPARE(m_view->height(), 564);
            m_view->close();
            QVERIFY(!count->isChecked());
            QCOMPARE(m_view->height(), 222);
        }
    }

    // Three hands fade in one after another, each folds 5 s after its own fade-in, one at a time,
    // and the empty list hides itself.
    void fadeAndFold()
    {
        ConcurrencyProbe probe(m_view);
        QList<uint> order;
        raise({1, 2, 3});
        for (uint uid : {1u, 2u, 3u})
            connect(m_view->item(uid), &HandupItem::animationFinished, this, [&order, uid] { order << uid; });
        QTRY_VERIFY_WITH_TIMEOUT(allShown({1, 2, 3}), 10000);
        QCOMPARE(order, (QList<uint>{1, 2, 3}));
        QCOMPARE(m_view->item(1)->hideTimer()->interval(), HandupItem::StayMs);
        // Each row's stay began when its own fade-in ended.
        QVERIFY(m_view->item(1)->hideTimer()->remainingTime() <= m_view->item(2)->hideTimer()->remainingTime());
        QVERIFY(m_view->item(2)->hideTimer()->remainingTime() <= m_view->item(3)->hideTimer()->remainingTime());
        QVERIFY(m_view->item(1)->actionButton()->isVisibleTo(m_view->item(1)));
        for (uint uid : {1u, 2u, 3u})
            m_view->item(uid)->hideTimer()->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->count() == 0, 10000);
        QCOMPARE(order, (QList<uint>{1, 2, 3, 1, 2, 3}));
        QCOMPARE(probe.most, 1);
        QTRY_VERIFY(m_view->isHidden());
    }

    // While the pointer is over the list nothing folds; a second after it leaves all are gone.
    void hoverHolds()
    {
        raise({1, 2});
        QTRY_VERIFY_WITH_TIMEOUT(allShown({1, 2}), 10000);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(m_view, &enter);
        QVERIFY(m_view->sequence()->holdHides());
        m_view->item(1)->hideTimer()->start(0);
        m_view->item(2)->hideTimer()->start(0);
        QTRY_VERIFY(!m_view->item(1)->hideTimer()->isActive() && !m_view->item(2)->hideTimer()->isActive());
        // A new hand shows even while held; its showing, begun after the held hides were due and
        // as long as a hide, is over: a hide begun then would be over too, and none was.
        m_view->onUserHandup(student(3));
        QTRY_VERIFY_WITH_TIMEOUT(allShown({3}), 10000);
        QCOMPARE(m_view->count(), 3);
        for (uint held : {1u, 2u})
            QVERIFY(m_view->item(held) && !m_view->item(held)->animations()->isRunning());

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_view, &leave);
        QVERIFY(m_view->clearTimer()->isActive());
        QCOMPARE(m_view->clearTimer()->interval(), HandupView::ClearDelayMs);
        m_view->clearTimer()->start(0);
        QTRY_COMPARE(m_view->count(), 0);
        QTRY_VERIFY(m_view->isHidden());
        QVERIFY(!m_view->sequence()->holdHides());
        QTRY_VERIFY(m_view->findChildren<HandupItem *>().isEmpty());
    }

    // A hand raised inside that second starts a fresh list, even from a student being cleared.
    void handDuringClear()
    {
        raise({1, 2});
        QPointer<HandupItem> old = m_view->item(1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_view, &leave);
        m_view->onUserHandup(student(1));
        QVERIFY(!m_view->clearTimer()->isActive());
        QCOMPARE(m_view->count(), 1);
        QVERIFY(m_view->item(1) != old.data());
        QTRY_VERIFY(old.isNull());
        QCOMPARE(m_view->count(), 1);
        QVERIFY(m_view->isVisible());
        HandupItem *fresh = m_view->item(1);
        QTRY_VERIFY_WITH_TIMEOUT(allShown({1}), 10000);
        QCOMPARE(m_view->item(1), fresh);
    }

    // With auto-speak the row puts its student on stage as soon as its fade-in ends.
    void autoSpeak()
    {
        PCourseManager::getInstance()->setCurrentCourseFlag(true);
        LogCapture log;
        raise({5});
        HandupItem *row = m_view->item(5);
        QVERIFY(row);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("PStageManager::getInstance()->setUserHeadState failed")), 10000);
        QVERIFY(row->isHidden());
        QCOMPARE(row->width(), HandupItem::Width - HandupItem::ButtonWidth);
        QVERIFY(row->actionButton()->isHidden());
        // No room here, so the stage refuses: the attempt is what shows it was made.
        QVERIFY(log.contains(QStringLiteral("PStageManager::getInstance()->setUserHeadState failed")));
        PCourseManager::getInstance()->setCurrentCourseFlag(false);
    }

    void speakButtonText()
    {
        m_view->onUserHandup(student(8, 0x1));
        m_view->show();
        HandupItem *row = m_view->item(8);
        QCOMPARE(row->actionButton()->text(), QStringLiteral("已在发言"));
        QVERIFY(row->actionButton()->isEnabled());
        m_view->OnUserMicStateChange(8, false);
        QCOMPARE(row->actionButton()->text(), QStringLiteral("上台发言"));
        m_view->OnUserMicStateChange(99, true); // nobody's row
    }
};

QTEST_MAIN(TestHandupView)
#include "tst_handupview.moc"
