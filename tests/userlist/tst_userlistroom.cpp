#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "customeditbox.h"
#include "customlineedit.h"
#include "mainbottombarview.h"
#include "phtabbaritemwidget.h"
#include "filtergrouplistitemwidget.h"
#include "filtergrouplistwidget.h"
#include "pclassuserlisttablemodel.h"
#include "pclassuserlistwidget.h"
#include "pcombobox.h"
#include "pcoursemanager.h"
#include "pcourseusermanager.h"
#include "phtabbar.h"
#include "pkteammap.h"
#include "proomuserlistwidget.h"
#include "protatestagetoolbar.h"
#include "pstagemanager.h"
#include "puserlistdialog.h"
#include "puserlistwidget.h"
#include "pusermanager.h"
#include "roompuppet.h"
#include "testservice.h"
#include "toastwidget.h"
#include "userlistheaderview.h"
#include "userlistitemmodel.h"
#include "userlisttable.h"
#include "userlistview.h"
#include "zoneframewrapper.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QtTest>

#include <algorithm>

#include <memory>
#include <vector>

namespace {
const int kObserver = 3, kStudent = 6, kTeacher = 9, kAssistant = 12;
const quint32 kLocal = 100, kAdmin = 200, kHelper = 210, kA = 300, kB = 301, kC = 302;
const quint32 kRotationKey = 0x06000000;

TestService::Reply ok(const QJsonObject &data)
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", "done"}, {"data", data}}).toJson());
}

QList<uint> shownUids(const KX::UserListItemModel *model)
{
    QList<uint> uids;
    for (const MultiSdk::UserInfo &info : model->shownUsers())
        uids << info.uid;
    return uids;
}

int rowOf(const KX::UserListItemModel *model, uint uid) { return shownUids(model).indexOf(uid); }

bool toastShown(QWidget *over, const QString &text)
{
    for (KX::ToastWidget *toast : over->findChildren<KX::ToastWidget *>())
        if (toast->text() == text)
            return true;
    return false;
}
} // namespace

// The in-room list on a client in a room of the room stand-in: the launcher opens the class as
// the local participant, the others are puppets. A teacher's list is the one the window opens
// from its bottom bar; students and observers have no such button, so their cases build a list
// of their own beside the window, which then has none.
class TestUserListRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void teacherRowsFollowRoom();
    void teacherOperations();
    void studentSeesOwnGroup();
    void observerInGroupCourseSeesNobody();
    void rotationBar();
    void rotationBarInGroupCourse();
    void dialogTabs();
    void dialogForStudent();

private:
    // The launcher opens the class of that type (3: groups) as the local user of that identity
    // and group, with four stage seats.
    bool open(int identity, quint32 group = 0, int courseType = 1);
    // The teacher's list: the window shown, its bottom bar's list button clicked.
    PRoomUserListWidget *windowList();
    // Whether the window's bottom bar offers its list.
    bool listButtonShown() const;
    RoomPuppet *puppet(quint32 uid, int identity, quint32 group = 0);
    void settle() { m_room.settle(); }
    // Clicks a cell of the table the way a user does.
    void clickCell(KX::UserListTable *table, uint uid, int column);
    // The roster requests the service got for this case's course.
    int rosterAsks() const;

    classroomfixture::Classroom m_room;
    quint32 m_roomId = 9400;
};

void TestUserListRoom::initTestCase() { QVERIFY(m_room.start()); }

void TestUserListRoom::init()
{
    m_room.begin(kLocal);
    // A course of its own: a roster request of an earlier case may still reach the service.
    m_room.course.room = ++m_roomId;
    m_room.course.id = QStringLiteral("c-list-%1").arg(m_roomId);
    m_room.course.config = QJsonObject{{"stage_count", 4}};
    // Every window asks for the roster; answered, it is not asked again in a later case.
    m_room.service().setReply("/course/member/list", ok({{"member_list", QJsonArray{}}}));
    // What rotates outlives a class without groups; each case starts from one seat at a time.
    PStageManager::getInstance()->setLoopObjectType(0);
}

void TestUserListRoom::cleanup()
{
    m_room.end();
    PCourseManager::getInstance()->uninitialize();
    PCourseUserManager::getInstance()->uninitialize();
    KX::PKTeamMap::instance().clear();
}

bool TestUserListRoom::open(int identity, quint32 group, int courseType)
{
    m_room.course.courseType = courseType;
    m_room.course.groupId = int(group);
    m_room.course.groupName = QStringLiteral("group%1").arg(group);
    return m_room.openLive(identity) && PUserManager::getInstance()->getLocalUser()->getUid() == kLocal;
}

PRoomUserListWidget *TestUserListRoom::windowList()
{
    KX::ClassroomWindow *window = KX::ClassroomWindow::currentWindow();
    KX::CanvasView *canvas = window ? window->GetCanvasView() : nullptr;
    if (!canvas || !canvas->Bottombar())
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    if (!classroomfixture::click(canvas->Bottombar()->button(KX::MainBottombarView::UserListButton)))
        return nullptr;
    PUserListDialog *dialog = canvas->UserListView();
    if (!dialog || !QTest::qWaitFor([dialog] { return dialog->isVisible(); }) || !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog->userListWidget()->roomUserListWidget();
}

int TestUserListRoom::rosterAsks() const
{
    int n = 0;
    for (const TestService::Request &r : m_room.service().requests("/course/member/list"))
        n += QJsonDocument::fromJson(r.body).object().value("course_id").toString() == m_room.course.id;
    return n;
}

bool TestUserListRoom::listButtonShown() const
{
    KX::ClassroomWindow *window = KX::ClassroomWindow::currentWindow();
    KX::MainBottombarView *bar = window && window->GetCanvasView() ? window->GetCanvasView()->Bottombar() : nullptr;
    QWidget *button = bar ? bar->button(KX::MainBottombarView::UserListButton) : nullptr;
    return button && button->isVisibleTo(bar);
}

RoomPuppet *TestUserListRoom::puppet(quint32 uid, int identity, quint32 group)
{
    RoomPuppet *p = m_room.addPuppet(uid, identity, QStringLiteral("u%1").arg(uid), group);
    if (!p || !QTest::qWaitFor([&] { return m_room.knows(uid); }))
        return nullptr;
    settle();
    return p;
}

void TestUserListRoom::clickCell(KX::UserListTable *table, uint uid, int column)
{
    auto *model = static_cast<KX::UserListItemModel *>(table->model());
    const int row = rowOf(model, uid);
    QVERIFY2(row >= 0, qPrintable(QString::number(uid)));
    const QRect rect = table->visualRect(model->index(row, column));
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestUserListRoom::teacherRowsFollowRoom()
{
    QVERIFY(open(kTeacher));
    QVERIFY(puppet(kA, kStudent));
    QVERIFY(puppet(kHelper, kAssistant));
    // Users present before the page is built come from the room object.
    PRoomUserListWidget *page = windowList();
    QVERIFY(page);
    KX::UserListItemModel *model = page->userListView()->model();
    QCOMPARE(shownUids(model), (QList<uint>{kHelper, kA}));
    QVERIFY(page->toolbarArea()->isVisibleTo(page));
    QCOMPARE(page->headerArea()->height(), 90);
    QVERIFY(page->userListView()->table()->isOperable());
    QVERIFY(model->isOperable());
    QVERIFY(page->userListView()->table()->isColumnHidden(0));
    QCOMPARE(page->lecturerValue()->text(), QStringLiteral("local"));
    QCOMPARE(page->onlineValue()->text(), QString::number(PUserManager::getInstance()->getRelativeStudentCount()));

    // Joins, state changes and leaves of the room reach the rows.
    RoomPuppet *b = puppet(kB, kStudent);
    QVERIFY(b);
    QTRY_COMPARE(shownUids(model), (QList<uint>{kHelper, kA, kB}));
    QTRY_COMPARE(page->onlineValue()->text(), QString::number(PUserManager::getInstance()->getRelativeStudentCount()));
    RoomPuppet *admin = puppet(kAdmin, kTeacher);
    QVERIFY(admin);
    QCOMPARE(shownUids(model), (QList<uint>{kHelper, kA, kB}));
    QCOMPARE(admin->setState(MultiSdk::op_set_user_bits, kB, MultiSdk::chat), 0);
    QTRY_VERIFY(model->shownUsers().at(rowOf(model, kB)).state_bits & MultiSdk::chat);
    QCOMPARE(b->leave(), 0);
    QTRY_COMPARE(shownUids(model), (QList<uint>{kHelper, kA}));

    // What is typed in the search box reaches the model.
    KX::CustomEditBox *search = page->searchBox();
    search->lineEdit()->setFocus();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("u300"));
    QCOMPARE(shownUids(model), QList<uint>{kA});

    // The room lost: the list empties for the rebuild (and the search with it), and the room's
    // users come back with the new join.
    QList<int> usersAtReset;
    connect(model, &QAbstractItemModel::modelReset, this, [&] { usersAtReset << model->users().size(); });
    QVERIFY(m_room.dropLocalConnection());
    QTRY_VERIFY(usersAtReset.contains(0));
    QTRY_COMPARE(shownUids(model), (QList<uint>{kHelper, kA}));
}

void TestUserListRoom::teacherOperations()
{
    m_room.service().setReply("/course/praise/info",
                              ok({{"total_cnt", 5},
                                  {"praise_list", QJsonArray{QJsonObject{{"uid", int(kA)}, {"praise_cnt", 5}}}}}));
    QVERIFY(open(kTeacher));
    RoomPuppet *student = puppet(kA, kStudent);
    RoomPuppet *helper = puppet(kHelper, kAssistant);
    QVERIFY(student && helper);
    PRoomUserListWidget *page = windowList();
    QVERIFY(page);
    QWidget *dialog = page->window();
    KX::UserListTable *table = page->userListView()->table();
    KX::UserListItemModel *model = page->userListView()->model();
    auto stageChanges = [&](bool set) {
        int n = 0;
        for (const RoomRecord &r : student->records(QStringLiteral("on_user_stage_state_change")))
            n += r.args.value(0) == kA && r.args.value(1) == (set ? 1 : 0);
        return n;
    };

    // The on-stage cell puts the student on stage; the row follows the room's answer only.
    clickCell(table, kA, 2);
    QVERIFY(table->clickTimer().isActive());
    QVERIFY(!(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::stage));
    QVERIFY(student->waitFor(QStringLiteral("on_user_stage_state_change"),
                             [](const RoomRecord &r) { return r.args.value(0) == kA && r.args.value(1) == 1; }));
    QTRY_VERIFY(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::stage);
    // Within the guard a second click issues nothing; once the guard has run out the same cell
    // takes the student off again. The room keeps the local user's order: that one change off,
    // and no second on, prove the guarded click sent nothing.
    clickCell(table, kA, 2);
    table->clickTimer().stop();
    clickCell(table, kA, 2);
    QVERIFY(student->waitFor(QStringLiteral("on_user_stage_state_change"),
                             [](const RoomRecord &r) { return r.args.value(0) == kA && r.args.value(1) == 0; }));
    QCOMPARE(stageChanges(false), 1);
    QCOMPARE(stageChanges(true), 1);
    QTRY_VERIFY(!(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::stage));

    // Authorisation is refused while the answer sheet is on.
    QCOMPARE(helper->setState(MultiSdk::op_set_user_bits, kA, MultiSdk::stage), 0);
    QTRY_VERIFY(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::stage);
    QCOMPARE(helper->setState(MultiSdk::op_set_room_flags, 0, MultiSdk::room_answer_sheet), 0);
    QTRY_VERIFY(KX::ZoneFrameWrapper::instance()->IsAnswerSheetOn());
    QSignalSpy refused(model, &KX::UserListItemModel::sigItemErrorOper);
    student->clear();
    table->clickTimer().stop();
    clickCell(table, kA, 3);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(), QStringLiteral("答题纸启动时不能授权"));
    QVERIFY(toastShown(dialog, QStringLiteral("答题纸启动时不能授权")));
    QVERIFY(!(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::auth));
    // With the sheet off the same click authorises; the one change the student sees is that
    // one: the refused click sent nothing before it.
    QCOMPARE(helper->setState(MultiSdk::op_clear_room_flags, 0, MultiSdk::room_answer_sheet), 0);
    QTRY_VERIFY(!KX::ZoneFrameWrapper::instance()->IsAnswerSheetOn());
    table->clickTimer().stop();
    clickCell(table, kA, 3);
    QTRY_VERIFY(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::auth);
    QVERIFY(student->waitFor(QStringLiteral("on_user_auth_state_change")));
    QCOMPARE(student->records(QStringLiteral("on_user_auth_state_change")).size(), 1);

    // A used-up praise quota is refused with its size.
    QTRY_COMPARE_WITH_TIMEOUT(PUserManager::getInstance()->getPraiseTotalCount(), 5, 10000);
    QCOMPARE(model->index(rowOf(model, kA), 6).data(Qt::ToolTipRole).toString(), QStringLiteral("5"));
    table->clickTimer().stop();
    clickCell(table, kA, 6);
    QCOMPARE(refused.size(), 2);
    QCOMPARE(refused.last().first().toString(), QStringLiteral("5次点赞已用完"));
    QVERIFY(m_room.service().requests("/course/praise/give").isEmpty());

    // The assistant's cells that do not apply take no click.
    table->clickTimer().stop();
    clickCell(table, kHelper, 8);
    QVERIFY(!table->clickTimer().isActive());
}

void TestUserListRoom::studentSeesOwnGroup()
{
    QVERIFY(open(kStudent, 1, 3));
    QVERIFY(puppet(kHelper, kAssistant, 2));
    QVERIFY(puppet(kA, kStudent, 1));
    QVERIFY(puppet(kB, kStudent, 2));
    // A student's window offers no list: this one is the test's.
    QVERIFY(!listButtonShown());
    PRoomUserListWidget page;
    page.show();
    KX::UserListView *view = page.userListView();
    KX::UserListItemModel *model = view->model();
    QVERIFY(!page.toolbarArea()->isVisibleTo(&page));
    QCOMPARE(page.headerArea()->height(), 50);
    QVERIFY(!view->table()->isColumnHidden(0));
    QCOMPARE(model->groupFilter(), QStringList{"group1"});
    QList<uint> shown = shownUids(model);
    QCOMPARE(shown.first(), kHelper);
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, (QList<uint>{kLocal, kHelper, kA}));
    // Later joins are filtered the same way.
    QVERIFY(puppet(kC, kStudent, 2));
    QVERIFY(puppet(kC + 1, kStudent, 1));
    QTRY_VERIFY(shownUids(model).contains(kC + 1));
    QVERIFY(!shownUids(model).contains(kC));

    // The student may widen the own-group filter: the header's title offers every group, the
    // own one checked.
    QHeaderView *header = view->header();
    const QPoint title(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    KX::FilterGroupListWidget *popup = view->filterPopup();
    QVERIFY(popup);
    QCOMPARE(popup->rowCount(), 3); // the all row and the two groups
    QStringList offered;
    for (int i = 1; i < popup->rowCount(); ++i) {
        offered << popup->row(i)->data().text;
        QCOMPARE(popup->row(i)->isChecked(), popup->row(i)->data().text == QLatin1String("group1"));
    }
    std::sort(offered.begin(), offered.end());
    QCOMPARE(offered, (QStringList{"group1", "group2"}));
    for (int i = 1; i < popup->rowCount(); ++i) {
        if (!popup->row(i)->isChecked())
            QVERIFY(classroomfixture::click(popup->row(i)->checkBox()));
    }
    QVERIFY(classroomfixture::click(popup->okButton()));
    QCOMPARE(model->groupFilter().size(), 2);
    QVERIFY(shownUids(model).contains(kC) && shownUids(model).contains(kB));
}

void TestUserListRoom::observerInGroupCourseSeesNobody()
{
    QVERIFY(m_room.addPuppet(kA, kStudent, QStringLiteral("u300"), 1));
    QVERIFY(open(kObserver, 1, 3));
    // An observer's window offers no list: this one is the test's.
    QVERIFY(!listButtonShown());
    PRoomUserListWidget page;
    KX::UserListView *view = page.userListView();
    QVERIFY(view->isObserverInGroupCourse());
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(puppet(kB, kStudent, 1));
    QVERIFY(puppet(kHelper, kAssistant, 1));
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(view->model()->users().isEmpty());
}

void TestUserListRoom::rotationBar()
{
    QVERIFY(open(kTeacher));
    RoomPuppet *admin = puppet(kAdmin, kTeacher);
    QVERIFY(admin && puppet(kA, kStudent));
    PStageManager *stage = PStageManager::getInstance();
    admin->clear();
    PRoomUserListWidget *page = windowList();
    QVERIFY(page);
    PRotateStageToolbar &bar = *page->rotateToolbar();
    QCOMPARE(bar.userBox()->currentText(), QStringLiteral("单个"));
    QCOMPARE(bar.userBox()->itemText(1), QStringLiteral("分批"));
    QCOMPARE(bar.loopBox()->currentText(), QStringLiteral("顺序"));
    QCOMPARE(bar.secsBox()->currentText(), QStringLiteral("15"));
    QVERIFY(!bar.optionsWidget()->isVisibleTo(&bar));
    QVERIFY(!bar.switchButton()->isChecked());
    QCOMPARE(bar.stretchSpacer()->sizeHint().width(), 620);
    QCOMPARE(stage->getLoopTimeType(), 15);

    // Switching on writes the rotation state to the room; the bar wrote nothing before.
    QTest::mouseClick(bar.switchButton(), Qt::LeftButton);
    QVERIFY(stage->isRotating());
    QVERIFY(bar.switchButton()->isChecked());
    QVERIFY(bar.optionsWidget()->isVisibleTo(&bar));
    QVERIFY(bar.loopBox()->isEnabled());
    QCOMPARE(bar.stretchSpacer()->sizeHint().width(), 297);
    const auto isRotationKey = [](const RoomRecord &r) { return r.args.value(1) == kRotationKey; };
    QVERIFY(admin->waitFor(QStringLiteral("on_kv_op_notify"), isRotationKey));
    const QList<RoomRecord> written = admin->records(QStringLiteral("on_kv_op_notify"));
    QCOMPARE(std::count_if(written.begin(), written.end(), isRotationKey), 1);
    bar.loopBox()->setCurrentIndex(1);
    QCOMPARE(stage->getLoopType(), 1);
    bar.secsBox()->setCurrentIndex(3);
    QCOMPARE(stage->getLoopTimeType(), 60);
    QCOMPARE(stage->rotateTimer().interval(), 60000);

    // Another teacher deleting the state switches the bar off.
    QCOMPARE(admin->kvDelete(kRotationKey), 0);
    QTRY_VERIFY(!bar.switchButton()->isChecked());
    QVERIFY(!stage->isRotating());
    QVERIFY(!bar.optionsWidget()->isVisibleTo(&bar));
}

void TestUserListRoom::rotationBarInGroupCourse()
{
    QVERIFY(open(kTeacher, 0, 3));
    PStageManager *stage = PStageManager::getInstance();
    // A loop object the box does not offer shows the first choice and is left alone.
    stage->setLoopObjectType(1);
    PRoomUserListWidget *page = windowList();
    QVERIFY(page);
    PRotateStageToolbar &bar = *page->rotateToolbar();
    QCOMPARE(bar.userBox()->count(), 2);
    QCOMPARE(bar.userBox()->itemText(0), QStringLiteral("单个"));
    QCOMPARE(bar.userBox()->itemText(1), QStringLiteral("小组"));
    QCOMPARE(bar.userBox()->currentText(), QStringLiteral("单个"));
    QCOMPARE(stage->getLoopObjectType(), 1);
    bar.userBox()->setCurrentIndex(1);
    QCOMPARE(stage->getLoopObjectType(), 2);
}

// A dialog made before the class is joined, which the window never gives (its own is made on a
// click, after the join) and never makes here (nothing is clicked).
void TestUserListRoom::dialogTabs()
{
    m_room.service().setReply("/course/member/list",
                              ok({{"member_list", QJsonArray{QJsonObject{{"uid", 5}, {"name", "n"}, {"identity", 6}}}}}));
    QWidget parent;
    parent.resize(1280, 800);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    auto *dialog = new PUserListDialog(&parent);
    PUserListWidget *widget = dialog->userListWidget();
    // Before the room knows the local user there is one tab.
    QCOMPARE(widget->tabBar()->items().size(), 1);
    QVERIFY(!widget->classUserListWidget());

    QVERIFY(open(kTeacher));
    QVERIFY(puppet(kA, kStudent));
    QTRY_VERIFY(widget->classUserListWidget());
    QCOMPARE(widget->tabBar()->items().size(), 2);
    QCOMPARE(widget->tabBar()->currentId(), 0);
    QCOMPARE(widget->stackedWidget()->currentIndex(), 0);
    // The window's own request at the open, and the new roster tab's.
    QTRY_COMPARE_WITH_TIMEOUT(rosterAsks(), 2, 10000);
    QTRY_VERIFY(!widget->classUserListWidget()->model()->isRequesting());

    dialog->setOperable(true);
    QVERIFY(widget->roomUserListWidget()->userListView()->table()->isOperable());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPoint expected =
        parent.mapToGlobal(QPoint((1280 - dialog->width()) / 2, (800 - dialog->height()) / 2 - 40));
    QTRY_COMPARE(dialog->pos(), expected);
    QCOMPARE(dialog->objectName(), QStringLiteral("UserListView"));
    QCOMPARE(rosterAsks(), 2);

    // Clicking the roster tab reloads it.
    QWidget *rosterTab = widget->tabBar()->items().at(1);
    QTest::mouseClick(rosterTab, Qt::LeftButton, {}, rosterTab->rect().center());
    QCOMPARE(widget->tabBar()->currentId(), 1);
    QCOMPARE(widget->stackedWidget()->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rosterAsks(), 3, 10000);
    QTRY_VERIFY(!widget->classUserListWidget()->model()->isRequesting());
    QCOMPARE(widget->roomUserListWidget()->userListView()->model()->rowCount(), 1);
    dialog->clearRoomUsers();
    QCOMPARE(widget->roomUserListWidget()->userListView()->model()->rowCount(), 0);

    // The room lost and joined again reports the local user a second time: no second tab.
    QSignalSpy localAgain(PUserManager::getInstance(), &PUserManager::sigLocalUserAdded);
    QVERIFY(m_room.dropLocalConnection());
    QTRY_VERIFY_WITH_TIMEOUT(!localAgain.isEmpty(), 10000);
    QCOMPARE(widget->tabBar()->items().size(), 2);
}

// A dialog without a parent, which the window never makes (its own is the canvas's child, and a
// student's window has none).
void TestUserListRoom::dialogForStudent()
{
    QVERIFY(open(kStudent));
    QVERIFY(puppet(kAdmin, kTeacher));
    QVERIFY(!listButtonShown());
    // The window's own request at the open; the dialog adds none.
    QTRY_COMPARE(rosterAsks(), 1);
    const int asked = 1;
    PUserListDialog dialog;
    QCOMPARE(dialog.userListWidget()->tabBar()->items().size(), 1);
    QVERIFY(!dialog.userListWidget()->classUserListWidget());
    // Without a parent the dialog is not moved when shown.
    dialog.move(10, 20);
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(10, 20));
    QCOMPARE(rosterAsks(), asked);
    QVERIFY(!dialog.userListWidget()->roomUserListWidget()->userListView()->table()->isOperable());
}

QTEST_MAIN(TestUserListRoom)
#include "tst_userlistroom.moc"
