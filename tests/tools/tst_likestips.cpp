// Likes tips: one animates at a time, in request order; show and hide requests share the queue.
// The test finishes each animation and fires each stay itself.
#include "pgivelikestipanimations.h"
#include "pgivelikestipanimationsequence.h"
#include "pgivelikestipwidget.h"
#include "pgivelikesview.h"
#include "pusermanager.h"

#include <QLabel>
#include <QSoundEffect>

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {
bool running(PGiveLikesTipWidget *tip)
{
    return tip && tip->animations()->group()->state() == QAbstractAnimation::Running;
}

// Runs a tip's animation to its end, as the animation timer would.
void finish(PGiveLikesTipWidget *tip)
{
    QParallelAnimationGroup *group = tip->animations()->group();
    QVERIFY(group->state() == QAbstractAnimation::Running);
    group->setCurrentTime(group->totalDuration());
}

// The stay after the fade-in ends now.
void endStay(PGiveLikesTipWidget *tip)
{
    QVERIFY(tip->hideTimer()->isActive());
    QCOMPARE(tip->hideTimer()->interval(), 2000);
    QVERIFY(tip->hideTimer()->isSingleShot());
    tip->hideTimer()->stop();
    QVERIFY(QMetaObject::invokeMethod(tip, "applyHideAnimation"));
}
} // namespace

class TestLikesTips : public QObject
{
    Q_OBJECT
private slots:
    // Three likes: each fades in when the one before has finished its show; the first one's
    // hide waits behind the shows asked before it, then folds it away and it closes.
    void threeLikesInTurn()
    {
        QWidget window;
        window.resize(800, 600);
        auto *view = new PGiveLikesView(&window);
        window.show();
        view->show();
        view->moveToAnchor(QPoint(400, 600));
        QCOMPARE(view->height(), 50);
        for (int uid : {1, 2, 3})
            view->onUserPraised(uid);
        const QList<PGiveLikesTipWidget *> tips = view->tips();
        QCOMPARE(tips.size(), 3);
        QCOMPARE(view->height(), 3 * 50 - 10);
        PGiveLikesTipWidget *a = tips[0], *b = tips[1], *c = tips[2];
        QCoreApplication::processEvents();
        QVERIFY(c->y() < b->y() && b->y() < a->y()); // the newest on top
        QCOMPARE(view->geometry().bottom() + 1, 600 - 10);
        QVERIFY(running(a));
        QVERIFY(!running(b) && !running(c));
        QCOMPARE(a->opacityEffect()->opacity(), 0.0);

        finish(a);
        QCOMPARE(a->opacityEffect()->opacity(), 1.0);
        QCOMPARE(a->height(), 40);
        QVERIFY(running(b));
        QVERIFY(!running(c));
        // a asks to hide while b shows: it waits.
        endStay(a);
        QCOMPARE(a->animations()->animationKind(), int(PGiveLikesTipAnimations::Hide));
        QVERIFY(!running(a));
        finish(b);
        QVERIFY(running(c));
        QVERIFY(!running(a));
        finish(c);
        QVERIFY(running(a));
        QPointer<PGiveLikesTipWidget> gone(a);
        finish(a);
        QCOMPARE(a->maximumHeight(), 0);
        QTRY_VERIFY(gone.isNull()); // closed and deleted
        QTRY_COMPARE(view->height(), 2 * 50 - 10);
        QCOMPARE(view->sequence()->count(), 0);

        // The last toast gone, the view closes; the next like brings it back 40 high.
        endStay(b);
        finish(b);
        endStay(c);
        finish(c);
        QTRY_VERIFY(view->tips().isEmpty());
        QVERIFY(!view->isVisible());
        view->onUserPraised(4);
        view->show();
        QCOMPARE(view->height(), 40);
        QCOMPARE(view->geometry().bottom() + 1, 600 - 10);
    }

    // A known user's toast shows the room name and plays the sound; a stranger's keeps the
    // sample name in silence.
    void namesAndSound()
    {
        MultiSdk::UserInfo info;
        info.uid = 77;
        info.identity = 6;
        info.nick_name = "mei";
        PUserManager::getInstance()->on_remote_user_add(info);
        QWidget window;
        auto *view = new PGiveLikesView(&window);
        view->onUserPraised(77);
        view->onUserPraised(78);
        PGiveLikesTipWidget *known = view->tips().at(0);
        PGiveLikesTipWidget *stranger = view->tips().at(1);
        QCOMPARE(known->name(), QStringLiteral("mei"));
        QVERIFY(known->sound());
        QCOMPARE(known->sound()->source(), QUrl(QStringLiteral("qrc:/sound/Praise.wav")));
        QCOMPARE(known->sound()->loopCount(), 1);
        QCOMPARE(stranger->name(), QStringLiteral("同学"));
        QVERIFY(!stranger->sound());
        QCOMPARE(known->findChild<QLabel *>(QStringLiteral("labelLikesTip"))->text(), QStringLiteral("获得点赞"));
        QVERIFY(known->findChild<QWidget *>(QStringLiteral("widgetLikeIcon")));
        PUserManager::getInstance()->uninitialize();
    }

    // clear() while a tip animates: the old tip's end never reaches the queue, a new tip starts at once.
    void clearDuringAnimation()
    {
        QWidget window;
        auto *view = new PGiveLikesView(&window);
        window.show();
        view->onUserPraised(1);
        view->onUserPraised(2);
        PGiveLikesTipWidget *old = view->tips().first();
        QVERIFY(running(old));
        view->sequence()->clear();
        QCOMPARE(view->sequence()->count(), 0);
        auto *fresh = new PGiveLikesTipWidget(&window, 110);
        view->sequence()->addItem(fresh);
        QVERIFY(running(fresh));
        finish(old); // ends after the clear: the fresh tip stays first
        QCOMPARE(view->sequence()->head(), fresh);
        finish(fresh);
        QCOMPARE(view->sequence()->count(), 0);
        // The view's own clear-all drops its tips too.
        view->onUserPraised(3);
        view->clearAll();
        QVERIFY(view->tips().isEmpty());
        QTRY_COMPARE(view->height(), 40); // laid out as the dropped toasts go
        QVERIFY(!view->isVisible());
    }

    // A tip destroyed while queued behind another is skipped; one destroyed while it animates
    // lets the next start at once.
    void destroyedTips()
    {
        QWidget window;
        window.show();
        PGiveLikesTipAnimationSequence sequence;
        auto *a = new PGiveLikesTipWidget(&window, 97);
        auto *b = new PGiveLikesTipWidget(&window, 98);
        auto *c = new PGiveLikesTipWidget(&window, 99);
        for (auto *tip : {a, b, c})
            sequence.addItem(tip);
        sequence.addItem(b); // never twice
        QCOMPARE(sequence.count(), 3);
        delete b;
        QCOMPARE(sequence.count(), 2);
        finish(a);
        QCOMPARE(sequence.head(), c);
        QVERIFY(running(c));
        auto *d = new PGiveLikesTipWidget(&window, 100);
        sequence.addItem(d);
        QVERIFY(!running(d));
        delete c; // the head, mid-animation
        QCOMPARE(sequence.head(), d);
        QVERIFY(running(d));
        delete a;
        delete d;
        QCOMPARE(sequence.count(), 0);
    }

    // Showing a tip asks for its fade-in; the view stacks to the anchor's top left.
    void showRequestAndAnchor()
    {
        QWidget window;
        window.resize(800, 600);
        auto *view = new PGiveLikesView(&window);
        window.show();
        view->show();
        view->moveToAnchor(QPoint(500, 550));
        QCOMPARE(view->geometry().topLeft(), QPoint(500 - 212 + 30, 550 - 50 - 10));
        view->onUserPraised(9);
        view->onUserPraised(10);
        QCOMPARE(view->geometry().bottom() + 1, 550 - 10); // the anchor holds as the column grows
        PGiveLikesTipWidget tip(&window, 7);
        QSignalSpy asked(&tip, &PGiveLikesTipWidget::applyStartShow);
        tip.show();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(tip.size(), QSize(212, 40));
        QVERIFY(tip.testAttribute(Qt::WA_DeleteOnClose));
    }
};

QTEST_MAIN(TestLikesTips)
#include "tst_likestips.moc"
