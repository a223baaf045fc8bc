#pragma once

// Media for the board media tests, made at test time with the ffmpeg command line.
#include "../qtav/mediasamples.h"

namespace BoardMediaSamples {

// A tone of the given length as MP3, long enough to outlast a cache download.
inline QString makeTone(const QDir &dir, int seconds, QString *error = nullptr)
{
    const QString path = dir.filePath(QStringLiteral("tone%1.mp3").arg(seconds));
    const bool ok = MediaSamples::runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=660:sample_rate=44100:duration=%1").arg(seconds),
         QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), path},
        error);
    return ok ? path : QString();
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace BoardMediaSamples
