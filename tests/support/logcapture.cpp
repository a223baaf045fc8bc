/*
 * Installs a plain function as the log sink; it appends each line and its level to two global
 * lists that the readers copy or search under one mutex.
 */
#include "logcapture.h"

#include "wyxlog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_mutex;
QStringList g_lines;
QList<int> g_levels;

void captureSink(int level, const char *line)
{
    QMutexLocker locker(&g_mutex);
    g_lines << QString::fromUtf8(line);
    g_levels << level;
}
} // namespace

LogCapture::LogCapture()
{
    clear();
    WYX::setLogSink(&captureSink);
}

LogCapture::~LogCapture() { WYX::setLogSink(nullptr); }

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&g_mutex);
    return g_lines;
}

// Entry i is the level of entry i of lines(), as both lists grow and empty together under the
// lock.
QList<int> LogCapture::levels() const
{
    QMutexLocker locker(&g_mutex);
    return g_levels;
}

bool LogCapture::contains(const QString &text) const
{
    QMutexLocker locker(&g_mutex);
    for (const QString &line : qAsConst(g_lines))
        if (line.contains(text))
            return true;
    return false;
}

void LogCapture::clear()
{
    QMutexLocker locker(&g_mutex);
    g_lines.clear();
    g_levels.clear();
}
