// A teacher edits every participant's board objects and leads the board's pages.
#include "boardglobaldata.h"
#include "boardlayer.h"
#include "boardtestsupport.h"
#include "classroomfixture.h"
#include "pagetoolbarview.h"
#include "plainboardview.h"

#include <QGraphicsScene>
#include <QPushButton>
#include <QtTest>

using namespace KX;
using BoardTest::TestObject;

namespace {
constexpr quint32 kRoom = 7303;
constexpr quint32 kLocal = 1201;
constexpr quint32 kStudent = 2201;
constexpr quint32 kTeacher = 2202;
} // namespace

class TestBoardTeacher : public QObject
{
    Q_OBJECT
    classroomfixture::Classroom m_room;

    // The class opened by the launcher as that identity, with a participant of the other role;
    // back with the window's own board once it is shown.
    PlainBoardView *open(int identity)
    {
        m_room.begin(kLocal);
        m_room.course.room = kRoom;
        m_room.course.hostUid = identity == 9 ? int(kLocal) : int(kTeacher);
        if (!(identity == 9 ? m_room.addPuppet(kStudent, 6, QStringLiteral("Lin"))
                            : m_room.addPuppet(kTeacher, 9, QStringLiteral("Wang"))))
            return nullptr;
        return qobject_cast<PlainBoardView *>(m_room.showBoard(identity));
    }

private slots:
    void initTestCase() { QVERIFY(m_room.start()); }
    void cleanup() { m_room.end(); }
    void editsOthersObjects();
    void interactiveOffKeepsEditable();
    void leadsThePages();
};

// The objects are made on a scene of their own (an item on its own); the teacher's role comes
// from the class the launcher opened.
void TestBoardTeacher::editsOthersObjects()
{
    QVERIFY(open(9));
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QVERIFY(data->isTeacher(-1));
    QVERIFY(data->isLocalTeacherOrSelf(int(kStudent)));
    QGraphicsScene scene;
    BoardLayer layer(true, &scene);
    TestObject others(&layer);
    others.boxHandles = 4;
    others.buildBoundingBox();
    others.setCreator(int(kStudent));
    QVERIFY(others.isEditable());
    QVERIFY(others.isEnabled());
    QVERIFY(others.flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(others.flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(others.acceptHoverEvents());
    QCOMPARE(others.boundingBox()->opacity(), 1.0);
    QVERIFY(!others.isOwnedByLocalUser());
}

void TestBoardTeacher::interactiveOffKeepsEditable()
{
    QVERIFY(open(9));
    QGraphicsScene scene;
    BoardLayer layer(true, &scene);
    TestObject others(&layer);
    others.boxHandles = 4;
    others.buildBoundingBox();
    others.setCreator(int(kStudent));
    others.setInteractive(false);
    QVERIFY(others.isEditable());
    QVERIFY(others.isEnabled());
    QVERIFY(others.flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(!(others.flags() & QGraphicsItem::ItemIsMovable));
    QVERIFY(!(others.flags() & QGraphicsItem::ItemIsFocusable));
    QCOMPARE(others.boundingBox()->opacity(), 0.0);
    others.setInteractive(true);
    QVERIFY(others.flags() & QGraphicsItem::ItemIsMovable);
    QCOMPARE(others.boundingBox()->opacity(), 1.0);
}

// The teacher's board offers the page sync and turns it off on a click; a student's board of
// the same class offers none.
void TestBoardTeacher::leadsThePages()
{
    PlainBoardView *board = open(9);
    QVERIFY(board);
    PageToolbarView *bar = board->pageToolbar();
    QTRY_VERIFY(bar->syncSlideButton()->isVisible());
    QVERIFY(bar->syncSlideState());
    QSignalSpy changed(board, &PlainBoardView::sigSyncSlideChanged);
    QVERIFY(classroomfixture::click(bar->syncSlideButton()));
    QVERIFY(!bar->syncSlideState());
    QCOMPARE(changed.count(), 1);
    m_room.end();

    board = open(6);
    QVERIFY(board);
    QVERIFY(board->isVisible());
    QVERIFY(!board->pageToolbar()->syncSlideButton()->isVisible());
}

QTEST_MAIN(TestBoardTeacher)
#include "tst_boardteacher.moc"
