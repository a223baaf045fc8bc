// The canvas's answer sheet: opening it from the service's answer, the room's sheet commands,
// the sheet board's objects and the bars while a sheet is open.
#include "canvasview.h"

#include "answersheetboardview.h"
#include "answersheetview.h"
#include "coursewarebasewidget.h"
#include "coursewaretype.h"
#include "boardglobaldata.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "maintoolbarview.h"
#include "pcoursemanager.h"
#include "pusermanager.h"
#include "wyxhttptool.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QPushButton>

namespace KX {

namespace {
// The type tag is tested before the cast, so a null command or one with another tag gives null,
// and so does a body of another class under the right tag. The result is borrowed from cmd and
// must not outlive it.
template <typename T>
const T *as(const CanvasView::CmdPtr &cmd, SyncCmdType type)
{
    return cmd && cmd->type == type ? dynamic_cast<const T *>(cmd.get()) : nullptr;
}

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }

// Only the opening that follows the service's answer asks this. A sheet opened by a room command
// is shown over whatever courseware is current.
bool sheetRefusesCourseware(int type)
{
    return type == CoursewareAudio || type == CoursewareVideo || type == CoursewareWeb;
}
} // namespace

// Gives null while no sheet exists, since the cast of a null pointer is null. Callers use that as
// the test for whether a sheet is there.
KX::AnswerSheetView *CanvasView::GetAnswerSheet() const
{
    return qobject_cast<KX::AnswerSheetView *>(m_answerSheetView.data());
}

void CanvasView::connectAnswerSheet()
{
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &CanvasView::onSheetRequestFinished);
    connect(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_answer_sheet_authorization_error, this,
            &CanvasView::onAnswerSheetAuthorizationError);
}

// The role is settled once, when the sheet is made, and a later call returns the existing sheet
// with its role unchanged. A student becomes StudentRole only if already listed: with uid 7 local
// and 7 in m_answerSheetUsers the role is student, without it watcher. The list must therefore be
// filled before the first call. An unreadable local user also stays a watcher.
KX::AnswerSheetView *CanvasView::EnsureAnswerSheetView()
{
    if (KX::AnswerSheetView *sheet = GetAnswerSheet())
        return sheet;
    MultiSdk::UserInfo local;
    const bool known = readLocalUser(&local);
    int role = KX::AnswerSheetView::WatcherRole;
    if (known && local.identity == MultiSdk::identity_teacher) {
        role = KX::AnswerSheetView::TeacherRole;
    } else if (known && local.identity == MultiSdk::identity_student) {
        for (const AnswerSheetUser &user : qAsConst(m_answerSheetUsers)) {
            if (user.uid == local.uid)
                role = KX::AnswerSheetView::StudentRole;
        }
    }
    auto *sheet = new KX::AnswerSheetView(this);
    m_answerSheetView = sheet;
    sheet->setRole(role);
    // The user list goes with the sheet, so the next one does not pick its role from the old
    // participants. The pen flag is dropped by hand because updateForAnswerSheet, finding no
    // sheet, touches only the tab bar.
    connect(sheet, &QObject::destroyed, this, [this] {
        m_answerSheetView = nullptr;
        m_answerSheetUsers.clear();
        SetAnswerSheetOpen(false);
        updateForAnswerSheet();
    });
    // The bars are worked out again after each action. A student is also told when the sheet moves
    // on to checking.
    connect(sheet, &KX::AnswerSheetView::actionChanged, this, [this, sheet] {
        updateForAnswerSheet();
        if (sheet->role() == KX::AnswerSheetView::StudentRole && sheet->isChecking())
            ShowNotice(text("IDS_ANSWER_SHEET_FINISH"));
    });
    // This needs the role set above, because the role decides what happens to the toolbar.
    updateForAnswerSheet();
    return sheet;
}

// A negative boardId opens the sheet without a board, as the service's answer does with -1; 0
// already counts as a board. The sheet is raised over the canvas first and the bars after it,
// otherwise the sheet would cover the tools.
void CanvasView::openAnswerSheet(const AnswerSheetUserList &users, int boardId)
{
    KX::AnswerSheetView *sheet = EnsureAnswerSheetView();
    sheet->show();
    sheet->raise();
    sheet->resize(size());
    sheet->setUsers(users);
    if (boardId >= 0)
        sheet->createBoardView(boardId);
    if (m_toolbar)
        m_toolbar->raise();
    if (m_bottombar)
        m_bottombar->raise();
}

// The commands build on one another: user commands gather in m_answerSheetUsers, the board command
// opens the sheet with those gathered so far, and the action command changes the open sheet. An
// action that arrives with no sheet open is dropped.
void CanvasView::HandleAnswerSheetCmd(const CmdPtr &cmd)
{
    if (!cmd)
        return;
    switch (syncCmdType(cmd->type)) {
    case SyncCmdType::AnswerSheetUserCmd:
        if (const auto *user = as<AnswerSheetUserCmd>(cmd, SyncCmdType::AnswerSheetUserCmd)) {
            if (!KX::AnswerSheetView::isSheetPage(user->page)) {
                LOG_WARNING(QStringLiteral("answer sheet user refused, page out of range:page=%1").arg(user->page));
                return;
            }
            m_answerSheetUsers.append(AnswerSheetUser{quint32(user->id), user->page, user->nick_name, user->group_name});
        }
        break;
    case SyncCmdType::AnswerSheetBoardCmd:
        if (const auto *board = as<AnswerSheetBoardCmd>(cmd, SyncCmdType::AnswerSheetBoardCmd)) {
            // A sheet's board never takes over a courseware's.
            if (!KX::AnswerSheetView::isSheetBoardId(board->boardId)) {
                LOG_WARNING(QStringLiteral("answer sheet board refused, id out of range:boardId=%1").arg(board->boardId));
                return;
            }
            KX::AnswerSheetView::setLastBoardId(board->boardId);
            openAnswerSheet(m_answerSheetUsers, board->boardId);
            // Someone who is not the teacher asks for a block of object ids here, and only while
            // holding no range, so a further board does not ask again once one is held.
            if (!ZoneFrameWrapper::instance()->IsLocalTeacher() && !BoardGlobalData::getInstance()->hasIdRange())
                ZoneFrameWrapper::instance()->RequestBoardObjectIdBlock();
        }
        break;
    case SyncCmdType::AnswerSheetActionCmd:
        if (const auto *action = as<AnswerSheetActionCmd>(cmd, SyncCmdType::AnswerSheetActionCmd)) {
            if (KX::AnswerSheetView *sheet = GetAnswerSheet())
                sheet->setAction(action->page, action->action);
        }
        break;
    default: break;
    }
}

// Brings up a sheet from a whole set of commands at once. With no valid board the last board id
// goes back to -1 and nothing opens; with a board but no action the id is remembered and nothing
// opens either. Only board and action together show the sheet.
void CanvasView::HandleAnswerSheetBatch(const std::vector<CmdPtr> &users, const CmdPtr &board, const CmdPtr &action)
{
    const auto *boardCmd = as<AnswerSheetBoardCmd>(board, SyncCmdType::AnswerSheetBoardCmd);
    if (!boardCmd || !KX::AnswerSheetView::isSheetBoardId(boardCmd->boardId)) {
        if (boardCmd)
            LOG_WARNING(QStringLiteral("answer sheet board refused, id out of range:boardId=%1").arg(boardCmd->boardId));
        KX::AnswerSheetView::setLastBoardId(-1);
        return;
    }
    KX::AnswerSheetView::setLastBoardId(boardCmd->boardId);
    const auto *actionCmd = as<AnswerSheetActionCmd>(action, SyncCmdType::AnswerSheetActionCmd);
    if (!actionCmd)
        return;
    // The users go through the single-command path, so its page check holds here too. They come
    // before the opening because the sheet's role is picked from the list.
    for (const CmdPtr &cmd : users)
        HandleAnswerSheetCmd(cmd);
    openAnswerSheet(m_answerSheetUsers, boardCmd->boardId);
    // This cannot be null: openAnswerSheet has just made the sheet or found one.
    KX::AnswerSheetView *sheet = GetAnswerSheet();
    sheet->setAction(actionCmd->page, actionCmd->action);
    // Board data kept from before the sheet was there is replayed in its stored order, but only if
    // it belongs to this board. The kept id has 16 bits, hence the cast on the other side.
    if (m_answerSheetBoardId == quint16(boardCmd->boardId)) {
        for (const CmdPtr &cmd : m_answerSheetBoardData)
            sheet->applyBoardData(3, 0, cmd);
    }
    // Emptied whether or not the ids matched, so the same data is not applied twice. The early
    // returns above leave it in place.
    m_answerSheetBoardData.clear();
}

// True means the sheet has taken the command. That needs an open sheet and a state command of kind
// 1 whose id is the sheet's own board; anything else is left to the caller.
bool CanvasView::RouteToAnswerSheet(const CmdPtr &cmd)
{
    KX::AnswerSheetView *sheet = GetAnswerSheet();
    const auto *state = as<CWStateSyncCmd>(cmd, SyncCmdType::CWStateSyncCmd);
    if (!sheet || !state || state->cw_cmd_type != 1 || state->cw_id != sheet->boardId())
        return false;
    // A courseware that holds the same id comes first. The range is tested before the cast because
    // 65541 would otherwise shrink to 5 and find courseware 5.
    if (state->cw_id >= 0 && state->cw_id <= 0xFFFF && GetCourseware(quint16(state->cw_id)))
        return false;
    sheet->applyBoardData(3, 0, cmd);
    return true;
}

// The signal reports other requests as well, so the uuid picks out the one sent for the sheet. A
// null uuid is turned away first: m_sheetInfoRequestId is null while nothing is pending, and the
// two would compare equal.
void CanvasView::onSheetRequestFinished(WYXHttp::FinishData data)
{
    if (data.uuid.isNull() || data.uuid != m_sheetInfoRequestId)
        return;
    // Forgotten before any other exit, so a failed or refused answer leaves no request pending and
    // a repeated one is ignored.
    m_sheetInfoRequestId = QUuid();
    if (!data.success)
        return;
    const auto info = data.data.value<WYXHttp::RspSheetInfo>();
    const AnswerSheetUserList users = KX::AnswerSheetView::usersFromStudentList(info.user_list);
    if (users.isEmpty()) {
        ShowNotice(text("IDS_ANSWER_SHEET_LOWER_BOUND"));
        return;
    }
    // The limit itself is still allowed: with max_online_count at 50, 50 students pass and 51
    // bring the notice, which names the limit.
    if (PUserManager::getInstance()->getStudentInfos().size() > info.max_online_count) {
        ShowNotice(text("IDS_ANSWER_SHEET_UPPER_BOUND").arg(info.max_online_count));
        return;
    }
    CoursewareBaseWidget *current = GetCurrentCourseware();
    if (current && sheetRefusesCourseware(current->GetType())) {
        ShowNotice(text("IDS_CURRENT_CW_CANNOT_USE_ANSWER_SHEET"));
        return;
    }
    openAnswerSheet(users, -1);
}

void CanvasView::onAnswerSheetAuthorizationError() { ShowNotice(text("IDS_ANSWER_SHEET_AUTHORIZATION_ERROR")); }

// Derives the pen flag and the toolbar from the sheet's present state rather than from what
// changed, so it may be called at any time. It runs when the sheet is made, after each action and
// once the sheet is gone. For a watcher the toolbar is left as it is.
void CanvasView::updateForAnswerSheet()
{
    KX::AnswerSheetView *sheet = GetAnswerSheet();
    if (sheet) {
        SetAnswerSheetOpen(sheet->isActive());
        if (sheet->role() == KX::AnswerSheetView::StudentRole) {
            if (m_toolbar) {
                m_toolbar->setVisible(sheet->isAnswering());
                if (sheet->isAnswering()) {
                    m_toolbar->setOperationMode(MainToolbarView::AnswerSheetOperationMode);
                    if (BoardView *board = sheet->boardView()) {
                        // This branch runs again on later actions. Without the unique connection
                        // each pass would add another one, and the slot would run several times
                        // for a single change.
                        connect(board, &BoardView::sigCanUndoChanged, this, &CanvasView::onSheetUndoChanged,
                                Qt::UniqueConnection);
                        connect(board, &BoardView::sigCanRedoChanged, this, &CanvasView::onSheetUndoChanged,
                                Qt::UniqueConnection);
                    }
                    // The signals tell of changes only, so the buttons are brought to the board's
                    // present state once by hand.
                    onSheetUndoChanged();
                } else {
                    m_toolbar->resetTools();
                }
            }
        } else if (sheet->role() == KX::AnswerSheetView::TeacherRole && m_toolbar) {
            // The teacher's tools are locked while the answering goes on; the same call unlocks
            // them at the next update after it ends.
            m_toolbar->setToolsLocked(sheet->isAnswering());
        }
    }
    UpdateTabbarVisible(true);
}

// Serves both signals and reads both states afresh, so it does not matter which one fired. Without
// a sheet, a board or a toolbar it does nothing.
void CanvasView::onSheetUndoChanged()
{
    KX::AnswerSheetView *sheet = GetAnswerSheet();
    BoardView *board = sheet ? sheet->boardView() : nullptr;
    if (!board || !m_toolbar)
        return;
    if (m_toolbar->undoButton())
        m_toolbar->undoButton()->setEnabled(board->canUndo());
    if (m_toolbar->redoButton())
        m_toolbar->redoButton()->setEnabled(board->canRedo());
}

} // namespace KX
