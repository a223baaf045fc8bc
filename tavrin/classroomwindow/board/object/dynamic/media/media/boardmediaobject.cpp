/*
 * Holds the play state of a board medium and passes it between the widget, the signals and the
 * rest of the board. Clicks in the widget count only for the local owner: they change the state,
 * update the widget and are announced through played(), paused(), seeked() and changed(). Values
 * given to the setters go into the fields first and from there to the widget. A position of -1
 * stands for the end and makes the next play click restart at 0. The audio and video classes add
 * their own widget and shadow, and the video class also keeps its thumbnail in the cache folder.
 */
#include "boardmediaobject.h"

#include "boardaudiomediawidget.h"
#include "boardboundingbox.h"
#include "boardglobaldata.h"
#include "boardstaticboundingbox.h"
#include "boardvideomediawidget.h"
#include "boardview.h"
#include "pclientmanager.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "wyxlog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsScene>
#include <QUrl>

namespace KX {

namespace {

void reportMediaEvent(WYXHttp::EventId id, const QString &url)
{
    WYXHttp::EventData event;
    event.event_id = id;
    event.param1 = url;
    PClientManager::getInstance()->reportEvent(event);
}

} // namespace

BoardMediaObject::BoardMediaObject(bool deferred, BoardLayer *layer, BoardMediaWidget *widget)
    : BoardStandardObject(deferred, layer), m_widget(widget)
{
    // A medium may come without a widget, which is why the methods below test m_widget before
    // using it.
    if (!widget)
        return;
    widget->setParentItem(this);
    connect(widget, &BoardMediaWidget::playButtonClicked, this, &BoardMediaObject::onPlayButtonClicked);
    connect(widget, &BoardMediaWidget::pauseButtonClicked, this, &BoardMediaObject::onPauseButtonClicked);
    connect(widget, &BoardMediaWidget::progressSliderDragged, this, &BoardMediaObject::onProgressSliderDragged);
}

// The guarded pointer is already null when itemChange() has deleted the widget, and deleting null
// does nothing.
BoardMediaObject::~BoardMediaObject()
{
    // The embedded widget goes while this item is still whole.
    delete m_widget.data();
}

bool BoardMediaObject::isWebUrl(const QString &url)
{
    // Strict mode rejects malformed text instead of repairing it. A file address fails on the
    // scheme, and an http address without a host fails on the last test.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !parsed.host().isEmpty();
}

void BoardMediaObject::applyShadow(qreal dx, qreal dy, qreal blur, const QColor &colour)
{
    // A blur of 0 means no shadow at all, not a hard-edged one.
    if (blur == 0)
        return;
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setColor(colour);
    effect->setOffset(dx, dy);
    // The blur grows with the application's pixel ratio, 16 becoming 32 at a ratio of 2, while the
    // offset stays as given.
    effect->setBlurRadius(blur * qApp->devicePixelRatio());
    setGraphicsEffect(effect);
}

QRectF BoardMediaObject::rect() const { return m_widget ? m_widget->boundingRect() : QRectF(); }

void BoardMediaObject::paint(QPainter *) {}

BoardBoundingBox *BoardMediaObject::createBoundingBox()
{
    // An existing box is handed back, so a repeated call does not make a second one.
    return boundingBox() ? boundingBox() : new BoardStaticBoundingBox(this);
}

bool BoardMediaObject::isMovable() const { return isOwnedByLocalUser(); }

// Takes a position from outside. The end mark changes only the field and the widget's finished
// look and emits nothing. For other positions the owner reports modified(), and a follower emits
// seeked() instead.
void BoardMediaObject::setPlayPosition(int seconds)
{
    if (seconds == -2)
        return;
    if (seconds == -1) {
        m_playPosition = -1;
        if (m_widget)
            m_widget->setFinished(true);
        return;
    }
    // Repeats stop here, so a follower does not seek to where it already is.
    if (seconds == m_playPosition)
        return;
    m_playPosition = seconds;
    if (isOwnedByLocalUser())
        emit modified();
    if (m_widget)
        m_widget->setPlayPosition(seconds);
    if (!isOwnedByLocalUser())
        emit seeked(); // the follower's engine seeks
}

void BoardMediaObject::setDuration(int seconds)
{
    // Negative lengths are dropped, so m_duration cannot fall below 0.
    if (seconds < 0 || seconds == m_duration)
        return;
    m_duration = seconds;
    if (m_widget)
        m_widget->setDuration(seconds);
}

void BoardMediaObject::setLoop(bool loop)
{
    if (loop == m_loop)
        return;
    m_loop = loop;
    if (m_widget)
        m_widget->setLoop(loop);
}

void BoardMediaObject::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    if (m_widget)
        m_widget->setName(name);
}

void BoardMediaObject::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    // The local owner may set any address. An empty one is taken from everybody and clears the
    // field, while a refused one leaves the former address in place.
    if (!isOwnedByLocalUser() && !url.isEmpty() && !isWebUrl(url)) {
        LOG_WARNING(QStringLiteral("[Board][Media] address ignored,id=%1,url=%2").arg(objectId()).arg(url));
        return;
    }
    m_url = url;
}

void BoardMediaObject::setPlaying(bool playing)
{
    // The signal goes out only on a real change, but the widget is told each time, so its look
    // matches even when the flag was already right.
    if (playing != m_playing) {
        m_playing = playing;
        if (playing)
            emit played();
        else
            emit paused();
    }
    if (m_widget)
        m_widget->setPlaying(playing);
}

void BoardMediaObject::onPlayButtonClicked()
{
    if (!isOwnedByLocalUser())
        return;
    // Read before the position is overwritten, because it also chooses the signal that ends this
    // method.
    const bool restart = m_playPosition == -1;
    if (restart) {
        m_playPosition = 0;
        emit modified();
        if (m_widget) {
            m_widget->setPlayPosition(0);
            m_widget->setFinished(false);
        }
    }
    reportMediaEvent(WYXHttp::EVENT_BOARD_MEDIA_PLAYED, m_url);
    // Flag and widget are settled before played(), so a slot that asks isPlaying() sees the new
    // state.
    m_playing = true;
    if (m_widget)
        m_widget->setPlaying(true);
    emit played();
    // A restart after the end travels as a seek to 0.
    if (restart)
        emit seeked();
    else
        emit changed();
}

void BoardMediaObject::onPauseButtonClicked()
{
    WYX::AutoTimer timer(QString::fromUtf8(Q_FUNC_INFO), QStringLiteral(__FILE__), QString::number(__LINE__));
    if (!isOwnedByLocalUser())
        return;
    m_playing = false;
    if (m_widget)
        m_widget->setPlaying(false);
    reportMediaEvent(WYXHttp::EVENT_BOARD_MEDIA_PAUSED, m_url);
    emit paused();
    emit changed();
}

void BoardMediaObject::onProgressSliderDragged(int value)
{
    // A drag counts only while the owner's medium is playing; on a paused one it leaves the
    // position alone. Unlike setPlayPosition(), this emits seeked() on the owner's side.
    if (!isOwnedByLocalUser() || !m_playing)
        return;
    m_playPosition = value;
    emit seeked();
}

// Suits progress reports: there are no special values here and seeked() is not emitted, so passing
// on the engine's own position cannot trigger a seek.
void BoardMediaObject::updatePlayPosition(int seconds)
{
    m_playPosition = seconds;
    if (isOwnedByLocalUser())
        emit modified();
    if (m_widget)
        m_widget->setPlayPosition(seconds);
}

void BoardMediaObject::onPlaybackFinished()
{
    m_playPosition = -1;
    // The flag drops without a paused() signal, since playback has ended by itself. The video
    // class keeps the flag through keepsPlayingAtEnd().
    if (!keepsPlayingAtEnd())
        m_playing = false;
    if (m_widget)
        m_widget->setFinished(true);
    emit modified();
}

// Has no owner check and reports no media event, unlike the pause click. paused() is sent only if
// the medium was playing, changed() in either case.
void BoardMediaObject::stopPlaying()
{
    if (m_playing) {
        m_playing = false;
        emit paused();
    }
    if (m_widget)
        m_widget->setPlaying(false);
    emit changed();
}

void BoardMediaObject::setReplayPaused(bool pause)
{
    if (pause) {
        // Remembers whether this call is what stops the medium. If it was already paused, false is
        // stored and the later resume returns without starting it.
        m_pausedByReplay = m_playing;
        if (m_playing) {
            m_playing = false;
            emit paused();
            if (m_widget)
                m_widget->setPlaying(false);
            emit changed();
        }
        return;
    }
    if (!m_pausedByReplay)
        return;
    m_pausedByReplay = false;
    // Something else may have started the medium in the meantime; played() is then not sent a
    // second time.
    if (!m_playing) {
        m_playing = true;
        emit played();
    }
    if (m_widget)
        m_widget->setPlaying(true);
}

// Uses the click handler, so the pause is announced like one made by hand. The flag lets
// onForeground() resume only what was paused here; a medium the user had paused before stays
// paused.
void BoardMediaObject::onBackground()
{
    if (isOwnedByLocalUser() && m_playing) {
        m_pausedByBackground = true;
        onPauseButtonClicked();
    }
}

void BoardMediaObject::onForeground()
{
    if (isOwnedByLocalUser() && m_pausedByBackground) {
        m_pausedByBackground = false;
        onPlayButtonClicked();
    }
}

void BoardMediaObject::onPositionChanged(const QPointF &pos)
{
    BoardStandardObject::onPositionChanged(pos);
    if (isEditable())
        emit modified();
}

// For ItemPositionChange Qt takes the returned value as the new position, so a corrected point is
// passed on before the item has moved.
QVariant BoardMediaObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Leaving the scene means going: the embedded widget must leave the scene's focus chain
    // while it is still in that scene, or the chain keeps a pointer to it.
    if (change == ItemSceneChange && scene() && !value.value<QGraphicsScene *>() && m_widget)
        delete m_widget.data();
    if (change == ItemPositionChange && isEditable() && isSelected() && !isBusy()) {
        if (BoardView *view = boardView()) {
            // A dragged medium stays inside the visible part of the board.
            QRectF area = fromScene(QRectF(view->visibleSceneRect()));
            const QRectF content = rect();
            // The position is the top left corner, so the area shrinks by the content's size: 1000
            // wide with content of 300 leaves 0 to 700 for the corner.
            area.setRight(area.right() - content.width());
            area.setBottom(area.bottom() - content.height());
            QPointF p = value.toPointF();
            if (!area.contains(p)) {
                // Content larger than the view puts right below left, for example 1000 - 1200 =
                // -200. qBound() needs its bounds in order, so qMax() raises the upper one to the
                // left or top edge.
                p.setX(qBound(area.left(), p.x(), qMax(area.left(), area.right())));
                p.setY(qBound(area.top(), p.y(), qMax(area.top(), area.bottom())));
                return BoardStandardObject::itemChange(change, p);
            }
        }
    }
    return BoardStandardObject::itemChange(change, value);
}

BoardAVMediaObject::BoardAVMediaObject(bool deferred, BoardLayer *layer, BoardMediaWidget *widget)
    : BoardMediaObject(deferred, layer, widget), m_avWidget(widget)
{
    // Queued, so it runs from the event loop after the derived constructors are done; virtual
    // calls made during this constructor would not reach their overrides. Qt drops the call if the
    // object is deleted first.
    QMetaObject::invokeMethod(this, &BoardAVMediaObject::buildBoundingBox, Qt::QueuedConnection);
}

// m_avWidget guards the same widget as the base's pointer, so both become null together and the
// rectangle is then empty.
QRectF BoardAVMediaObject::rect() const { return m_avWidget ? m_avWidget->boundingRect() : QRectF(); }

BoardBoundingBox *BoardAVMediaObject::createBoundingBox()
{
    return boundingBox() ? boundingBox() : new BoardStaticBoundingBox(this);
}

BoardAudioMediaObject::BoardAudioMediaObject(BoardLayer *layer)
    : BoardAVMediaObject(true, layer, new BoardAudioMediaWidget)
{
    // Black at alpha 0x2B, 43 of 255, which is about 17 percent.
    applyShadow(0, 3, 16, QColor(0x00, 0x00, 0x00, 0x2B));
}

BoardVideoMediaObject::BoardVideoMediaObject(BoardLayer *layer)
    : BoardAVMediaObject(false, layer, new BoardVideoMediaWidget)
{
    applyShadow(0, 4, 14, QColor(0x00, 0x00, 0x00, 0x44));
}

// The hash of the whole address names the file, so the same address finds the same file again. A
// file name of clip.JPG gives the hash, a dot and JPG; without a dot, thumb_1 adds thumb1 directly
// after the hash.
QString BoardVideoMediaObject::iconCacheName(const QString &url)
{
    const QUrl parsed(url);
    if (url.isEmpty() || !parsed.isValid())
        return QString();
    const QString fileName = parsed.fileName(QUrl::FullyEncoded);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only letters and digits of the extension, so no name can leave the cache folder.
    QString tail;
    for (const QChar c : fileName.mid(dot < 0 ? 0 : dot + 1))
        if (c.isLetterOrNumber() && c.unicode() < 128)
            tail += c;
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    return dot < 0 ? md5 + tail : md5 + QLatin1Char('.') + tail;
}

QString BoardVideoMediaObject::iconCachePath() const
{
    const QString name = iconCacheName(m_iconUrl);
    const QString cache = PPathManager::getInstance()->getCachePath();
    // No cache folder, no thumbnail file (never one at the file system's root).
    return name.isEmpty() || cache.isEmpty() ? QString() : QDir(cache).filePath(name);
}

void BoardVideoMediaObject::showThumbnail(const QString &file)
{
    if (auto *widget = qobject_cast<BoardVideoMediaWidget *>(mediaWidget()))
        widget->setThumbnail(file);
}

// Takes two kinds of value. Text starting with http is a remote thumbnail, shown from the cache
// file if that exists and downloaded otherwise. Everything else is the path of a local snapshot.
void BoardVideoMediaObject::setIcon(const QString &icon)
{
    if (icon.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        if (icon == m_iconUrl)
            return;
        if (!isWebUrl(icon)) {
            LOG_WARNING(QStringLiteral("[Board][Media] thumbnail ignored,id=%1,icon=%2").arg(objectId()).arg(icon));
            return;
        }
        // Has to be set before iconCachePath(), which derives the file name from it.
        m_iconUrl = icon;
        const QString file = iconCachePath();
        if (file.isEmpty())
            return;
        if (QFileInfo(file).isFile()) {
            showThumbnail(file);
            return;
        }
        // Connected once per object; a second connection would deliver each status twice.
        if (!m_listening) {
            m_listening = true;
            connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
                    &BoardVideoMediaObject::onDownloadStatus);
        }
        m_download = PDownloadManager::getInstance()->downloadFile(icon, file, false);
        return;
    }
    if (icon == m_localIconPath)
        return;
    // Only this computer's own snapshot is a file; another participant never names one.
    if (!isOwnedByLocalUser()) {
        LOG_WARNING(QStringLiteral("[Board][Media] thumbnail ignored,id=%1,icon=%2").arg(objectId()).arg(icon));
        return;
    }
    m_localIconPath = icon;
    emit snapshotted(icon);
    showThumbnail(icon);
}

void BoardVideoMediaObject::onDownloadStatus(const WYXHttp::DownloadStatusData &data)
{
    // The signal comes from the shared manager, so the id must match the latest request. A
    // download for an address replaced since is ignored, and a failed one leaves the present
    // picture.
    if (m_download.url.isEmpty() || !(data.id == m_download) || !data.finished || !data.success)
        return;
    showThumbnail(data.id.file_save_path);
}

// Copies the snapshot to the cache file of its new address, so an object given that address later
// finds the picture on disk and need not download it.
void BoardVideoMediaObject::uploaded(const QString &url)
{
    m_iconUrl = url;
    if (m_localIconPath.isEmpty() || !QFileInfo(m_localIconPath).isFile())
        return;
    const QString file = iconCachePath();
    if (file.isEmpty())
        return;
    // QFile::copy() does not overwrite, so an older file has to go first.
    QFile::remove(file);
    if (QFile::copy(m_localIconPath, file))
        emit modified();
    else
        LOG_WARNING(QStringLiteral("[Board][Media] snapshot not kept,file=%1").arg(file));
}

} // namespace KX
