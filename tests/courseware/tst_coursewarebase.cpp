// The courseware base widget as a member sees it (no room teacher): the queue of board commands,
// state commands and their tips, meta updates, z-order, the bottom bar and what it writes.
#include "coursewarebasewidget.h"
#include "klocale.h"
#include "logcapture.h"
#include "pcoursemanager.h"
#include "plainboardview.h"
#include "temphome.h"

#include <QCursor>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
using CmdPtr = std::shared_ptr<BaseCmd>;

// The object id is the label by which the cases recognise an event in QueueView::applied. The
// default board 11 is the id that record() gives the courseware.
CmdPtr boardEvent(qint16 objectId, quint16 board = 11)
{
    auto event = std::make_shared<BoardShapeSyncEvent>();
    event->cw_id = board;
    event->object_id = objectId;
    return event;
}

// Builds a PDFSyncCommand whatever cmdType is. Only the number in cw_cmd_type differs between the
// rows of stateCommands, so a different outcome there comes from that number and not from the C++
// class.
CmdPtr stateCmd(int cmdType, int zorder, int syncType)
{
    auto cmd = std::make_shared<PDFSyncCommand>();
    cmd->cw_cmd_type = cmdType;
    cmd->cw_id = 11;
    cmd->cw_zorder = zorder;
    cmd->cw_sync_type = syncType;
    return cmd;
}

// Records what reaches the board and how; its readiness is the test's.
class QueueView : public CoursewareBaseWidget
{
public:
    // The board is handed over in the constructor body, when hasBoard and ready already have their
    // values and virtual calls reach the overrides below. The new board has this view as its
    // parent, which deletes it.
    explicit QueueView(const CoursewareInfo &info, ClassMode mode = ClassModeLive, bool withBoard = true)
        : CoursewareBaseWidget(mode, info), hasBoard(withBoard)
    {
        if (withBoard)
            SetBoardView(new PlainBoardView(this));
    }
    // Setting this drains nothing by itself: a case that queued commands must call
    // processPendingBoardCommands() afterwards.
    bool ready = false;
    bool hasBoard = true;
    QList<QPair<int, bool>> applied; // object id, live flag
    // One entry per call, so a repeated sync type that wrongly called again would show as an extra
    // entry.
    QList<bool> freeScroll;
    int syncs = 0;
    int pauses = 0;
    QStringList converted;

    // Counts the call without passing it to the base class, so the number of syncs can be checked
    // on its own.
    void Sync() override { ++syncs; }
    void Pause() override { ++pauses; }
    void SetFreeScrollEnabled(bool enabled) override { freeScroll << enabled; }
    // Unlike the counters above, this goes on to the base class after recording, so the base
    // handling of a conversion still runs.
    void OnCWConverted(const QString &url) override
    {
        converted << url;
        CoursewareBaseWidget::OnCWConverted(url);
    }
    using CoursewareBaseWidget::processPendingBoardCommands;

protected:
    bool IsBoardViewReady() const override { return hasBoard && ready; }
    // The cast is unchecked, so only board events may arrive here; a PraiseCmd would be read as
    // the wrong type. The live flag is written into the shared event itself, so everyone holding
    // that pointer sees the change.
    void ApplyBoardSyncEvent(const CmdPtr &cmd, bool live) override
    {
        if (!hasBoard)
            return;
        auto *event = static_cast<BoardSyncEvent *>(cmd.get());
        event->incremental = live;
        applied << qMakePair(int(event->object_id), event->incremental);
    }
};

// The three addresses differ from each other, so a field copied from the wrong one fails the
// comparison in metaCommandFields. Cases that need an address missing clear it before building the
// view.
CoursewareInfo record(int type = CoursewarePdf)
{
    CoursewareInfo info;
    info.id = 11;
    info.zorder = 2;
    info.type = type;
    info.uid = 7;
    info.flags = 2;
    info.file_name = QStringLiteral("doc.pdf");
    info.net_path = QStringLiteral("/a/doc.pdf");
    info.original_file_url = QStringLiteral("https://h/doc.pdf");
    info.converted_file_url = QStringLiteral("https://h/conv.pdf");
    info.zip_file_url = QStringLiteral("https://h/pack.zip");
    info.bookmark_vec = {{3, QStringLiteral("three")}};
    return info;
}
} // namespace

// Each case builds its own QueueView from record(), drives the public handlers directly and
// compares what the overrides recorded. No room or second user is involved; what cases do share is
// process-wide: the course manager's enter type and the maximum z-order.
class TestCoursewareBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pendingCommandsApplyInOrder();
    void firstSyncBatchReplacesPending();
    void readyBoardTakesCommandsAtOnce();
    void pendingDroppedWithWarning();
    void stateCommands_data();
    void stateCommands();
    void initStateGivesNoTip();
    void metaUpdateConvertsOnce();
    void zOrderOnPress();
    void bottomBarLive();
    void bottomBarReplay();
    void metaCommandFields();
    void boardLayerKinds_data();
    void boardLayerKinds();
    void slideDeckPackageUrl();
    void followingScroll();

private:
    // Made anew before each case and destroyed after it, so files left by one case do not reach
    // the next.
    std::unique_ptr<TempHome> m_home;
};

void TestCoursewareBase::initTestCase()
{
    // Needed once before the cases run, because they compare tips as text in this language.
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

void TestCoursewareBase::init()
{
    m_home = std::make_unique<TempHome>();
    // The course manager outlives a case, and followingScroll leaves this value false, so it is
    // set again before each one.
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
}

void TestCoursewareBase::cleanup() { m_home.reset(); }

// The ids arrive as 3, 1, 2, so the expected list tells arrival order from sorting by id.
void TestCoursewareBase::pendingCommandsApplyInOrder()
{
    QueueView view(record());
    view.HandleBoardCmd(boardEvent(3));
    view.HandleBoardCmd(std::make_shared<PraiseCmd>()); // kept, but never applied
    view.HandleBoardCmd(boardEvent(1));
    view.HandleBoardCmd(boardEvent(2));
    QVERIFY(view.applied.isEmpty());
    // The count is four because the PraiseCmd takes a place in the queue; it drops out only when
    // the queue is drained.
    QCOMPARE(view.PendingBoardCommandCount(), size_t(4));
    view.ready = true;
    view.processPendingBoardCommands();
    // Queued events are applied with the live flag false, even though they came one by one through
    // HandleBoardCmd.
    QCOMPARE(view.applied, (QList<QPair<int, bool>>{{3, false}, {1, false}, {2, false}}));
    QCOMPARE(view.PendingBoardCommandCount(), size_t(0));
    // A second drain finds an empty queue, so nothing is applied twice.
    view.processPendingBoardCommands();
    QCOMPARE(view.applied.size(), 3);
}

void TestCoursewareBase::firstSyncBatchReplacesPending()
{
    QueueView view(record());
    // Event 9 came before the batch and is discarded by it; event 7 comes after and is kept behind
    // 5 and 6. Appending each batch instead would give 9, 5, 6, 5, 6, 7.
    view.HandleBoardCmd(boardEvent(9));
    const std::vector<CmdPtr> batch{boardEvent(5), boardEvent(6)};
    view.HandleInitBoardCmds(batch);
    view.HandleInitBoardCmds(batch); // the same batch again changes nothing
    view.HandleBoardCmd(boardEvent(7));
    view.ready = true;
    view.processPendingBoardCommands();
    QCOMPARE(view.applied, (QList<QPair<int, bool>>{{5, false}, {6, false}, {7, false}}));

    // Without a board the list is emptied all the same.
    QueueView boardless(record(), ClassModeLive, false);
    boardless.HandleBoardCmd(boardEvent(1));
    boardless.processPendingBoardCommands();
    QCOMPARE(boardless.PendingBoardCommandCount(), size_t(0));
    QVERIFY(boardless.applied.isEmpty());
}

void TestCoursewareBase::readyBoardTakesCommandsAtOnce()
{
    QueueView view(record());
    view.ready = true;
    view.HandleBoardCmd(boardEvent(4));
    view.HandleBoardCmd(stateCmd(4, 1, 0)); // not a board command: ignored
    view.HandleInitBoardCmds({boardEvent(8), std::make_shared<PraiseCmd>(), boardEvent(9)});
    // The live flag depends on the way in, not on readiness: a single command on a ready board is
    // live, while the initial batch is not, even when it is applied at once.
    QCOMPARE(view.applied, (QList<QPair<int, bool>>{{4, true}, {8, false}, {9, false}}));
    QCOMPARE(view.PendingBoardCommandCount(), size_t(0));
}

void TestCoursewareBase::pendingDroppedWithWarning()
{
    // The capture must exist before the inner scope closes, since the warning is written when the
    // view is destroyed with commands still queued.
    LogCapture log;
    {
        QueueView view(record());
        view.HandleBoardCmd(boardEvent(1));
        view.HandleBoardCmd(boardEvent(2));
    }
    QVERIFY(log.contains(QStringLiteral("doc.pdf: pending board sync event not processed!!")));
    log.clear();
    { QueueView empty(record()); }
    // Looks for the part without the file name, so a warning under any name would be found.
    QVERIFY(!log.contains(QStringLiteral("pending board sync event")));
}

void TestCoursewareBase::stateCommands_data()
{
    // syncTypes is the sequence sent to one view; freeScroll and tips list the expected reactions,
    // with no entry where a command changes nothing.
    QTest::addColumn<int>("cmdType");
    QTest::addColumn<QList<int>>("syncTypes");
    QTest::addColumn<QList<bool>>("freeScroll");
    QTest::addColumn<QStringList>("tips");
    const QString close = QStringLiteral("该文档内容已不在成员窗口同步滑动");
    const QString open = QStringLiteral("该文档内容已在成员窗口同步滑动");
    // Starting from 0, the first 1 frees scrolling and gives the first tip, the second 1 changes
    // nothing, and 0 brings following back with the other tip: three commands, two reactions.
    QTest::newRow("pdf: free, same again, follow") << 4 << QList<int>{1, 1, 0} << QList<bool>{true, false}
                                                  << QStringList{close, open};
    QTest::newRow("board main view") << 2 << QList<int>{1} << QList<bool>{true} << QStringList{close};
    // Only the sync type is ignored for this command type; the z-order is still taken, as the case
    // checks for every row.
    QTest::newRow("slide deck takes no sync type") << 3 << QList<int>{1} << QList<bool>{} << QStringList{};
}

void TestCoursewareBase::stateCommands()
{
    QFETCH(int, cmdType);
    QFETCH(QList<int>, syncTypes);
    QFETCH(QList<bool>, freeScroll);
    QFETCH(QStringList, tips);
    QueueView view(record());
    QSignalSpy tipSpy(&view, &CoursewareBaseWidget::sigSyncSlideChangedTip);
    // Each command carries a higher z-order than the last. With three commands they are 5, 6 and
    // 7, and z ends at 8, hence the comparison with z - 1.
    int z = 5;
    for (int syncType : syncTypes)
        view.HandleStateCmd(stateCmd(cmdType, z++, syncType));
    QCOMPARE(view.GetZOrder(), quint16(z - 1));
    QCOMPARE(view.freeScroll, freeScroll);
    QStringList got;
    for (const auto &args : tipSpy)
        got << args.first().toString();
    QCOMPARE(got, tips);
    // A command of an unrelated kind must leave the z-order as it was.
    view.HandleStateCmd(std::make_shared<PraiseCmd>());
    QCOMPARE(view.GetZOrder(), quint16(z - 1));
}

void TestCoursewareBase::initStateGivesNoTip()
{
    QueueView view(record());
    QSignalSpy tipSpy(&view, &CoursewareBaseWidget::sigSyncSlideChangedTip);
    // The initial state changes the sync type, scrolling and z-order just as a later command
    // would; only the tip is left out.
    view.HandleInitStateCmd(stateCmd(4, 9, 1));
    QCOMPARE(view.GetCoursewareInfo().sync_type, 1);
    QCOMPARE(view.freeScroll, QList<bool>{true});
    QCOMPARE(view.GetZOrder(), quint16(9));
    QCOMPARE(tipSpy.count(), 0);
    // A later change from 1 to 0 does give a tip, which also shows that the silence before was not
    // a spy that failed to connect.
    view.SetSyncType(0);
    QCOMPARE(tipSpy.count(), 1);
    QCOMPARE(tipSpy.first().first().toString(), QStringLiteral("该文档内容已在成员窗口同步滑动"));
}

void TestCoursewareBase::metaUpdateConvertsOnce()
{
    // Starts without a converted address, since OnCWConverted is expected only when that address
    // goes from empty to filled.
    CoursewareInfo info = record(CoursewareDocument);
    info.converted_file_url.clear();
    QueueView view(info);
    CoursewareInfo update = info;
    update.file_name = QStringLiteral("renamed.docx");
    view.UpdateMetaData(update);
    // A rename alone leaves the address empty, so no conversion is reported.
    QVERIFY(view.converted.isEmpty());
    update.converted_file_url = QStringLiteral("https://h/first.pdf");
    update.operable = true;
    view.UpdateMetaData(update);
    update.converted_file_url = QStringLiteral("https://h/second.pdf");
    view.UpdateMetaData(update);
    // The second address is stored, as the next check shows, but does not report the conversion
    // again.
    QCOMPARE(view.converted, QStringList{"https://h/first.pdf"});
    QCOMPARE(view.GetCoursewareInfo().converted_file_url, QStringLiteral("https://h/second.pdf"));
    QCOMPARE(view.GetCoursewareInfo().file_name, QStringLiteral("renamed.docx"));
    QVERIFY(view.GetCoursewareInfo().operable);
    // The name shown while downloading stays the one the view was opened with.
    QCOMPARE(view.GetLocalFilePath(), QStringLiteral("doc.pdf"));
}

void TestCoursewareBase::zOrderOnPress()
{
    // The maximum is shared by the whole process, so the case sets it itself. At 2 it equals the
    // view's own z-order.
    SetMaxZOrder(2);
    QueueView view(record());
    view.resize(200, 100);
    view.show();
    QTest::mouseClick(&view, Qt::LeftButton);
    QCOMPARE(view.syncs, 0); // already in front
    SetMaxZOrder(7);
    QTest::mouseClick(&view, Qt::LeftButton);
    QCOMPARE(view.syncs, 1);
    // The view was at 2 with the maximum at 7, so the press takes 7 + 1 = 8, which becomes the new
    // maximum, and syncs once.
    QCOMPARE(view.GetZOrder(), quint16(8));
    QCOMPARE(GetMaxZOrder(), quint16(8));
    // At 8 the view already holds the maximum, so raising it again writes nothing.
    view.RaiseZOrder();
    QCOMPARE(view.syncs, 1);
}

void TestCoursewareBase::bottomBarLive()
{
    QueueView view(record());
    view.resize(400, 300);
    view.show();
    // Declared after the view on purpose of lifetime: locals are destroyed in reverse, so the bar
    // leaves its parent before the view goes. The other way round, the view would delete an object
    // on the stack.
    QWidget bar(&view);
    bar.resize(100, 30);
    bar.hide();
    view.SetBottomBar(&bar);
    QVERIFY(view.GetBottomBarHideTimer()->isActive());
    QCOMPARE(view.GetBottomBarHideTimer()->interval(), 3000);
    QVERIFY(view.GetBottomBarHideTimer()->isSingleShot());
    QVERIFY(!view.GetMouseDetectTimer()->isActive());
    // Restarting with 0 replaces the three-second interval, so the timer fires on the next turn of
    // the event loop. Mouse detection begins only once it has fired.
    view.GetBottomBarHideTimer()->start(0);
    QTRY_VERIFY(view.GetMouseDetectTimer()->isActive());
    QCOMPARE(view.GetMouseDetectTimer()->interval(), 300);
    // The cursor above the strip leaves the bar hidden; in the strip it shows it.
    QCursor::setPos(view.mapToGlobal(QPoint(200, 100)));
    // The handler is called directly, so the check need not wait for a 300 ms tick.
    view.OnMouseDetectTimer();
    QVERIFY(bar.isHidden());
    // The view is 300 high, so this point is at y = 260, near the bottom edge.
    QCursor::setPos(view.mapToGlobal(QPoint(200, 300 - 40)));
    view.OnMouseDetectTimer();
    QVERIFY(!bar.isHidden());
    view.resize(500, 300);
    // The bar is centred and sits 10 pixels above the bottom: x = (500 - 100) / 2 = 200, y = 300 -
    // 30 - 10 = 260.
    QCOMPARE(bar.pos(), QPoint(200, 260));
    view.OnBringToBackground();
    QCOMPARE(view.pauses, 1);
}

void TestCoursewareBase::bottomBarReplay()
{
    // In replay the bar is hidden as soon as it is set and no hide timer runs. Going to the
    // background does not pause the view either, whereas the live case counts one pause.
    QueueView view(record(), ClassModeReplay);
    QWidget bar(&view);
    bar.show();
    view.SetBottomBar(&bar);
    QVERIFY(bar.isHidden());
    QVERIFY(!view.GetBottomBarHideTimer()->isActive());
    view.OnBottombarHideTimer();
    view.OnBringToBackground();
    QCOMPARE(view.pauses, 0);
}

void TestCoursewareBase::metaCommandFields()
{
    const CoursewareInfo info = record();
    QueueView view(info);
    const CWMetaSyncCmd meta = view.MakeMetaSyncCmd();
    QCOMPARE(meta.type, 4);
    QCOMPARE(meta.ver, 1);
    QCOMPARE(meta.to_uid, 0);
    QCOMPARE(meta.cw_id, 11);
    QCOMPARE(meta.cw_zorder, 2);
    QCOMPARE(meta.cw_type, info.type);
    QCOMPARE(meta.cw_flags, 2);
    QCOMPARE(meta.uid, 7);
    QCOMPARE(meta.cw_name, info.file_name);
    QCOMPARE(meta.cw_netpath, info.net_path);
    QCOMPARE(meta.cw_ori_url, info.original_file_url);
    QCOMPARE(meta.cw_conv_url, info.converted_file_url);
    // Stays empty although record() fills zip_file_url, so for this PDF the package address is not
    // passed on to the room.
    QVERIFY(meta.cw_package_url.isEmpty());
    QCOMPARE(meta.bookmark.size(), 1);
    QCOMPARE(meta.bookmark.first().desc, QStringLiteral("three"));
}

void TestCoursewareBase::boardLayerKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("layer");
    QTest::newRow("board") << 1 << true;
    QTest::newRow("pdf") << 2 << true;
    QTest::newRow("slides") << 4 << true;
    QTest::newRow("audio") << 5 << false;
    QTest::newRow("video") << 6 << false;
    QTest::newRow("web") << 7 << false;
}

void TestCoursewareBase::boardLayerKinds()
{
    QFETCH(int, type);
    QFETCH(bool, layer);
    // Built without a board, so HasBoardLayer() must answer from the courseware type alone. For
    // the same reason InsertPicture() returns -1 in every row, including the types that have a
    // layer.
    QueueView view(record(type), ClassModeLive, false);
    QCOMPARE(view.HasBoardLayer(), layer);
    QCOMPARE(view.InsertPicture(QStringLiteral("/tmp/x.png")), -1);
}

void TestCoursewareBase::slideDeckPackageUrl()
{
    CoursewareInfo info = record(CoursewareSlides);
    info.original_file_url = QStringLiteral("https://h/deck.zip");
    info.zip_file_url.clear();
    QueueView deck(info);
    // With no package address given, a slide deck whose original address ends in .zip takes that
    // address as its package.
    QCOMPARE(deck.GetCoursewareInfo().zip_file_url, info.original_file_url);
    // The suffix is matched by case, so .ZIP leaves the package address empty.
    info.original_file_url = QStringLiteral("https://h/deck.ZIP");
    QueueView upper(info);
    QVERIFY(upper.GetCoursewareInfo().zip_file_url.isEmpty());
}

void TestCoursewareBase::followingScroll()
{
    QueueView view(record());
    QVERIFY(view.IsFollowingScroll());
    view.SetSyncType(1);
    QVERIFY(!view.IsFollowingScroll());
    // With this enter type the view follows although its sync type is still 1, so the sync type
    // counts only while the value is true.
    PCourseManager::getInstance()->setCurrentCourseEnterType(false);
    QVERIFY(view.IsFollowingScroll());
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestCoursewareBase)
#include "tst_coursewarebase.moc"
