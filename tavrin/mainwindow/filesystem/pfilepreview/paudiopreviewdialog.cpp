/*
 * Plays an audio file in a small window, fetching it into a media cache first. setFileInfo turns
 * the url into a cache path and either starts playback at once or shows the loading page while the
 * download manager fills a temporary file. When that download succeeds, the temporary file is
 * renamed to m_localPath and startPlayback switches to the player page. From then on the player's
 * signals drive the toolbar and duration text, and the toolbar's signals drive the player. m_url
 * and m_localPath describe the current file, and closing clears both.
 */
#include "paudiopreviewdialog.h"

#include "averror.h"
#include "imagebudget.h"
#include "klocale.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "puengine.h"
#include "puloadingwidget.h"
#include "pumediatoolbar.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace KX {
// A factor of 0 returns the size unchanged, which avoids a division by zero. Halves round away
// from zero, so a side of 5 with factor 2 gives 3, and 100 gives 50.
QSize scaleSize(QSize size, double factor)
{
    if (factor == 0)
        return size;
    return QSize(int(std::lround(size.width() / factor)), int(std::lround(size.height() / factor)));
}
} // namespace KX

// Walks the tag frame by frame until the first APIC frame and decodes the picture in its body.
// Each failure on the way gives a null image, which showCover turns into the placeholder, so
// callers can pass files that are not MP3s.
QImage parseMP3ID3v23(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray head = file.read(10);
    LOG_INFO(QStringLiteral("TEST_MP3 head_lengh=%1").arg(head.size()));
    // The indexed reads of the header below need all ten bytes, so a shorter file ends here.
    if (head.size() < 10)
        return QImage();
    const QString magic = QString::fromLatin1(head.left(3)).toUpper();
    const int version = uchar(head.at(3));
    LOG_INFO(QStringLiteral("TEST_MP3 head=%1 version=%2").arg(magic).arg(version));
    if (magic != QLatin1String("ID3") || (version != 3 && version != 4)) {
        LOG_INFO(QStringLiteral("TEST_MP3 break on this line"));
        return QImage();
    }
    // The tag size holds seven bits per byte, high byte first. Size bytes 0, 0, 2, 1 give 2 * 128
    // + 1 = 257, so tagEnd becomes 267.
    auto b = [&head](int i) { return quint32(uchar(head.at(i)) & 0x7F); };
    // The tag size does not count its own 10-byte header; frame positions are absolute.
    const qint64 tagEnd = qint64(b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9)) + 10;
    // A frame header takes ten bytes, so the walk stops when fewer remain in the tag. Each round
    // reads at least that header, so the loop ends even over frames of size 0.
    while (file.pos() + 10 <= tagEnd) {
        const QByteArray frame = file.read(10);
        if (frame.size() < 10)
            return QImage();
        QString id;
        for (int i = 0; i < 4; ++i)
            id += QChar(uchar(frame.at(i)));
        id = id.toUpper();
        quint32 size = 0;
        if (version == 4) {
            // Version 4 writes frame sizes as syncsafe integers, like the tag size.
            for (int i = 4; i < 8; ++i)
                size = size << 7 | (uchar(frame.at(i)) & 0x7F);
        } else {
            // Version 3 uses all eight bits of each size byte. The bytes 0, 0, 1, 0 mean 256 here
            // but 128 in the version 4 branch.
            for (int i = 4; i < 8; ++i)
                size = size << 8 | uchar(frame.at(i));
        }
        LOG_INFO(QStringLiteral("TEST_MP3 type=%1 size=%2").arg(id).arg(size));
        // A frame reaching past the tag ends the walk: nothing is read from a size beyond it.
        if (qint64(size) > tagEnd - file.pos()) {
            LOG_INFO(QStringLiteral("TEST_MP3 break on this line"));
            return QImage();
        }
        const QByteArray body = file.read(size);
        // The tag may promise more than a cut-off file holds, so a short body ends the walk.
        if (body.size() < int(size))
            return QImage();
        // Reading the body has already moved the file to the next frame header, so other frames
        // need no seek.
        if (id != QLatin1String("APIC"))
            continue;
        const int n = body.size();
        int start = -1;
        // Looks for the picture data behind the text fields: a zero byte followed by a byte of at
        // least 0x80, as JPEG (0xFF) and PNG (0x89) data begin. Index 0 holds the text encoding
        // and is skipped. With 0, "image/jpeg", 0, 3, 0, 0xFF, the zero at 11 is followed by 3 and
        // is passed over, while the zero at 13 gives start = 14.
        for (int i = 1; i < n - 2; ++i) {
            if (body.at(i) == 0 && uchar(body.at(i + 1)) >= 0x80) {
                start = i + 1;
                break;
            }
        }
        // Without a match at most the last two bytes are handed on, too few for a picture, so the
        // result is a null image. The lower bound of 1 keeps the offset valid for tiny or empty
        // bodies.
        if (start < 0)
            start = std::max(1, n - 2);
        LOG_INFO(QStringLiteral("TEST_MP3 start=%1").arg(start));
        const QImage image = KX::imageFromDataWithinBudget(body.mid(start));
        LOG_INFO(QStringLiteral("TEST_MP3 image=%1").arg(image.isNull() ? 0 : 1));
        return image;
    }
    return QImage();
}

namespace {
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

// Builds page 0 with the spinner and page 1 with the player, and later code switches between them
// by these indexes. The cover label must have its fixed size before showCover runs, because the
// pixmap is sized from it.
PAudioPreviewDialog::PAudioPreviewDialog(QWidget *parent, Qt::WindowFlags flags) : PUContentDialog(parent, flags)
{
    PUUtils::setFixedSize(this, QSize(420 + 2 * shadowWidth(), 218 + 2 * shadowWidth()));
    setSeparatorVisible(false);
    m_pages = new QStackedLayout(contentWidget());
    m_pages->setContentsMargins(0, 0, 0, 0);

    auto *loadingPage = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loadingPage);
    m_loading = new PULoadingWidget(loadingPage);
    m_loading->setFixedSize(60, 60);
    loadingColumn->addStretch();
    loadingColumn->addWidget(m_loading, 0, Qt::AlignHCenter);
    loadingColumn->addStretch();

    auto *playerPage = new QWidget;
    auto *playerColumn = new QVBoxLayout(playerPage);
    playerColumn->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cover = new QLabel(playerPage);
    m_cover->setFixedSize(100, 100);
    row->addWidget(m_cover);
    row->addSpacing(20);
    auto *texts = new QVBoxLayout;
    m_title = new QLabel(playerPage);
    m_title->setFont(PUUtils::makeFont(16, true));
    m_title->setStyleSheet(QStringLiteral("color:#333333"));
    m_info = new QLabel(playerPage);
    m_info->setFont(PUUtils::makeFont(12, false));
    m_info->setStyleSheet(QStringLiteral("color:#666666"));
    texts->addWidget(m_title);
    texts->addSpacing(5);
    texts->addWidget(m_info);
    texts->addStretch();
    row->addLayout(texts);
    row->addStretch();
    playerColumn->addLayout(row);
    playerColumn->addSpacing(20);
    m_toolbar = new PUMediaToolbar(playerPage);
    playerColumn->addWidget(m_toolbar);

    m_pages->addWidget(loadingPage);
    m_pages->addWidget(playerPage);
    m_info->setText(durationText(0));
    showCover(QImage());
    m_pages->setCurrentIndex(0);

    m_player = new QtAV::AVPlayer(this);
    // A blocked player operation is given up after 2000 ms instead of being waited for
    // indefinitely.
    m_player->setInterruptTimeout(2000);
    m_player->setInterruptOnTimeout(true);
    m_player->setMediaEndAction(QtAV::MediaEndAction_KeepDisplay);
    connect(m_player, &QtAV::AVPlayer::loaded, this, &PAudioPreviewDialog::onLoaded);
    connect(m_player, &QtAV::AVPlayer::error, this, &PAudioPreviewDialog::onException);
    connect(m_player, &QtAV::AVPlayer::positionChanged, this, &PAudioPreviewDialog::onPositionChanged);
    connect(m_player, &QtAV::AVPlayer::stateChanged, this, &PAudioPreviewDialog::onPlayingStateChanged);
    connect(m_player, &QtAV::AVPlayer::stopped, this, &PAudioPreviewDialog::onStoped);
    // The manager is shared and its signal is not tied to this window's file, so the slot has to
    // compare download ids.
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &PAudioPreviewDialog::onDownloadStatusChanged);
    connect(m_toolbar, &PUMediaToolbar::sigStateBtnClicked, this, &PAudioPreviewDialog::onStateBtnClicked);
    connect(m_toolbar, &PUMediaToolbar::sigSeekPotion, this, &PAudioPreviewDialog::onSliderPositionChanged);
}

int PAudioPreviewDialog::currentPage() const { return m_pages->currentIndex(); }

// Without a slash lastIndexOf gives -1 and the whole path is taken as the name. For
// "music/track.mp3" the slash is at 5, the name is "track.mp3", and cutting at its last dot leaves
// "track".
QString PAudioPreviewDialog::displayName(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString PAudioPreviewDialog::durationText(int seconds)
{
    return QStringLiteral("%1: %2").arg(ids("IDS_TIME"), PUUtils::formatSeconds(seconds));
}

// Titles are refreshed on every call, but the player and the cache are touched only when the url
// differs from the current one. Opening the same file again therefore leaves its playback
// undisturbed.
void PAudioPreviewDialog::setFileInfo(const QString &url, const QString &path)
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringLiteral("url=%1 path=%2").arg(url, path));
    const QString name = displayName(path);
    const QString adjusted = QFontMetrics(m_title->font()).elidedText(name, Qt::ElideMiddle, 185);
    m_title->setText(adjusted);
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    const QString windowName = QFontMetrics(titleFont).elidedText(name, Qt::ElideMiddle, int(width() * 0.75));
    setTitle(windowName);
    setWindowTitle(windowName);
    LOG_INFO(QStringLiteral("fileName=%1 adjuestName=%2 m_url=%3 url=%4").arg(name, adjusted, m_url, url));
    if (url == m_url)
        return;
    m_url = url;
    // The cache name depends on the url alone, so the same url finds its earlier download whatever
    // path it is shown under.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(url.toLocal8Bit(), QCryptographicHash::Md5).toHex());
    m_localPath = PPathManager::getInstance()->joinCacheSubPath(QStringLiteral("media"), QStringLiteral("%1.%2").arg(key, QStringLiteral("media")));
    // The old file is stopped and its duration and slider cleared before the new one is looked up,
    // so nothing of it stays on show during a download.
    m_player->stop();
    m_info->setText(durationText(0));
    m_toolbar->reset();
    if (QFileInfo::exists(m_localPath)) {
        startPlayback();
        return;
    }
    showCover(QImage());
    m_pages->setCurrentIndex(0);
    // The download goes to a ".tmp" name and gets its real name only when complete. The existence
    // check above therefore does not mistake a partly written download for a playable file.
    const QString temporary = m_localPath + QStringLiteral(".tmp");
    // A left-over of an earlier run would be taken for this download's finished file.
    QFile::remove(temporary);
    m_downloadId = PDownloadManager::getInstance()->downloadFile(url, temporary, false);
}

// Acts only on the successful end of the download started last; progress reports and other
// downloads are ignored. Playback waits for the rename because startPlayback opens m_localPath.
void PAudioPreviewDialog::onDownloadStatusChanged(WYXHttp::DownloadStatusData data)
{
    if (data.id != m_downloadId || !data.finished || !data.success)
        return;
    const bool ok = QFile::rename(data.id.file_save_path, m_localPath);
    LOG_INFO(QStringLiteral("rename file m_localPath=%1 file_path=%2 ret=%3").arg(m_localPath, data.id.file_save_path).arg(ok));
    if (ok)
        startPlayback();
}

// Common end of the cached and the downloaded route; the file must already be at m_localPath. A
// file without a readable cover gets the placeholder.
void PAudioPreviewDialog::startPlayback()
{
    m_pages->setCurrentIndex(1);
    m_player->setFile(m_localPath);
    showCover(parseMP3ID3v23(m_localPath));
    m_player->play();
}

// Paints in device pixels and sets the pixel ratio last, so the label shows a sharp 100 by 100
// cover. At ratio 2 the pixmap is 200 by 200 with a corner radius of 12.
void PAudioPreviewDialog::showCover(const QImage &image)
{
    const qreal r = qApp->devicePixelRatio();
    const QSize size(int(std::lround(m_cover->width() * r)), int(std::lround(m_cover->height() * r)));
    const int radius = int(6 * r);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    m_hasCover = !image.isNull();
    if (m_hasCover) {
        // The picture is used as a brush so that the rounded rectangle cuts its corners. Its
        // aspect ratio is not kept, so a cover that is not square is stretched.
        painter.setBrush(QBrush(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
    } else {
        painter.setBrush(QColor(QStringLiteral("#F0F0F0")));
        painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
        const QSize iconSize = KX::scaleSize(size, 2);
        const QImage note = PUEngine::getSvgImage(QStringLiteral(":/image_svg_invariable/icon_mp3_musical_note.svg"), iconSize, 1);
        // Half of the remaining space centres the icon: for 200 pixels the icon is 100 wide and
        // starts at 50.
        const QSize offset = KX::scaleSize(size - iconSize, 2);
        painter.drawImage(QPoint(offset.width(), offset.height()), note);
    }
    painter.end();
    pixmap.setDevicePixelRatio(r);
    m_cover->setPixmap(pixmap);
}

// The duration is known only once the file is loaded. The player counts milliseconds and the
// toolbar seconds, so 185400 becomes 185.
void PAudioPreviewDialog::onLoaded()
{
    WYX_AUTO_TIMER();
    const int seconds = int(m_player->duration() / 1000);
    m_toolbar->setDuration(seconds);
    m_info->setText(durationText(seconds));
}

void PAudioPreviewDialog::onException(QtAV::AVError e)
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringLiteral("e.string()=%1").arg(e.string()));
}

void PAudioPreviewDialog::onPositionChanged(qlonglong position) { m_toolbar->setPosition(int(position / 1000)); }

void PAudioPreviewDialog::onPlayingStateChanged(QtAV::AVPlayer::State state)
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringLiteral("state=%1").arg(int(state)));
    m_toolbar->setPlayState(int(state));
    // A stop puts the slider back to the start, whatever position was reported last.
    if (state == QtAV::AVPlayer::StoppedState)
        m_toolbar->setPosition(0);
}

void PAudioPreviewDialog::onStoped() { WYX_AUTO_TIMER(); }

// An unloaded player has to be given the path again. Otherwise the button toggles: pause()
// receives true while the file runs and false while it is paused.
void PAudioPreviewDialog::onStateBtnClicked()
{
    LOG_INFO(QStringLiteral("m_player->isPlaying()=%1 m_player->isPaused()=%2 m_player->isLoaded()=%3")
                 .arg(m_player->isPlaying()).arg(m_player->isPaused()).arg(m_player->isLoaded()));
    if (!m_player->isLoaded()) {
        m_player->play(m_localPath);
        return;
    }
    if (m_player->isPlaying())
        m_player->pause(!m_player->isPaused());
}

// The slider gives seconds and seek() takes milliseconds; widening to 64 bits before the
// multiplication keeps large values from overflowing. A paused player is resumed before the seek,
// so moving the slider also continues playback.
void PAudioPreviewDialog::onSliderPositionChanged(int pos)
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringLiteral("pos=%1").arg(pos));
    switch (m_player->state()) {
    case QtAV::AVPlayer::PlayingState:
        m_player->seek(qint64(pos) * 1000);
        break;
    case QtAV::AVPlayer::PausedState:
        m_player->pause(false);
        m_player->seek(qint64(pos) * 1000);
        break;
    case QtAV::AVPlayer::StoppedState:
        m_player->play();
        break;
    }
}

// Clearing m_url matters for the next opening: otherwise setFileInfo would take the same url for
// the current file and return before starting it.
bool PAudioPreviewDialog::rejectOnClose()
{
    m_player->stop();
    m_player->setFile(QString());
    m_toolbar->reset();
    m_url.clear();
    m_localPath.clear();
    m_pages->setCurrentIndex(0);
    return PUContentDialog::rejectOnClose();
}
