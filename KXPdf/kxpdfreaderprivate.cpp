/*
 * Serves page images from memory, then from the cache folder, and otherwise queues a render and
 * returns null. doReaderPage orders the requests, sendNextRequest hands the last one to the shared
 * render thread, and onReadFinished picks up the result and sends the next. A failed page goes to
 * the reread list, which a timer feeds back at a smaller scale. m_isReading holds back further
 * requests while one is under way.
 */
#include "kxpdfreaderprivate.h"

#include "kxpdfmanager.h"
#include "kxpdfreader.h"
#include "kxpdfreaderthread.h"
#include "kxpdfutils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

QString joinedNames(const QList<KXKey> &keys)
{
    QStringList names;
    for (const KXKey &key : keys)
        names << key.fileName();
    return names.join(QLatin1Char(','));
}

bool samePath(const QString &a, const QString &b)
{
    return a == b || QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

KXPdfReaderPrivate::KXPdfReaderPrivate(KXPdfReader *reader) : q(reader)
{
    qRegisterMetaType<KXKey>("KXKey");
    m_rereadTimer.setInterval(2000);
    connect(&m_rereadTimer, &QTimer::timeout, this, &KXPdfReaderPrivate::onRereadTimeout);
    // The signal is emitted on the render thread while this object lives on its maker's thread, so
    // Qt queues the call with a copy of the key; that is why KXKey is registered above.
    connect(KXPdfManager::getInstance()->readerThread(), &KXPdfReaderThread::sigReadFinished, this,
            &KXPdfReaderPrivate::onReadFinished);
}

KXPdfReaderPrivate::~KXPdfReaderPrivate()
{
    close();
    KXPdfUtils::log(KXPdfUtils::Info,
                    QStringLiteral("%1,%2").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__));
}

bool KXPdfReaderPrivate::open(const QString &path)
{
    if (m_isOpen) {
        // One reader serves one file for its whole life; another file needs another reader.
        if (!samePath(path, m_fileInfo.path)) {
            KXPdfUtils::log(KXPdfUtils::Info,
                            QStringLiteral("open refused,path=%1,open=%2").arg(path, m_fileInfo.path));
            return false;
        }
        // The file info is still held after a close, so the same path resumes without loading
        // again.
        m_isPause = false;
        m_rereadTimer.start();
        return true;
    }
    m_isPause = false;
    m_isOpen = KXPdfUtils::loadFileInfo(path, m_fileInfo);
    if (!m_isOpen) {
        KXPdfUtils::log(KXPdfUtils::Info, QStringLiteral("open file is error,%1").arg(path));
        return false;
    }
    m_rereadTimer.start();
    return true;
}

void KXPdfReaderPrivate::close()
{
    KXPdfUtils::log(KXPdfUtils::Info, QStringLiteral("close %1,%2,m_fileInfo=%3")
                                          .arg(QLatin1String(Q_FUNC_INFO))
                                          .arg(__LINE__)
                                          .arg(m_fileInfo.toString()));
    // m_isReading stays as it is, because a render already handed over still reports to
    // onReadFinished, which clears it.
    m_isPause = true;
    m_runningReaderHList.clear();
    m_rereadList.clear();
    m_rereadTimer.stop();
    m_pixmapCache.clear();
    m_scaleMap.clear();
}

QImage KXPdfReaderPrivate::getPagePixmap(int page, const QSize &size, bool focus)
{
    // Without a file there is no cache folder to look in, and none to create in the working folder.
    if (m_fileInfo.path.isEmpty())
        return QImage();
    KXKey key(page, size, m_fileInfo.pageCount, m_fileInfo.path, m_fileInfo.md5);
    // The scale must be known before the disk lookup, as it is part of the file name: after one
    // failure at 100 the PNG sought ends in _s70.
    const auto scaled = m_scaleMap.constFind(key);
    if (scaled != m_scaleMap.constEnd())
        key.scale = scaled.value();
    for (const KXPdfCacheEntry &entry : qAsConst(m_pixmapCache)) {
        if (entry.key == key)
            return entry.image;
    }
    const QImage image(key.pngPath());
    if (!image.isNull()) {
        addToMemoryCache(image, key);
        return image;
    }
    doReaderPage(key, focus);
    return QImage();
}

void KXPdfReaderPrivate::addToMemoryCache(const QImage &image, const KXKey &key)
{
    m_pixmapCache.append({key, image});
    while (m_pixmapCache.size() > kMaxCachedImages)
        m_pixmapCache.removeFirst();
}

void KXPdfReaderPrivate::doReaderPage(const KXKey &requested, bool focus)
{
    KXKey key = requested;
    // A key from the reread list carries the scale that failed; the map holds the next one to try.
    const auto scaled = m_scaleMap.constFind(key);
    if (scaled != m_scaleMap.constEnd()) {
        key.scale = scaled.value();
        if (!key.isValid())
            return;
        KXPdfUtils::log(KXPdfUtils::Info, QStringLiteral("scale key=%1").arg(key.fileName()));
    }
    if (!key.isValid() || !m_isOpen)
        return;
    m_rereadList.removeAll(key);
    m_runningReaderHList.removeAll(key);
    // The end of the list is served first. Without focus the key goes in front of the last two: K
    // put into a b c d e gives a b c K d e.
    if (focus)
        m_runningReaderHList.append(key);
    else
        m_runningReaderHList.insert(qMax(m_runningReaderHList.size() - 2, 0), key);
    while (m_runningReaderHList.size() > kMaxRequests) {
        m_rereadList.removeAll(m_runningReaderHList.first());
        m_runningReaderHList.removeFirst();
    }
    if (!m_isReading && !m_runningReaderHList.isEmpty())
        sendNextRequest();
}

void KXPdfReaderPrivate::sendNextRequest()
{
    if (m_isReading || m_runningReaderHList.isEmpty())
        return;
    m_isReading = true;
    // The key stays listed while it renders, so onReadFinished can tell whether it is still
    // wanted.
    const KXKey key = m_runningReaderHList.last();
    KXPdfManager::getInstance()->addWork(key);
}

void KXPdfReaderPrivate::onReadFinished(KXKey key)
{
    if (key.md5 != m_fileInfo.md5 || key.path != m_fileInfo.path)
        return;
    m_isReading = false;
    const int index = m_runningReaderHList.indexOf(key);
    m_runningReaderHList.removeAll(key);
    // The result of the rename is not checked; whether the PNG loads decides between success and
    // retry.
    QFile::rename(key.lockPath(), key.pngPath());
    const QImage image(key.pngPath());
    m_rereadList.removeAll(key);
    if (!image.isNull()) {
        addToMemoryCache(image, key);
        if (q)
            emit q->sigReadFinished(key.page, key.renderSize());
    } else {
        // Scale 100 becomes 70, then 49, 34 and 23; doReaderPage refuses 23, so the retries end
        // until close clears the map.
        m_scaleMap.insert(key, key.scale * 7 / 10);
        if (!m_isPause && m_isOpen && index >= 0 && key.isValid()) {
            KXPdfUtils::log(KXPdfUtils::Info, QStringLiteral("reread key=%1").arg(key.fileName()));
            m_rereadList.prepend(key);
        }
    }
    sendNextRequest();
}

void KXPdfReaderPrivate::onRereadTimeout()
{
    if (!m_isOpen || m_isPause || m_rereadList.isEmpty() || m_isReading)
        return;
    const QStringList parts{
        QStringLiteral("onRereadTimeout"),
        QStringLiteral("m_rereadList=%1").arg(m_rereadList.size()),
        QStringLiteral("%1=(%2)").arg(QStringLiteral("m_rereadList"), joinedNames(m_rereadList)),
        QStringLiteral("%1=(%2)").arg(QStringLiteral("m_runningReaderHList"),
                                      joinedNames(m_runningReaderHList)),
        QStringLiteral("reread key=%1").arg(m_rereadList.last().fileName()),
    };
    // Failures are put in at the front and taken from the back, so the oldest is retried first,
    // one per tick.
    const KXKey key = m_rereadList.takeLast();
    KXPdfUtils::log(KXPdfUtils::Info, parts.join(QLatin1Char(';')));
    doReaderPage(key, false);
}
