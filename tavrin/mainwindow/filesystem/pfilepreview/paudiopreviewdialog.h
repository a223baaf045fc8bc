#pragma once

#include "downloadstatusdata.h"
#include "pucontentdialog.h"
#include "wyxhttpcommon.h"

#include <QImage>
#include <QSize>

#include "avplayer.h"

class PULoadingWidget;
class PUMediaToolbar;
class QLabel;
class QStackedLayout;

namespace QtAV {
class AVError;
}
namespace KX {
// Each side divided by the factor, rounded to the nearest integer.
QSize scaleSize(QSize size, double factor);
} // namespace KX

// The cover picture of an MP3's ID3v2 tag (versions 3 and 4), or a null image.
QImage parseMP3ID3v23(const QString &filePath);

// A small window that fetches an audio file into the cache and plays it, with its name,
// duration, cover and a play button with a position slider.
class PAudioPreviewDialog : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PAudioPreviewDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setFileInfo(const QString &url, const QString &path);
    bool rejectOnClose() override;

    QString url() const { return m_url; }
    QString localPath() const { return m_localPath; }
    QtAV::AVPlayer *player() const { return m_player; }
    QLabel *coverLabel() const { return m_cover; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *infoLabel() const { return m_info; }
    PUMediaToolbar *mediaToolbar() const { return m_toolbar; }
    int currentPage() const;
    bool hasCover() const { return m_hasCover; }

    // "lesson.one.mp3" gives "lesson.one"; a name whose only "." comes first stays whole.
    static QString displayName(const QString &path);
    static QString durationText(int seconds);

private slots:
    void onDownloadStatusChanged(WYXHttp::DownloadStatusData data);
    void onLoaded();
    void onException(QtAV::AVError e);
    void onPositionChanged(qlonglong position);
    void onPlayingStateChanged(QtAV::AVPlayer::State state);
    void onStoped();
    void onStateBtnClicked();
    void onSliderPositionChanged(int pos);

private:
    void startPlayback();
    void showCover(const QImage &image);

    QString m_url;
    QString m_localPath;
    QLabel *m_cover = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_info = nullptr;
    PULoadingWidget *m_loading = nullptr;
    PUMediaToolbar *m_toolbar = nullptr;
    QtAV::AVPlayer *m_player = nullptr;
    QStackedLayout *m_pages = nullptr;
    WYXHttp::PDownloadId m_downloadId;
    bool m_hasCover = false;
};
