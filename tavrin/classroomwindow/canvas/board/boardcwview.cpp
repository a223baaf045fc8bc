/*
 * Ties the scroll position of a PlainBoardView to the room's shared state. A local scroll by an
 * operable user reaches Sync, which stores the position under the courseware's key; a received
 * state goes through the base class and then applyState, which scrolls the board. The applying_
 * flag keeps these two directions from feeding each other, and a preview takes part in neither.
 */
#include "boardcwview.h"

#include "plainboardview.h"
#include "roomkeys.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

namespace KX {

BoardCWView::BoardCWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent, bool preview)
    : CoursewareBaseWidget(mode, info, parent), preview_(preview)
{
    plain_board_ = new PlainBoardView(this);
    // A preview board is nobody's in the room: it is not registered under the courseware's id.
    if (!preview_)
        plain_board_->setBoardId(qint16(cw_info_.id));
    SetBoardView(plain_board_);
    SetContentWidget(plain_board_);
    plain_board_->setOperable(cw_info_.operable);
    plain_board_->setPenOperable(cw_info_.pen_operable);
    if (preview_)
        plain_board_->setPageToolbarVisible(false);
    connect(plain_board_, &PlainBoardView::boardPositionChanged, this, &BoardCWView::onMainBoardPositionChanged);
    connect(plain_board_, &PlainBoardView::sigSyncSlideChanged, this, [this](int syncType, int) {
        // Set before Sync, which reads the mode from the record.
        SetSyncType(syncType);
        if (!applying_ && cw_info_.operable)
            Sync();
    });
}

void BoardCWView::SetOperable(bool operable) { CoursewareBaseWidget::SetOperable(operable); }

void BoardCWView::SetPenOperable(bool pen_operable) { CoursewareBaseWidget::SetPenOperable(pen_operable); }

void BoardCWView::Sync()
{
    if (preview_)
        return;
    MainViewSyncCommand cmd;
    cmd.ver = 1;
    cmd.to_uid = 0;
    cmd.cw_id = cw_info_.id;
    cmd.cw_zorder = cw_info_.zorder;
    cmd.cw_sync_type = GetBoardView() ? cw_info_.sync_type : 0;
    // Sent in logical units so that canvases of other sizes show the same place: at a local height
    // of 540, a scroll of 270 is sent as 5400.
    cmd.pos = plain_board_ ? ToLogicalY(plain_board_->scrollPosition()) : 0;
    ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareStateKey(cw_info_.id), &cmd);
}

void BoardCWView::onMainBoardPositionChanged(int position)
{
    Q_UNUSED(position)
    if (!applying_ && cw_info_.operable)
        Sync();
}

void BoardCWView::applyState(const CmdPtr &cmd)
{
    // scrollTo can raise boardPositionChanged, and without the flag an operable user would send
    // the received position straight back to the room.
    applying_ = true;
    // A null command or one of another type leaves this null, and the board stays where it is.
    const auto *main = cmd && cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<const MainViewSyncCommand *>(cmd.get()) : nullptr;
    // A member who may scroll freely keeps their own position.
    if (main && main->cw_cmd_type == 2 && plain_board_ && IsFollowingScroll())
        plain_board_->scrollTo(ToLocalY(main->pos));
    applying_ = false;
}

void BoardCWView::HandleStateCmd(CmdPtr cmd)
{
    if (preview_)
        return;
    CoursewareBaseWidget::HandleStateCmd(cmd);
    applyState(cmd);
}

void BoardCWView::HandleInitStateCmd(CmdPtr cmd)
{
    if (preview_)
        return;
    CoursewareBaseWidget::HandleInitStateCmd(cmd);
    applyState(cmd);
    if (plain_board_)
        plain_board_->setPageToolbarMode(IsFollowingScroll());
}

} // namespace KX
