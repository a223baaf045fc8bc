// The peer lists without a room: the teacher tile, arrival order, the pool of tiles, paging of
// the vertical list, and the function bar's buttons per identity.
#include "klocale.h"
#include "ppeerfunctionview.h"
#include "ppeerlistviewh.h"
#include "ppeerlistviewhandlerprivate.h"
#include "ppeerlistviewv.h"
#include "ppeervideoview.h"
#include "ppeervideoviewhandlerprivate.h"
#include "ppeerview.h"
#include "puiconbutton.h"
#include "puser.h"
#include "wyxlog.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QtTest>

namespace {
// Every call creates a new PUser, so two calls with one uid give two objects for the same user.
// The duplicate checks below depend on this. By default the user is on the stage.
QSharedPointer<PUser> makeUser(uint uid, int identity, uint bits = MultiSdk::stage)
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    info.identity = static_cast<unsigned char>(identity);
    info.nick_name = QStringLiteral("u%1").arg(uid).toStdString();
    info.state_bits = bits;
    return QSharedPointer<PUser>::create(info);
}

// Reads each tile's own hidden flag, in list order. Unlike isVisible(), it does not depend on the
// parents being shown.
QList<bool> visibility(const QList<PPeerView *> &views)
{
    QList<bool> shown;
    for (PPeerView *v : views)
        shown << !v->isHidden();
    return shown;
}

// The tile's user is gone, marked as the user manager marks a user the room lost. The record is
// held here: the tile lets go of it while it reports the leave.
void leave(PPeerView *tile)
{
    const QSharedPointer<PUser> user = tile->getUser();
    // A failed QVERIFY here returns from this helper alone: the test is marked failed, but its
    // slot runs on.
    QVERIFY(user);
    user->leave();
}

// Records the paging changes a list reports.
class PagedList : public PPeerListViewV
{
public:
    // One entry per report, oldest first, as (hasPre, hasNext).
    QList<QPair<bool, bool>> changes;
    void doScollChanged(bool hasPre, bool hasNext) override
    {
        // Recorded before the base class acts on it. The base call must stay, so that the list
        // under test still behaves as a plain PPeerListViewV.
        changes << qMakePair(hasPre, hasNext);
        PPeerListViewV::doScollChanged(hasPre, hasNext);
    }
};
} // namespace

class TestPeerLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The tooltip check in functionButtonsByIdentity looks its text up by ID, so the table is
        // loaded before the first test.
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    }

    void maxCountForHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("count");
        // The heights 191, 330 and 469 are 139 apart and each step adds a tile. The next steps
        // would be 608 and 747, so 700 still gives 4. A height of 100 is below the first step, yet
        // one tile is expected.
        QTest::newRow("100") << 100 << 1;
        QTest::newRow("191") << 191 << 1;
        QTest::newRow("330") << 330 << 2;
        QTest::newRow("469") << 469 << 3;
        QTest::newRow("700") << 700 << 4;
    }

    void maxCountForHeight()
    {
        QFETCH(int, height);
        QFETCH(int, count);
        PPeerListViewV list;
        list.adjuestMacCountWidthHeight(height);
        QCOMPARE(list.maxCount(), count);
    }

    void pagingFiveTiles()
    {
        PagedList list;
        // A height of 469 makes room for three tiles, as in the table above, so five users leave
        // two hidden.
        list.adjuestMacCountWidthHeight(469);
        list.show();
        list.loadUsers();
        PPeerListViewHandlerPrivate *d = list.handlerPrivate();
        // No teacher: an empty teacher tile outside the paging order.
        QVERIFY(d->teacherView());
        // A tile without a user reports uid 0.
        QCOMPARE(d->teacherView()->getUid(), 0u);
        QVERIFY(d->getObjList().isEmpty());
        for (uint uid = 1; uid <= 5; ++uid)
            d->appendUser(makeUser(uid, 6));
        QCOMPARE(d->getObjList().size(), 5);
        QCOMPARE(visibility(d->getObjList()), (QList<bool>{true, true, true, false, false}));
        QCOMPARE(list.changes.last(), qMakePair(false, true));
        QVERIFY(!list.upRow()->isHidden());
        QVERIFY(!list.upButton()->isEnabled());
        QVERIFY(list.downButton()->isEnabled());
        // Five tiles with three shown give a last index of 5 - 3 = 2, which two steps reach.
        list.scrollNext();
        list.scrollNext();
        QCOMPARE(d->scrollIndex(), 2);
        QCOMPARE(visibility(d->getObjList()), (QList<bool>{false, false, true, true, true}));
        QCOMPARE(list.changes.last(), qMakePair(true, false));
        // A further step at the end must neither move the window nor send another report.
        const int reported = list.changes.size();
        list.scrollNext();
        QCOMPARE(d->scrollIndex(), 2);
        QCOMPARE(list.changes.size(), reported);
        // One leaves: its tile reports it and the window is pulled back.
        leave(d->getObjList().at(4));
        // Four tiles are left, so the last index is 4 - 3 = 1. Staying at 2 would leave an empty
        // place at the bottom.
        QCOMPARE(d->scrollIndex(), 1);
        QCOMPARE(visibility(d->getObjList()), (QList<bool>{false, true, true, true}));
        // The first step goes from 1 to 0 and the second must stop there.
        list.scrollPre();
        list.scrollPre();
        QCOMPARE(d->scrollIndex(), 0);
        // All visible: no buttons.
        leave(d->getObjList().at(3));
        QCOMPARE(list.changes.last(), qMakePair(false, false));
        QVERIFY(list.upRow()->isHidden());
        QVERIFY(list.downRow()->isHidden());
        // The point is in the coordinates of the list's parent, hence x() and y(): the middle of
        // the width, 4 + 67 = 71 pixels below the list's top.
        QCOMPARE(list.firstCenter(), QPoint(list.x() + list.width() / 2, 4 + list.y() + 67));
    }

    void tilesArePooledAndOrdered()
    {
        PPeerListViewH strip;
        strip.loadUsers();
        strip.loadUsers(); // only once
        PPeerListViewHandlerPrivate *d = strip.handlerPrivate();
        auto *row = strip.findChild<QHBoxLayout *>();
        QVERIFY(row);
        // A sigUsersAdd before loading would be dropped; after it, users come in order.
        d->appendUser(makeUser(11, 6));
        d->appendUser(makeUser(12, 6));
        // This is another object with the same uid, so the duplicate has to be found by uid and
        // not by pointer. With the null user ignored as well, four calls leave two tiles.
        d->appendUser(makeUser(11, 6)); // already there
        d->appendUser(nullptr);
        QCOMPARE(d->viewList().size(), 2);
        d->appendUser(makeUser(30, 12));
        // Searches the layouts nested directly in the strip's own and returns the position inside
        // the nested one, or -1 when no tile has the uid. Spacers and other widgets fail the cast
        // and are skipped, but they still count as positions.
        auto layoutIndex = [&](uint uid) {
            for (int i = 0; i < strip.layout()->count(); ++i) {
                if (QLayout *inner = strip.layout()->itemAt(i)->layout()) {
                    for (int j = 0; j < inner->count(); ++j) {
                        auto *v = qobject_cast<PPeerView *>(inner->itemAt(j)->widget());
                        if (v && v->getUid() == uid)
                            return j;
                    }
                }
            }
            return -1;
        };
        // The assistant came last but stands ahead of the students, right after the teacher tile
        // at 0.
        QCOMPARE(layoutIndex(30), 1);
        QCOMPARE(layoutIndex(11), 2);
        // A leaver's tile is reused by the next newcomer.
        QPointer<PPeerView> leaver = strip.peerView(11);
        leave(leaver);
        QVERIFY(!strip.peerView(11));
        QCOMPARE(d->cacheList().size(), 1);
        // Without a parent the tile is outside Qt's child deletion, so the pool has to keep it
        // alive.
        QVERIFY(!leaver->parentWidget());
        QVERIFY(leaver->isHidden());
        QCOMPARE(leaver->getUid(), 0u);
        d->appendUser(makeUser(13, 6));
        QCOMPARE(strip.peerView(13), leaver.data());
        QVERIFY(d->cacheList().isEmpty());
        // The teacher comes, leaves and comes back to the same tile.
        auto teacher = makeUser(40, 9);
        d->appendUser(teacher);
        PPeerView *teacherTile = d->teacherView();
        QCOMPARE(teacherTile->getUid(), 40u);
        QCOMPARE(layoutIndex(40), 0);
        // Called directly instead of through leave(), so the teacher's object is not marked as
        // gone and can be appended again below. The teacher tile is emptied in place and does not
        // go to the pool.
        d->onUserDel(40, true);
        QCOMPARE(d->teacherView(), teacherTile);
        QCOMPARE(teacherTile->getUid(), 0u);
        QCOMPARE(teacherTile->videoView()->handlerPrivate()->placeholder(), 1);
        d->appendUser(teacher);
        QCOMPARE(d->teacherView(), teacherTile);
        QCOMPARE(teacherTile->getUid(), 40u);
    }

    void flagsReachEveryTile()
    {
        PPeerListViewH strip;
        strip.loadUsers();
        PPeerListViewHandlerPrivate *d = strip.handlerPrivate();
        d->appendUser(makeUser(11, 6));
        d->appendUser(makeUser(12, 6));
        leave(strip.peerView(12));
        strip.setOperatorEnable(true);
        // One student stayed and one left, so this covers the teacher tile, a tile in use and a
        // pooled one.
        for (PPeerView *v : {d->teacherView(), d->viewList().first().data(), d->cacheList().first().data()})
            QVERIFY(v->videoView()->isOperatorEnable());
        strip.setBigEnabled(false);
        QVERIFY(!d->cacheList().first()->videoView()->isBigEnabled());
        // A reused tile gets the list's flags again.
        d->appendUser(makeUser(14, 6));
        QVERIFY(!strip.peerView(14)->videoView()->isBigEnabled());
        QVERIFY(strip.peerView(14)->videoView()->isOperatorEnable());
    }

    void stripHeightAndColours()
    {
        PPeerListViewH strip;
        // Nothing has been loaded or shown yet, so these are the values the strip is constructed
        // with.
        QCOMPARE(strip.height(), 135);
        QCOMPARE(strip.maximumHeight(), 135);
        QCOMPARE(strip.backgroundColor(), QColor(QStringLiteral("#956852")));
        QVERIFY(!strip.isScrollable());
    }

    void functionButtonsByIdentity_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<QList<int>>("buttons");
        // The numbers are the ids that button() takes, in rising order because the test collects
        // them from 1 to 8.
        QTest::newRow("teacher") << 9 << QList<int>{1, 2, 7, 8};
        QTest::newRow("student") << 6 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("assistant") << 12 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("observer") << 3 << QList<int>{};
    }

    void functionButtonsByIdentity()
    {
        QFETCH(int, identity);
        QFETCH(QList<int>, buttons);
        QWidget window;
        window.resize(800, 600);
        auto *anchor = new QWidget(&window);
        anchor->setGeometry(100, 100, 320, 180);
        PPeerFunctionView bar(anchor, &window);
        // The two bits account for the checked buttons below: stage for 1 and mic for 2. Button 4
        // has no bit set and stays unchecked.
        auto user = makeUser(5, identity, MultiSdk::stage | MultiSdk::mic);
        bar.setUser(user);
        QList<int> shown;
        for (int id = 1; id <= 8; ++id) {
            if (!bar.button(id)->isHidden())
                shown << id;
        }
        QCOMPARE(shown, buttons);
        if (buttons.isEmpty())
            return;
        // Buttons are 24 wide with gaps of 4, plus 12 in all at the ends. The teacher's four give
        // 96 + 12 + 12 = 120, the student's six 144 + 20 + 12 = 176.
        QCOMPARE(bar.width(), buttons.size() * 24 + (buttons.size() - 1) * 4 + 12);
        QVERIFY(bar.button(1)->isChecked());
        QVERIFY(bar.button(2)->isChecked());
        QVERIFY(!bar.button(4)->isChecked());
        // The tooltip names what a click would do: the user is on the stage, so it is the text for
        // taking them off.
        QCOMPARE(bar.button(1)->toolTip(), KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_FUNCTION_STAGE_OFF_BUTTON")));
        // Centred 2 pixels under its tile.
        window.show();
        bar.show();
        // For the teacher's width of 120 this is x = 260 - 60 = 200 and y = 282.
        QCOMPARE(bar.pos(), QPoint(100 + 160 - bar.width() / 2, 100 + 180 + 2));
        // Near the window's bottom it covers the tile's bottom instead.
        bar.close();
        // The tile now ends at the window's bottom, 600, so a bar placed under it would start at
        // 602, outside the window.
        anchor->move(100, 600 - 180);
        bar.show();
        QCOMPARE(bar.y(), 600 - bar.height());
        // Leaving and coming back within the delay keeps it.
        bar.hide();
        // hide() starts a delay, and the next show() has to cancel it, or the timer would still
        // take the bar away.
        QVERIFY(bar.hideTimer()->isActive());
        bar.show();
        QVERIFY(!bar.hideTimer()->isActive());
        // A state change reaches the buttons; the same user again changes nothing.
        user->setMic(false);
        QVERIFY(!bar.button(2)->isChecked());
        // A new object with the same uid and no mic bit. The bar must keep the object it already
        // follows, which the pointer comparison checks.
        bar.setUser(makeUser(5, identity));
        QCOMPARE(bar.user(), user);
        bar.setUser(nullptr);
        for (int id = 1; id <= 8; ++id)
            QVERIFY(bar.button(id)->isHidden());
        // Button 2 was last unchecked, so a check mark here would mean the bar still listens to
        // the user it was told to drop.
        user->setMic(true);
        QVERIFY(!bar.button(2)->isChecked());
    }
};

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPeerLists)
#include "tst_peerlists.moc"
