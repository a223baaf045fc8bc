#pragma once

#include "kxkey.h"
#include "kxpdffileinfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

class KXPdfReader;

// The state of one reader: its file, its request list, re-reads after failures and the small
// memory cache. Lives on the thread that made the reader; the render thread only sees key copies.
class KXPdfReaderPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KXPdfReaderPrivate(KXPdfReader *reader);
    ~KXPdfReaderPrivate() override;

    bool open(const QString &path);
    void close();

    QImage getPagePixmap(int page, const QSize &size, bool focus);
    void doReaderPage(const KXKey &key, bool focus);
    void sendNextRequest();
    void addToMemoryCache(const QImage &image, const KXKey &key);

    static constexpr int kMaxRequests = 6;
    static constexpr int kMaxCachedImages = 3;

public slots:
    void onReadFinished(KXKey key);
    void onRereadTimeout();

public:
    QPointer<KXPdfReader> q;
    KXPdfFileInfo m_fileInfo;
    bool m_isOpen = false;
    QList<KXKey> m_runningReaderHList;
    bool m_isReading = false;
    bool m_isPause = false;
    QTimer m_rereadTimer;
    QList<KXKey> m_rereadList;
    QMap<KXKey, int> m_scaleMap;
    QList<KXPdfCacheEntry> m_pixmapCache;
};
