#pragma once

// Media files made at test time with the ffmpeg command line: a 3 s 640 x 360 video with a
// moving pattern and a tone, and a 3 s tone as an audio file.
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace MediaSamples {

inline bool runFfmpeg(const QStringList &args, QString *error = nullptr)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                             QStringLiteral("-nostdin")}
                     + args);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return false;
    }
    return true;
}

// The video: the pattern moves, so consecutive frames differ; "faststart" lets it stream.
inline QString makeVideo(const QDir &dir, QString *error = nullptr,
                         const QString &name = QStringLiteral("clip.mp4"))
{
    const QString path = dir.filePath(name);
    const bool ok = runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=640x360:rate=30:duration=3"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=44100:duration=3"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
         QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"),
         QStringLiteral("-movflags"), QStringLiteral("+faststart"), path},
        error);
    return ok ? path : QString();
}

inline QString makeAudio(const QDir &dir, QString *error = nullptr)
{
    const QString path = dir.filePath(QStringLiteral("tone.mp3"));
    const bool ok = runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=660:sample_rate=44100:duration=3"),
                               QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), path},
                              error);
    return ok ? path : QString();
}

} // namespace MediaSamples
