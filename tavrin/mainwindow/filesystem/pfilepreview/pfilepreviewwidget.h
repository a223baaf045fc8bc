#pragma once

#include "coursewarecommon.h"
#include "fileitem.h"
#include "wyxhttpcommon.h"

#include <QPointer>
#include <QWidget>

class PImagePreview;
class QTimer;
class QVBoxLayout;

namespace KX {
class CoursewareBaseWidget;
class LoadFailPanel;
class PlainBoardView;
} // namespace KX

namespace WYXHttp {
struct DownloadStatusData;
}

// Shows one cloud-disk file with the classroom's courseware views, or a picture with the
// picture viewer; board files and pictures are fetched into the per-user cache once.
class PFilePreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PFilePreviewWidget(QWidget *parent = nullptr);
    ~PFilePreviewWidget() override;

    void setFileItem(const KX::FileItem *item);
    KX::CoursewareBaseWidget *CreateCWWidget(const KX::CoursewareInfo &info);
    void SetCurrDisplayWidget(KX::CoursewareBaseWidget *widget);
    void OnOpenFileSysFile(const KX::FileItem *item);
    void doLoadDataFromFile(const QString &filePath);
    void closeCurrentView();

    KX::CoursewareBaseWidget *currentView() const { return m_current; }
    PImagePreview *imagePreview() const { return m_imagePreview; }
    KX::PlainBoardView *boardView() const;
    int boardContentHeight() const { return m_boardContentHeight; }
    int sceneHeight() const { return m_sceneHeight; }
    // Shown over the view when the file can never come: marked converted without a usable
    // address, or fetched but not openable. Its button tries the file again.
    KX::LoadFailPanel *failPanel() const { return m_failPanel; }

    // How often a document or deck that is not open yet is looked at, and how many looks it
    // gets while nothing shows how it is getting on.
    static constexpr int kWatchIntervalMs = 3000;
    static constexpr int kWatchLooks = 10;

    // The cache key of a board file or picture: lower-case hex MD5 of "V1" + url + size text.
    static QString cacheKey(const QString &url, const QString &sizeText);
    // The name a picture is cached under: the key and the url's suffix, unless that suffix
    // would carry a separator into the path.
    static QString pictureFileName(const QString &key, const QString &url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onDownloadFileSucceed(QString file_path);

private:
    void onDownloadStatus(const WYXHttp::DownloadStatusData &data);
    void showPicture(const QString &path);
    void watchCurrentView();
    void lookAtCurrentView();
    void showFailPanel();

    QWidget *m_viewArea = nullptr;
    KX::FileItem m_item;
    PImagePreview *m_imagePreview = nullptr;
    KX::CoursewareBaseWidget *m_current = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QString m_boardFilePath;
    QString m_picturePath;
    WYXHttp::PDownloadId m_downloadId;
    QPointer<KX::PlainBoardView> m_boardView;
    int m_boardContentHeight = 0;
    int m_sceneHeight = 0;
    KX::LoadFailPanel *m_failPanel = nullptr;
    QTimer *m_watch = nullptr;
    bool m_viewReady = false;
    int m_looks = 0;
};
