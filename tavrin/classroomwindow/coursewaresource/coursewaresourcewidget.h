#pragma once

#include "finishdata.h"
#include "http_wyx/wyxhttptool.h"
#include "ph5cmd.h"
#include "pucontentdialog.h"

#include <QModelIndex>
#include <QUrl>
#include <QUuid>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace KX {

class CoursewareSourceTabBar;
class FileItem;
class FileSystemTableView;
class FileSystemWidget;

// The dialog in which a participant picks what to open on the canvas: a cloud-disk file, or an
// extension courseware from one of the organisation's source pages (teacher only).
class CoursewareSourceWidget : public PUContentDialog
{
    Q_OBJECT
public:
    // What a source page's message picks; nothing is picked when the message is to be ignored.
    struct PageChoice
    {
        bool picked = false;
        QString url;
        QString courseName;
        int gameType = 0;
    };

    explicit CoursewareSourceWidget(QWidget *parent = nullptr);

    static PageChoice readPageMessage(WYX_DEFINES::H5Cmd cmd, const QString &text);

    void showOnlyOneWebCoursewareTip();
    // Made on the first use, then kept.
    // Null when the web module cannot be loaded.
    QWidget *sourceWebView();
    bool onFileSelected(const FileItem *item);
    void openWebCourseware(const QString &url, const QString &courseName, int gameType);

    FileSystemWidget *fileSystemWidget() const { return m_fileSystem; }
    CoursewareSourceTabBar *tabBar() const { return m_tabBar; }
    QPushButton *leftTab() const { return m_leftTab; }
    QPushButton *rightTab() const { return m_rightTab; }
    QLabel *noResourcesLabel() const { return m_noResources; }
    int currentPage() const;
    QUrl currentSource() const { return m_currentSource; }
    bool hasSourceWebView() const { return m_sourceWebView != nullptr; }

public slots:
    void onIndexChanged(int id, bool checked);
    void onSourceUrlRecived(WYX_DEFINES::H5Cmd cmd, QString json);
    void slotFileSelected(QModelIndex index, FileSystemTableView *curview);
    void slotViewMouseMove(QPoint p);
    void onTabClicked(QString url);
    void onConfigUpdated(QList<WYXHttp::ExternalSource> sources);
    void onRequestFinished(WYXHttp::FinishData data);

signals:
    void webCoursewareSelected(QString url, QString courseName, int gameType);
    void fileSelected(const FileItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applySources(const QList<WYXHttp::ExternalSource> &sources);
    void toast(const char *id);

    FileSystemWidget *m_fileSystem = nullptr;
    QWidget *m_sourceWebView = nullptr;
    QStackedLayout *m_pageStack = nullptr;
    QPushButton *m_leftTab = nullptr;
    QPushButton *m_rightTab = nullptr;
    CoursewareSourceTabBar *m_tabBar = nullptr;
    QLabel *m_noResources = nullptr;
    QButtonGroup *m_pageButtons = nullptr;
    QStackedLayout *m_sourceStack = nullptr;
    QUuid m_fileInfoRequest;
    QUrl m_currentSource;
    QUuid m_sourceListRequest;
    bool m_sourceListPending = false;
};

} // namespace KX
