/*
 * Plays one audio or video source and keeps its place across pauses, restarts and changes of
 * source. setFile() chooses between a cached copy and the address itself, and for audio without a
 * copy also starts a download; once that has finished, the player is moved over to the local file.
 * m_positionSeconds serves as start position, running position and resume point, and is applied
 * when the player reports that it is playing. m_switching and m_restartOnStop mark stops that are
 * not the end of the medium, so neither sends finished().
 */
#include "boardplayerengine.h"

#include "audiooutput.h"
#include "boardplayercapture.h"
#include "boardplayerrenderer.h"
#include "filetypesuffix.h"
#include "graphicsitemrenderer.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace KX {

BoardPlayerEngine::BoardPlayerEngine(QObject *parent) : QObject(parent), m_player(new QtAV::AVPlayer(this))
{
    // Lets these types travel through queued signal connections, as they must when a signal
    // crosses threads.
    qRegisterMetaType<QtAV::AVError>("QtAV::AVError");
    qRegisterMetaType<QtAV::AVPlayer::State>("QtAV::AVPlayer::State");
    m_player->setInterruptTimeout(2000);
    m_player->setInterruptOnTimeout(true);
    m_player->setMediaEndAction(QtAV::MediaEndAction_KeepDisplay);
    connect(m_player, &QtAV::AVPlayer::loaded, this, &BoardPlayerEngine::onLoaded);
    connect(m_player, &QtAV::AVPlayer::error, this, &BoardPlayerEngine::onException);
    connect(m_player, &QtAV::AVPlayer::positionChanged, this, &BoardPlayerEngine::onPositionChanged);
    connect(m_player, &QtAV::AVPlayer::stateChanged, this, &BoardPlayerEngine::onPlayingStateChanged);
    connect(m_player, &QtAV::AVPlayer::stopped, this, &BoardPlayerEngine::onStoped);
    // The manager is shared by all engines, so onDownloadStatus() picks out its own download by
    // id.
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &BoardPlayerEngine::onDownloadStatus);
}

BoardPlayerEngine::~BoardPlayerEngine()
{
    // Stopping reports to our slots; nothing of that may reach the layer any more.
    m_player->disconnect(this);
    m_player->stop();
    delete m_player;
}

QString BoardPlayerEngine::audioCachePath(const QString &url)
{
    // The query stays in the suffix, so "a.mp3?x=1" is no audio file and streams uncached.
    const QString suffix = QFileInfo(url).suffix().toLower();
    if (!AUDIO_SUFFIXES.contains(suffix))
        return QString();
    // The name depends on the address alone, so engines playing the same audio share one file.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(url.toLocal8Bit(), QCryptographicHash::Md5).toHex());
    PPathManager *paths = PPathManager::getInstance();
    const QString cache = paths->getCachePath();
    const QString path = paths->joinCacheSubPath(QStringLiteral("media"), QStringLiteral("%1.%2").arg(md5, QStringLiteral("media")));
    // A cache folder that cannot be made gives a path outside it: such audio streams uncached.
    if (cache.isEmpty() || QFileInfo(path).absolutePath() != QDir(cache).filePath(QStringLiteral("media")))
        return QString();
    return path;
}

void BoardPlayerEngine::setFile(const QString &url)
{
    m_file = url;
    m_cacheFilePath = audioCachePath(url);
    // Forgets an earlier download, whose completion must not replace the new file.
    m_downloadId = WYXHttp::PDownloadId();
    if (!m_cacheFilePath.isEmpty()) {
        if (QFileInfo(m_cacheFilePath).isFile()) {
            m_player->setFile(m_cacheFilePath);
            return;
        }
        // The address streams meanwhile. The .tmp name keeps a partial file from passing the
        // isFile() test above.
        m_downloadId = PDownloadManager::getInstance()->downloadFile(url, m_cacheFilePath + QStringLiteral(".tmp"), false);
    }
    m_player->setFile(url);
    LOG_INFO(QStringLiteral("file=%1").arg(url));
}

QString BoardPlayerEngine::source() const { return m_player->file(); }

void BoardPlayerEngine::play()
{
    // A paused player counts as started and is only resumed; the replay speed is set only on a
    // fresh start.
    if (isStarted()) {
        m_player->pause(false);
        return;
    }
    m_player->play();
    PCourseManager *courses = PCourseManager::getInstance();
    if (courses->isCurrentCourseReplay())
        m_player->setSpeed(courses->getCurrentReplaySpeed());
}

void BoardPlayerEngine::pause() { m_player->pause(true); }

void BoardPlayerEngine::seek(int seconds)
{
    if (isStarted())
        m_player->setPosition(qint64(seconds) * 1000);
    else
        m_positionSeconds = seconds;
}

void BoardPlayerEngine::setSpeed(double speed)
{
    LOG_INFO(QStringLiteral("speed=%1").arg(speed));
    m_player->setSpeed(speed);
}

bool BoardPlayerEngine::isStarted() const { return m_player->isPlaying(); }

bool BoardPlayerEngine::isRunning() const { return m_player->isPlaying() && !m_player->isPaused(); }

void BoardPlayerEngine::setVideoRenderer(BoardPlayerRenderer *renderer)
{
    m_renderer = renderer;
    if (renderer && renderer->graphicsRenderer())
        m_player->setRenderer(renderer->graphicsRenderer());
}

void BoardPlayerEngine::setCaptureOutput(BoardPlayerCapture *capture)
{
    m_capture = capture;
    if (!capture)
        return;
    m_player->audio()->setMute(true);
    m_player->setRenderer(capture);
}

void BoardPlayerEngine::onDownloadStatus(const WYXHttp::DownloadStatusData &data)
{
    // The default id between downloads has an empty url and matches nothing. A failed download
    // changes nothing: the player stays with the address.
    if (m_downloadId.url.isEmpty() || !(data.id == m_downloadId) || !data.finished || !data.success)
        return;
    m_downloadId = WYXHttp::PDownloadId();
    onDownloadFileSucceed(data.id.file_save_path);
}

void BoardPlayerEngine::onDownloadFileSucceed(const QString &file_path)
{
    // Raised before the source changes, so a stop caused by the change neither sends finished()
    // nor clears the position.
    m_switching = true;
    // Another engine of the same address may have moved the file into place already.
    bool renamed = QFileInfo(m_cacheFilePath).isFile();
    if (renamed)
        QFile::remove(file_path);
    else
        renamed = QFile::rename(file_path, m_cacheFilePath);
    LOG_INFO(QStringLiteral("rename file") + QStringLiteral(":") + QStringLiteral("ret=%1").arg(renamed)
             + QStringLiteral(",") + QStringLiteral("file_path=%1").arg(file_path) + QStringLiteral(",")
             + QStringLiteral("m_filePath=%1").arg(m_cacheFilePath));
    // If the move fails, the finished download is played under its .tmp name.
    m_player->setFile(renamed ? m_cacheFilePath : file_path);
    if (m_player->state() == QtAV::AVPlayer::PlayingState) {
        LOG_INFO(QStringLiteral("onDownloadFileSucceed play") + QStringLiteral(":")
                 + QStringLiteral("m_id=%1").arg(m_id));
        m_player->play();
    } else {
        // Paused or stopped: the next start opens the file; nothing is waiting for a switch.
        m_switching = false;
    }
}

void BoardPlayerEngine::onLoaded()
{
    WYX::AutoTimer timer(QString::fromUtf8(Q_FUNC_INFO), QStringLiteral(__FILE__), QString::number(__LINE__));
    emit timeChanged(int(m_player->duration() / 1000));
}

void BoardPlayerEngine::onException(const QtAV::AVError &error)
{
    LOG_WARNING(QStringLiteral("error=%1,msg=%2").arg(int(error.error())).arg(error.string()));
    // A stalled medium is started again from onStoped(), once the player has come to rest.
    if (m_player->mediaStatus() == QtAV::StalledMedia)
        m_restartOnStop = true;
}

void BoardPlayerEngine::onPositionChanged(qint64 position)
{
    m_positionSeconds = int(position / 1000);
    emit posChanged(m_positionSeconds);
    // An engine whose id is not the active one pauses itself at its next position report; both ids
    // start at 0, so without ids it plays on.
    if (m_id != m_activeId)
        m_player->pause(true);
}

void BoardPlayerEngine::onPlayingStateChanged(QtAV::AVPlayer::State state)
{
    LOG_INFO(QStringLiteral("state=%1").arg(int(state)));
    switch (state) {
    case QtAV::AVPlayer::PlayingState:
        // Resumes at the stored second: 42 against a player at 0 jumps to 42000 ms. Comparing
        // whole seconds avoids a jump within the second already reached.
        if (m_positionSeconds > 0 && m_player->position() / 1000 != m_positionSeconds && isStarted())
            m_player->setPosition(qint64(m_positionSeconds) * 1000);
        m_switching = false;
        break;
    case QtAV::AVPlayer::StoppedState:
        if (!m_restartOnStop && !m_switching)
            emit finished();
        break;
    case QtAV::AVPlayer::PausedState:
        break;
    }
}

void BoardPlayerEngine::onStoped()
{
    if (m_restartOnStop) {
        // Cleared first, so the next stop counts as an ordinary one. The position is kept, and
        // playback resumes there.
        m_restartOnStop = false;
        m_player->load();
        m_player->play();
        return;
    }
    // After an ordinary stop the next start is from the beginning; a switch still needs the
    // position.
    if (!m_switching)
        m_positionSeconds = 0;
}

} // namespace KX
