/*
 * Runs the command line tools on a finished recording and turns their output into values a test
 * can compare: stream lines, length, a picture, sound samples. Each reader goes through run(),
 * whose empty result on failure becomes an empty list, -1, a null image or no samples. The
 * remaining helpers measure those results, with loudness over a span of sound and colours and
 * areas within a picture.
 */
#pragma once

#include <QImage>
#include <QRect>
#include <QProcess>
#include <QStringList>
#include <QVector>

#include <cmath>

// What ffprobe and ffmpeg make of a recorded file.
namespace MediaTools {

inline QByteArray run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // A tool that can't be started, takes over 60 seconds or exits with an error gives the same
    // empty result.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// One line per stream: "h264,1280,720", "aac" (trailing empty fields cut off).
inline QStringList streams(const QString &path)
{
    const QByteArray out = run(QStringLiteral("ffprobe"),
                               {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of",
                                "csv=p=0", path});
    QStringList lines;
    for (QString line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        while (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        lines << line;
    }
    return lines;
}

inline double duration(const QString &path)
{
    const QByteArray out = run(QStringLiteral("ffprobe"),
                               {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    bool ok = false;
    const double d = QString::fromUtf8(out).trimmed().toDouble(&ok);
    return ok ? d : -1;
}

// The frame shown at the given second, RGB.
inline QImage frameAt(const QString &path, double seconds, const QSize &size)
{
    const QByteArray out = run(QStringLiteral("ffmpeg"),
                               {"-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v", "1",
                                "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // Raw video has no header, so the length is the only check: 1280x720 needs 2764800 bytes. A
    // time past the end gives none and so a null image.
    if (out.size() != size.width() * size.height() * 3)
        return QImage();
    // This QImage only borrows the bytes of out; the conversion makes the copy that may outlive
    // them. The line length is given because QImage otherwise expects lines padded to four bytes.
    return QImage(reinterpret_cast<const uchar *>(out.constData()), size.width(), size.height(),
                  size.width() * 3, QImage::Format_RGB888)
        .convertToFormat(QImage::Format_RGB32);
}

// The sound as mono 16-bit samples at 48 kHz.
inline QVector<qint16> sound(const QString &path)
{
    const QByteArray out = run(QStringLiteral("ffmpeg"),
                               {"-v", "error", "-i", path, "-vn", "-f", "s16le", "-ac", "1", "-ar", "48000", "-"});
    QVector<qint16> samples(out.size() / 2);
    memcpy(samples.data(), out.constData(), size_t(samples.size()) * 2);
    return samples;
}

inline double rms(const QVector<qint16> &samples, double from, double to)
{
    const int a = int(from * 48000);
    // An end beyond the recording is cut to its last sample. From 0.5 to 1 covers samples 24000 up
    // to 48000; a span with nothing in it gives -1, which no real loudness can be.
    const int b = std::min(int(to * 48000), samples.size());
    if (b <= a)
        return -1;
    double sum = 0;
    for (int i = a; i < b; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / (b - a));
}

inline bool near(QRgb got, QRgb want, int tolerance)
{
    return std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance
        && std::abs(qBlue(got) - qBlue(want)) <= tolerance;
}

// The smallest rectangle holding every pixel that passes; empty when none does.
template <typename Test>
QRect boundsOf(const QImage &image, Test passes)
{
    // Uniting with the empty start value gives the other rectangle, so the first hit sets the
    // bounds. Hits at (2, 3) and (5, 4) give x 2, y 3, width 4, height 2.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (passes(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace MediaTools
