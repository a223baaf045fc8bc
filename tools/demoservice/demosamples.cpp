#include "demosamples.h"

#include "demoscenario.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {
const QString kSamples = QStringLiteral("/disk/samples/");

// An empty board: the 24-byte header of a board file with no records.
QByteArray emptyBoard()
{
    return QByteArray::fromHex("0000000100000010c4ca4238a0b923820dcc509a6f75849b");
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("几何"));
    QPainter painter(&writer);
    for (int page = 1; page <= 3; ++page) {
        if (page > 1)
            writer.newPage();
        const QRect area(40, 40, 515, 760);
        painter.fillRect(area, QColor(page == 2 ? "#FFF4E8" : "#F2F7FF"));
        painter.setPen(QPen(QColor("#FF6A00"), 4));
        painter.drawEllipse(QRect(160, 260, 280, 280));
        painter.drawLine(160, 560, 440, 560);
        QFont font = painter.font();
        font.setPixelSize(36);
        painter.setFont(font);
        painter.setPen(QColor("#333333"));
        painter.drawText(QRect(40, 80, 515, 60), Qt::AlignCenter, QStringLiteral("几何 · 第%1页").arg(page));
    }
    painter.end();
    return bytes;
}

QByteArray pictureBytes()
{
    QImage image(960, 540, QImage::Format_RGB32);
    image.fill(QColor("#2E4A3C"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor("#F4F1E8"), 6));
    painter.drawLine(120, 400, 420, 140);
    painter.drawLine(420, 140, 720, 400);
    painter.drawLine(120, 400, 720, 400);
    QFont font = painter.font();
    font.setPixelSize(48);
    painter.setFont(font);
    painter.drawText(QRect(0, 430, 960, 80), Qt::AlignCenter, QStringLiteral("a² + b² = c²"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

DemoSamples::DemoSamples(DemoScenario &scenario, const QString &folder, QObject *parent)
    : QObject(parent), m_scenario(scenario), m_folder(folder)
{
}

void DemoSamples::serve(const QString &name, const QByteArray &type, const QByteArray &bytes)
{
    QJsonObject files = m_scenario.item(QStringLiteral("files")).toObject();
    files.insert(kSamples + name, QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                                              {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
    m_scenario.setItem(QStringLiteral("files"), files);
}

void DemoSamples::point(const QString &diskPath, const QString &url)
{
    QJsonObject disk = m_scenario.item(QStringLiteral("cloud_disk")).toObject();
    for (auto user = disk.begin(); user != disk.end(); ++user) {
        QJsonObject tree = user.value().toObject();
        QJsonArray files = tree.value(QStringLiteral("files")).toArray();
        for (int i = 0; i < files.size(); ++i) {
            QJsonObject file = files.at(i).toObject();
            if (file.value(QStringLiteral("file_path")).toString() != diskPath)
                continue;
            file.insert(QStringLiteral("file_url"), url);
            files.replace(i, file);
        }
        tree.insert(QStringLiteral("files"), files);
        user.value() = tree;
    }
    m_scenario.setItem(QStringLiteral("cloud_disk"), disk);
}

void DemoSamples::runFfmpeg(const QString &name, const QByteArray &type, const QStringList &arguments)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        QTextStream(stderr) << "demoservice: no ffmpeg, " << name << " is not made\n";
        return;
    }
    const QString out = m_folder + QLatin1Char('/') + name;
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process, name, type, out](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                QFile file(out);
                if (status != QProcess::NormalExit || code != 0 || !file.open(QIODevice::ReadOnly)) {
                    QTextStream(stderr) << "demoservice: ffmpeg could not make " << name << '\n';
                    return;
                }
                serve(name, type, file.readAll());
            });
    process->start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments + QStringList{out});
}

void DemoSamples::install(const QString &filesUrl)
{
    QDir().mkpath(m_folder);
    const QString base = filesUrl + QStringLiteral("disk/samples/");
    // Fonts and a paint device for the PDF need the GUI part of Qt.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        serve(QStringLiteral("geometry.pdf"), "application/pdf", pdfBytes());
        point(QStringLiteral("/几何.pdf"), base + QStringLiteral("geometry.pdf"));
        const QByteArray picture = pictureBytes();
        serve(QStringLiteral("blackboard.png"), "image/png", picture);
        point(QStringLiteral("/黑板.png"), base + QStringLiteral("blackboard.png"));
        QFile cover(m_folder + QStringLiteral("/cover.png"));
        if (cover.open(QIODevice::WriteOnly)) {
            cover.write(picture);
            cover.close();
            runFfmpeg(QStringLiteral("reading.mp3"), "audio/mpeg",
                      {"-f", "lavfi", "-i", "sine=frequency=523:duration=3", "-i", cover.fileName(), "-map", "0:a",
                       "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "mjpeg", "-id3v2_version", "3",
                       "-disposition:v", "attached_pic", "-f", "mp3"});
            point(QStringLiteral("/朗读.mp3"), base + QStringLiteral("reading.mp3"));
        }
    }
    serve(QStringLiteral("board.bs"), "application/octet-stream", emptyBoard());
    point(QStringLiteral("/板书.bs"), base + QStringLiteral("board.bs"));
    runFfmpeg(QStringLiteral("lesson.mp4"), "video/mp4",
              {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=4", "-f", "lavfi", "-i",
               "sine=frequency=440:duration=4", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
               "-f", "mp4"});
    point(QStringLiteral("/示范课.mp4"), base + QStringLiteral("lesson.mp4"));
}
