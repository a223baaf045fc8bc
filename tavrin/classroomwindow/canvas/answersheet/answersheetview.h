/*
 * Holds the state of one answer sheet: its users, the current page and phase, and the widgets that
 * show them. The id and page limits are public and static, so values can be tested without a sheet
 * at hand. Room data enters through the setters and applyBoardData, the teacher's input through
 * the slots.
 */
#pragma once

#include "answersheetmainview.h"
#include "answersheetuser.h"
#include "wyxhttptool.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace KX {

struct BaseCmd;
class AnswerSheetBoardView;
class AnswerSheetMaskView;
class AnswerSheetNameView;
class BoardView;
class PenEvent;

// The answer sheet over the canvas: one board page per student. The teacher's client writes
// the sheet into the room; every client rebuilds it from the room's keys.
class AnswerSheetView : public QWidget
{
    Q_OBJECT
public:
    enum Role { TeacherRole = 1, StudentRole = 2, WatcherRole = 3 };
    // Written to the room as plain numbers, so all clients must agree on these values.
    enum Action { Idle = 0, Answering = 1, Checking = 2 };
    // Sheet ids run from this value to kMaxBoardId, both included.
    static constexpr int kFirstBoardId = 1000;
    static constexpr int kMaxBoardId = 0xFFFF;
    // Pages stay below the board key's offset.
    static constexpr int kMaxPage = 999;
    static constexpr int kToolType = 6;

    explicit AnswerSheetView(QWidget *parent = nullptr);
    ~AnswerSheetView() override;

    void setRole(int role);
    int role() const { return m_role; }
    void setUsers(const AnswerSheetUserList &users);
    const AnswerSheetUserList &users() const { return m_users; }
    void createBoardView(int boardId);
    void setAction(int page, int action);
    int action() const { return m_action; }
    int currentPage() const { return m_currentPage; }
    int ownPage() const { return m_ownPage; }

    // The next start counts on from this id: after 1004 it takes 1005.
    static void setLastBoardId(int id) { s_lastBoardId = id; }
    static int lastBoardId() { return s_lastBoardId; }
    // A board id an answer sheet may take, and a page a student may get.
    static bool isSheetBoardId(int id) { return id >= kFirstBoardId && id <= kMaxBoardId; }
    static bool isSheetPage(int page) { return page >= 0 && page <= kMaxPage; }

    // -1 while there is no board.
    int boardId() const;
    AnswerSheetBoardView *boardView() const { return m_boardView; }
    AnswerSheetMainView *mainView() const { return m_mainView.data(); }
    AnswerSheetNameView *nameView() const { return m_nameView; }
    AnswerSheetMaskView *maskView() const { return m_maskView; }
    bool isActive() const { return m_action != Idle; }
    bool isAnswering() const { return m_action == Answering; }
    bool isChecking() const { return m_action == Checking; }

    void applyBoardData(int op, int key, const std::shared_ptr<BaseCmd> &cmd);
    void handlePenEvent(const PenEvent &event);
    // Returns -1 without a board, otherwise what the board returns.
    int insertPicture(const QString &pathOrUrl);
    void onPictureUploaded(int id, const QString &url);

    static AnswerSheetUserList usersFromStudentList(const QList<WYXHttp::SheetUserInfo> &list);
    static AnswerSheetUserList collectRoomStudents();

signals:
    // Tells of a new action only; a mere page change does not send it.
    void actionChanged();

public slots:
    void onUserChanged(int page);
    void onCloseButtonClicked();
    void onStartButtonClicked();
    void onCheckButtonClicked();
    void onFinishButtonClicked();
    void updateNameLabel(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void revokeDrawingRights();
    void publishSheet();
    void publishAction(int page, int action);
    void placeMainView();

    static int s_lastBoardId;

    quint32 m_localUid = 0;
    // -1 until setUsers finds the local student in the list.
    int m_ownPage = -1;
    // The page last given to setAction, which may differ from the one an answering student sees.
    int m_currentPage = -1;
    int m_action = Idle;
    int m_role = WatcherRole;
    AnswerSheetUserList m_users;
    // Made in the constructor and owned through the Qt parent.
    AnswerSheetMaskView *m_maskView;
    // Guarded, because the window is the panel's parent and may delete it first.
    QPointer<AnswerSheetMainView> m_mainView;
    AnswerSheetNameView *m_nameView;
    // Null until createBoardView succeeds.
    AnswerSheetBoardView *m_boardView = nullptr;
};

} // namespace KX
