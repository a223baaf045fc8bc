#pragma once

#include "coursewarebasewidget.h"

namespace KX {

class PlainBoardView;

// A whiteboard as a courseware: the canvas's main board and every opened board file. The
// teacher's vertical scroll position is kept in step on every member's board; the cloud disk's
// preview shows the same board without any room traffic.
class BoardCWView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    BoardCWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr, bool preview = false);

    void SetOperable(bool operable) override;
    void SetPenOperable(bool pen_operable) override;
    void HandleInitStateCmd(CmdPtr cmd) override;
    void HandleStateCmd(CmdPtr cmd) override;
    void Sync() override;

    PlainBoardView *GetPlainBoardView() const { return plain_board_; }
    bool IsPreview() const { return preview_; }

private slots:
    void onMainBoardPositionChanged(int position);

private:
    void applyState(const CmdPtr &cmd);

    bool applying_ = false;
    bool preview_ = false;
    PlainBoardView *plain_board_ = nullptr;
};

} // namespace KX
