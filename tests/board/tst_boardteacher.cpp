// A teacher edits every participant's board objects.
#include "boardglobaldata.h"
#include "boardlayer.h"
#include "boardtestsupport.h"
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
} // namespace

class TestBoardTeacher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void editsOthersObjects();
    void interactiveOffKeepsEditable();
    void leadsThePages();

private:
    RoomPuppet *m_student = nullptr;
};

void TestBoardTeacher::initTestCase()
{
    QVERIFY(BoardTest::joinLocal(kRoom, kLocal, 9));
    m_student = new RoomPuppet(kRoom, kStudent, 6);
    QVERIFY(m_student->join());
    QTRY_VERIFY(BoardTest::localKnows(kStudent));
}

void TestBoardTeacher::editsOthersObjects()
{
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

QTEST_MAIN(TestBoardTeacher)
void TestBoardTeacher::leadsThePages()
{
    PlainBoardView view;
    view.resize(1280, 720);
    view.show();
    view.setOperable(true);
    PageToolbarView *bar = view.pageToolbar();
    QVERIFY(bar->syncSlideButton()->isVisible());
    bar->setSyncSlideState(false);
    QVERIFY(!bar->syncSlideState());
    view.setOperable(false);
    QVERIFY(!bar->syncSlideButton()->isVisible());
}

#include "tst_boardteacher.moc"
