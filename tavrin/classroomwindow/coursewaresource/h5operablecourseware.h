#pragma once

#include "h5cwview.h"
#include "ph5cmd.h"

#include <QJsonObject>
#include <QJsonValue>

namespace KX {

// The page's own layout, in its pixel units.
struct H5LayoutSize
{
    qint32 contentWidth = 0;
    qint32 contentHeight = 0;
    qint32 examWidth = 0;
    qint32 examHeight = 0;
    qint32 scrollTop = 0;

    bool isValid() const { return contentWidth > 0 && contentHeight > 0 && examWidth > 0 && examHeight > 0; }
};

// An extension web courseware: an exercise, exam or game page of an outside service. The page
// knows who looks at it, drives the board over its answer area through a small command channel
// and keeps its own state in the room; wheel turns over the board go to the page.
class H5OperableCourseware : public H5CWView
{
    Q_OBJECT
public:
    static const QString kCommandKey;
    static const QString kClose;
    static const QString kJump;
    static const QString kEndJump;
    static const QString kLayoutSize;
    static const QString kCommandPrefix;

    H5OperableCourseware(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr);

    void OnBringToForeground() override;
    void OnBringToBackground() override;
    bool IsBoardToolsDisabled() const override;
    bool IsToolbarLocked() const override { return m_toolbarLocked; }
    void ResizeBoardView(const QSize &size, bool refit) override;
    void loadCourseware() override;

    void processJumpToBoard(int current, int total);
    void updateLayoutSize(const QJsonObject &object);
    void updatBoardView();
    void syncBoardScroll();

    bool isBoardShown() const { return m_boardShown; }
    H5LayoutSize layoutSize() const { return m_layoutSize; }
    // Delay between a finished load and the board's reset; tests shorten it.
    static int loadSettleMs;

public slots:
    void onCommandReceivedString(WYX_DEFINES::H5Cmd cmd, QString msg);
    void onCommandReceived(QJsonValue value);
    void setBoardViewHidden();
    void slotLoadFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPassthroughMsg(const QString &msg);
    void forwardWheel(QWheelEvent *event);

    bool m_boardShown = false;
    // The page's last word on the tool bar: locked after "endjump", free after a "jump".
    bool m_toolbarLocked = false;
    H5LayoutSize m_layoutSize;
};

} // namespace KX
