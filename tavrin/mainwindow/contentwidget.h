#pragma once

#include "puclickedwidget.h"

#include <QFrame>
#include <QMap>

class PCourseListWidget;
class PMainWindowTitleBar;
class QStackedWidget;
class QTimer;

namespace KX {

class DeviceDetectView;
class FileSystemWidget;

// The right-hand side of the main window: the title bar over one page per navigation id
// (0 course list, 1 my-class page, 2 cloud disk, 3 device check; 4 has none).
class ContentWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kRefreshLockMs = 300;

    explicit ContentWidget(QWidget *parent = nullptr);

    void navTo(int type);
    int currentPage() const { return m_currentId; }
    QStackedWidget *stack() const { return m_stack; }
    PMainWindowTitleBar *titleBar() const { return m_titleBar; }
    PCourseListWidget *courseListPage() const { return m_courseList; }
    // The my-class page, or the text that says it cannot be shown when the web module is missing.
    QWidget *myClassPage() const { return m_myClass; }
    FileSystemWidget *fileSystemPage() const { return m_fileSystem; }
    DeviceDetectView *deviceDetectPage() const { return m_deviceDetect; }
    QTimer *refreshLockTimer() const { return m_refreshLock; }

signals:
    void deviceDetectedFlagChanged();

private slots:
    void slotClicked(PUClickedWidget::ID id);
    void slotFilterChanged(QString filter);

private:
    QStackedWidget *m_stack = nullptr;
    QMap<int, QWidget *> m_pages;
    int m_currentId = 0;
    PMainWindowTitleBar *m_titleBar = nullptr;
    PCourseListWidget *m_courseList = nullptr;
    QWidget *m_myClass = nullptr;
    FileSystemWidget *m_fileSystem = nullptr;
    DeviceDetectView *m_deviceDetect = nullptr;
    QTimer *m_refreshLock = nullptr;
};

} // namespace KX
