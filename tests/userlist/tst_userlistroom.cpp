#include "classroomwindow.h"
#include "filtergrouplistitemwidget.h"
#include "filtergrouplistwidget.h"
#include "klocale.h"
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
#include "serverconfig.h"
#include "temphome.h"
#include "testcertificates.h"
#include "testservice.h"
#include "toastwidget.h"
#include "userlistheaderview.h"
#include "userlistitemmodel.h"
#include "userlisttable.h"
#include "userlistview.h"
#include "zoneframefeed.h"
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

void setCourse(int courseType, int stageCount = 4)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(
        QJsonObject{{"course_base_info", QJsonObject{{"course_id", "c-list"}, {"course_type", courseType}}},
                    {"course_config_info", QJsonObject{{"stage_count", stageCount}}}});
    manager->setCurrentCourseId(QStringLiteral("c-list"));
    manager->setCurrentCourseEnterType(true);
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

// The in-room list on a client in a room of the room stand-in: the local participant joins
// through the room wrapper, the others are puppets.
class TestUserListRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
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
    MultiSdk::IZoneFrame *frame() const { return KX::ZoneFrameWrapper::instance()->GetZoneFrame(); }
    bool joinLocal(int identity, quint32 group = 0);
    RoomPuppet *puppet(quint32 uid, int identity, quint32 group = 0);
    void settle();
    // Clicks a cell of the table the way a user does.
    void clickCell(KX::UserListTable *table, uint uid, int column);

    TestService m_service;
    QScopedPointer<TempHome> m_home;
    QTemporaryDir m_folder;
    quint32 m_room = 9400;
    std::vector<std::unique_ptr<RoomPuppet>> m_puppets;
};

void TestUserListRoom::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY(KX::ZoneFrameWrapper::instance()->Init(m_folder.path()));
    PUserManager::getInstance()->init();
    PStageManager::getInstance()->init();
}

void TestUserListRoom::cleanupTestCase() { KX::ZoneFrameWrapper::instance()->Uninit(); }

void TestUserListRoom::init()
{
    m_home.reset(new TempHome);
    m_service.clear();
    m_service.clearRequests();
    ++m_room;
    setCourse(1);
    PStageManager *stage = PStageManager::getInstance();
    stage->setRotating(false, false);
    stage->setLoopObjectType(0);
    stage->setLoopType(0);
    stage->setLoopTimeType(15);
}

void TestUserListRoom::cleanup()
{
    frame()->leave_room();
    settle();
    m_puppets.clear();
    PStageManager::getInstance()->setRotating(false, false);
    PUserManager::getInstance()->uninitialize();
    PCourseManager::getInstance()->uninitialize();
    PCourseUserManager::getInstance()->uninitialize();
    KX::PKTeamMap::instance().clear();
    m_home.reset();
}

bool TestUserListRoom::joinLocal(int identity, quint32 group)
{
    MultiSdk::JoinParameters params = RoomPuppet::joinParameters(m_room, kLocal, identity, QStringLiteral("local"), group);
    if (frame()->join_room(&params) != 0)
        return false;
    return QTest::qWaitFor([] {
        const auto local = PUserManager::getInstance()->getLocalUser();
        return local && local->getUid() == kLocal;
    });
}

RoomPuppet *TestUserListRoom::puppet(quint32 uid, int identity, quint32 group)
{
    m_puppets.push_back(std::make_unique<RoomPuppet>(m_room, uid, identity, QStringLiteral("u%1").arg(uid), group));
    RoomPuppet *p = m_puppets.back().get();
    if (!p->join())
        return nullptr;
    settle();
    return p;
}

void TestUserListRoom::settle()
{
    for (const auto &p : m_puppets)
        p->settle();
    zedur::drain_callbacks(frame());
    QCoreApplication::processEvents();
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
    QVERIFY(joinLocal(kTeacher));
    QVERIFY(puppet(kA, kStudent));
    QVERIFY(puppet(kHelper, kAssistant));
    // Users present before the page is built come from the room object.
    PRoomUserListWidget page;
    KX::UserListItemModel *model = page.userListView()->model();
    QCOMPARE(shownUids(model), (QList<uint>{kHelper, kA}));
    QVERIFY(page.toolbarArea()->isVisibleTo(&page));
    QCOMPARE(page.headerArea()->height(), 90);
    QVERIFY(page.userListView()->table()->isOperable());
    QVERIFY(model->isOperable());
    QVERIFY(page.userListView()->table()->isColumnHidden(0));
    QCOMPARE(page.lecturerValue()->text(), QStringLiteral("local"));
    QCOMPARE(page.onlineValue()->text(), QString::number(PUserManager::getInstance()->getRelativeStudentCount()));

    // Joins, state changes and leaves of the room reach the rows.
    RoomPuppet *b = puppet(kB, kStudent);
    QVERIFY(b);
    QTRY_COMPARE(shownUids(model), (QList<uint>{kHelper, kA, kB}));
    QTRY_COMPARE(page.onlineValue()->text(), QString::number(PUserManager::getInstance()->getRelativeStudentCount()));
    QVERIFY(puppet(kAdmin, kTeacher));
    QCOMPARE(shownUids(model), (QList<uint>{kHelper, kA, kB}));
    QCOMPARE(KX::ZoneFrameWrapper::instance()->SetUserChatState(kB, true), 0);
    QTRY_VERIFY(model->shownUsers().at(rowOf(model, kB)).state_bits & MultiSdk::chat);
    QCOMPARE(b->leave(), 0);
    QTRY_COMPARE(shownUids(model), (QList<uint>{kHelper, kA}));

    // The search reaches the model; a rebuild of the room empties the list.
    page.userListView()->OnSearchTextChanged(QStringLiteral("u300"));
    QCOMPARE(shownUids(model), QList<uint>{kA});
    page.clearRoomUsers();
    QCOMPARE(model->rowCount(), 0);
}

void TestUserListRoom::teacherOperations()
{
    m_service.setReply("/course/praise/info",
                       ok({{"total_cnt", 5}, {"praise_list", QJsonArray{QJsonObject{{"uid", int(kA)}, {"praise_cnt", 5}}}}}));
    QVERIFY(joinLocal(kTeacher));
    RoomPuppet *student = puppet(kA, kStudent);
    RoomPuppet *helper = puppet(kHelper, kAssistant);
    QVERIFY(student && helper);
    QWidget holder;
    holder.resize(900, 420);
    auto *page = new PRoomUserListWidget(&holder);
    page->resize(900, 420);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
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
    // Within the guard a second click issues nothing.
    clickCell(table, kA, 2);
    settle();
    QCOMPARE(stageChanges(false), 0);
    // Once the guard has run out the same cell takes the student off again.
    table->clickTimer().stop();
    clickCell(table, kA, 2);
    QVERIFY(student->waitFor(QStringLiteral("on_user_stage_state_change"),
                             [](const RoomRecord &r) { return r.args.value(0) == kA && r.args.value(1) == 0; }));
    QTRY_VERIFY(!(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::stage));

    // Authorisation is refused while the answer sheet is on.
    QCOMPARE(KX::ZoneFrameWrapper::instance()->SetUserCtlValue(kA, MultiSdk::stage, true), 0);
    QTRY_VERIFY(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::stage);
    KX::ZoneFrameWrapper::instance()->SetAnswerSheetState(true);
    settle();
    QVERIFY(KX::ZoneFrameWrapper::instance()->IsAnswerSheetOn());
    QSignalSpy refused(model, &KX::UserListItemModel::sigItemErrorOper);
    student->clear();
    table->clickTimer().stop();
    clickCell(table, kA, 3);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(), QStringLiteral("答题纸启动时不能授权"));
    QVERIFY(toastShown(&holder, QStringLiteral("答题纸启动时不能授权")));
    settle();
    QVERIFY(student->records(QStringLiteral("on_user_auth_state_change")).isEmpty());
    QVERIFY(!(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::auth));
    KX::ZoneFrameWrapper::instance()->SetAnswerSheetState(false);
    settle();
    table->clickTimer().stop();
    clickCell(table, kA, 3);
    QTRY_VERIFY(model->shownUsers().at(rowOf(model, kA)).state_bits & MultiSdk::auth);

    // A used-up praise quota is refused with its size.
    PUserManager::getInstance()->requestPraise();
    QTRY_COMPARE_WITH_TIMEOUT(PUserManager::getInstance()->getPraiseTotalCount(), 5, 10000);
    QCOMPARE(model->index(rowOf(model, kA), 6).data(Qt::ToolTipRole).toString(), QStringLiteral("5"));
    table->clickTimer().stop();
    clickCell(table, kA, 6);
    QCOMPARE(refused.size(), 2);
    QCOMPARE(refused.last().first().toString(), QStringLiteral("5次点赞已用完"));
    QVERIFY(m_service.requests("/course/praise/give").isEmpty());

    // The assistant's cells that do not apply take no click.
    table->clickTimer().stop();
    clickCell(table, kHelper, 8);
    QVERIFY(!table->clickTimer().isActive());
}

void TestUserListRoom::studentSeesOwnGroup()
{
    setCourse(3);
    QVERIFY(joinLocal(kStudent, 1));
    QVERIFY(puppet(kHelper, kAssistant, 2));
    QVERIFY(puppet(kA, kStudent, 1));
    QVERIFY(puppet(kB, kStudent, 2));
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
            popup->row(i)->checkBox()->click();
    }
    popup->okButton()->click();
    QCOMPARE(model->groupFilter().size(), 2);
    QVERIFY(shownUids(model).contains(kC) && shownUids(model).contains(kB));
}

void TestUserListRoom::observerInGroupCourseSeesNobody()
{
    setCourse(3);
    QVERIFY(puppet(kA, kStudent, 1));
    QVERIFY(joinLocal(kObserver, 1));
    PRoomUserListWidget page;
    KX::UserListView *view = page.userListView();
    QVERIFY(view->isObserverInGroupCourse());
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(puppet(kB, kStudent, 1));
    QVERIFY(puppet(kHelper, kAssistant, 1));
    settle();
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(view->model()->users().isEmpty());
}

void TestUserListRoom::rotationBar()
{
    KX::ClassroomWindow window;
    QVERIFY(joinLocal(kTeacher));
    RoomPuppet *admin = puppet(kAdmin, kTeacher);
    QVERIFY(admin && puppet(kA, kStudent));
    PStageManager *stage = PStageManager::getInstance();
    admin->clear();
    PRotateStageToolbar bar;
    bar.show();
    QCOMPARE(bar.userBox()->currentText(), QStringLiteral("单个"));
    QCOMPARE(bar.userBox()->itemText(1), QStringLiteral("分批"));
    QCOMPARE(bar.loopBox()->currentText(), QStringLiteral("顺序"));
    QCOMPARE(bar.secsBox()->currentText(), QStringLiteral("15"));
    QVERIFY(!bar.optionsWidget()->isVisibleTo(&bar));
    QVERIFY(!bar.switchButton()->isChecked());
    QCOMPARE(bar.stretchSpacer()->sizeHint().width(), 620);
    settle();
    QVERIFY(admin->records(QStringLiteral("on_kv_op_notify")).isEmpty());
    QCOMPARE(stage->getLoopTimeType(), 15);

    // Switching on writes the rotation state to the room.
    QTest::mouseClick(bar.switchButton(), Qt::LeftButton);
    QVERIFY(stage->isRotating());
    QVERIFY(bar.switchButton()->isChecked());
    QVERIFY(bar.optionsWidget()->isVisibleTo(&bar));
    QVERIFY(bar.loopBox()->isEnabled());
    QCOMPARE(bar.stretchSpacer()->sizeHint().width(), 297);
    QVERIFY(admin->waitFor(QStringLiteral("on_kv_op_notify"),
                           [](const RoomRecord &r) { return r.args.value(1) == kRotationKey; }));
    bar.loopBox()->setCurrentIndex(1);
    QCOMPARE(stage->getLoopType(), 1);
    bar.secsBox()->setCurrentIndex(3);
    QCOMPARE(stage->getLoopTimeType(), 60);
    QCOMPARE(stage->rotateTimer().interval(), 60000);

    // Another teacher deleting the state switches the bar off.
    QCOMPARE(admin->kvDelete(kRotationKey), 0);
    QTRY_VERIFY((settle(), !bar.switchButton()->isChecked()));
    QVERIFY(!stage->isRotating());
    QVERIFY(!bar.optionsWidget()->isVisibleTo(&bar));
}

void TestUserListRoom::rotationBarInGroupCourse()
{
    setCourse(3);
    PStageManager *stage = PStageManager::getInstance();
    // A loop object the box does not offer shows the first choice and is left alone.
    stage->setLoopObjectType(1);
    PRotateStageToolbar bar;
    QCOMPARE(bar.userBox()->count(), 2);
    QCOMPARE(bar.userBox()->itemText(0), QStringLiteral("单个"));
    QCOMPARE(bar.userBox()->itemText(1), QStringLiteral("小组"));
    QCOMPARE(bar.userBox()->currentText(), QStringLiteral("单个"));
    QCOMPARE(stage->getLoopObjectType(), 1);
    bar.userBox()->setCurrentIndex(1);
    QCOMPARE(stage->getLoopObjectType(), 2);
}

void TestUserListRoom::dialogTabs()
{
    m_service.setReply("/course/member/list",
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

    QVERIFY(joinLocal(kTeacher));
    QVERIFY(puppet(kA, kStudent));
    QTRY_VERIFY(widget->classUserListWidget());
    QCOMPARE(widget->tabBar()->items().size(), 2);
    QCOMPARE(widget->tabBar()->currentId(), 0);
    QCOMPARE(widget->stackedWidget()->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests("/course/member/list").size(), 1, 10000);
    QTRY_VERIFY(!widget->classUserListWidget()->model()->isRequesting());
    // A second report adds no second tab.
    MultiSdk::UserInfo local;
    QCOMPARE(frame()->get_local_user(&local), 0);
    widget->onLocalUserAdded(local);
    QCOMPARE(widget->tabBar()->items().size(), 2);

    dialog->setOperable(true);
    QVERIFY(widget->roomUserListWidget()->userListView()->table()->isOperable());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPoint expected =
        parent.mapToGlobal(QPoint((1280 - dialog->width()) / 2, (800 - dialog->height()) / 2 - 40));
    QTRY_COMPARE(dialog->pos(), expected);
    QCOMPARE(dialog->objectName(), QStringLiteral("UserListView"));
    QCOMPARE(m_service.requests("/course/member/list").size(), 1);

    // Switching to the roster tab reloads it.
    widget->tabBar()->setCurrentId(1);
    QCOMPARE(widget->stackedWidget()->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests("/course/member/list").size(), 2, 10000);
    QTRY_VERIFY(!widget->classUserListWidget()->model()->isRequesting());
    QCOMPARE(widget->roomUserListWidget()->userListView()->model()->rowCount(), 1);
    dialog->clearRoomUsers();
    QCOMPARE(widget->roomUserListWidget()->userListView()->model()->rowCount(), 0);
}

void TestUserListRoom::dialogForStudent()
{
    QVERIFY(joinLocal(kStudent));
    QVERIFY(puppet(kAdmin, kTeacher));
    PUserListDialog dialog;
    QCOMPARE(dialog.userListWidget()->tabBar()->items().size(), 1);
    QVERIFY(!dialog.userListWidget()->classUserListWidget());
    // Without a parent the dialog is not moved when shown.
    dialog.move(10, 20);
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(10, 20));
    QVERIFY(m_service.requests("/course/member/list").isEmpty());
    QVERIFY(!dialog.userListWidget()->roomUserListWidget()->userListView()->table()->isOperable());
}

QTEST_MAIN(TestUserListRoom)
#include "tst_userlistroom.moc"
