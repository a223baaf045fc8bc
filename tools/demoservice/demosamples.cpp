/*
 * Makes small sample files, some in memory and some with the ffmpeg command line, and enters them
 * in the scenario so that its courses and cloud disk name addresses that answer. A sample takes
 * two steps: its bytes go into the scenario's "files" item, and its address goes into the
 * cloud-disk entries it belongs to. The ffmpeg runs end later, from the event loop, so their
 * addresses are set before their bytes are there. Items read from the scenario are copies, so a
 * change counts only once it is written back with setItem.
 */
#include "demosamples.h"

#include "demoscenario.h"

#include <QBuffer>
#include <QCoreApplication>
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
#include <QWebChannel>

namespace {
// Must agree with the "disk/samples/" that install() adds to the base address: the one is the key
// a file is stored under, the other the path a client asks for.
const QString kSamples = QStringLiteral("/disk/samples/");

// An empty board: the 24-byte header of a board file with no records.
QByteArray emptyBoard()
{
    return QByteArray::fromHex("0000000100000010c4ca4238a0b923820dcc509a6f75849b");
}

// Draws three pages at 72 dots per inch, where one unit is one point. The middle page has a ground
// of another colour, so that a page turn shows.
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
        // The writer starts out on its first page, so a new one is asked for only from the second
        // round on; otherwise the document would begin with a blank page.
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
    // Ending the painter makes the writer finish the document in the buffer; bytes taken before
    // this would be a PDF without its end.
    painter.end();
    return bytes;
}

// A lesson's document of landscape pages: each page a title, a band in its own colour (so that
// one can tell the pages apart at a glance) and its number.
QByteArray lessonPdf(const QString &title, const QStringList &headings, const QList<QColor> &bands)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(297, 210), QPageSize::Millimeter));
    // Without margins the writer's width and height are those of the whole page, so the fills
    // reach its edges.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    writer.setTitle(title);
    QPainter painter(&writer);
    // Read after size, margins and resolution are set, as all three change it: 297 by 210 mm at 72
    // dots per inch is about 842 by 595 units.
    const QRect page(0, 0, writer.width(), writer.height());
    for (int i = 0; i < headings.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(page, QColor("#FFFFFF"));
        // The band covers the height from 30% to 70%: with 595 units it starts at 178 and is 238
        // high. Colours start again when there are more pages than bands, so bands must not be
        // empty.
        painter.fillRect(QRect(0, page.height() * 30 / 100, page.width(), page.height() * 40 / 100), bands.at(i % bands.size()));
        QFont font = painter.font();
        font.setPixelSize(page.height() / 12);
        painter.setFont(font);
        painter.setPen(QColor("#222222"));
        painter.drawText(QRect(0, page.height() * 8 / 100, page.width(), page.height() / 6), Qt::AlignCenter, headings.at(i));
        // The painter keeps its own copy of the font, so each change of size or weight has to be
        // set again before the next text.
        font.setPixelSize(page.height() / 5);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor("#FFFFFF"));
        painter.drawText(QRect(0, page.height() * 30 / 100, page.width(), page.height() * 40 / 100), Qt::AlignCenter,
                         QString::number(i + 1));
        font.setPixelSize(page.height() / 24);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor("#666666"));
        painter.drawText(QRect(0, page.height() * 85 / 100, page.width(), page.height() / 10), Qt::AlignCenter,
                         QStringLiteral("%1 · 第%2页，共%3页").arg(title).arg(i + 1).arg(headings.size()));
    }
    painter.end();
    return bytes;
}

// Gives no bytes when the path cannot be opened. The caller then still enters the file, and the
// scenario finds it with empty content.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Draws a triangle and a formula on a dark ground and returns them as PNG. install() uses the same
// bytes twice, as the served picture and as the cover of the MP3.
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
    // The painter has to let go of the image before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// The scenario is held by reference and must outlive this object, also because ffmpeg runs that
// end later still write to it.
DemoSamples::DemoSamples(DemoScenario &scenario, const QString &folder, QObject *parent)
    : QObject(parent), m_scenario(scenario), m_folder(folder)
{
}

// Enters the bytes under the samples path, replacing an entry of the same name. They are kept as
// base64 because JSON has no binary values; DemoScenario::file() decodes them for each request.
void DemoSamples::serve(const QString &name, const QByteArray &type, const QByteArray &bytes)
{
    QJsonObject files = m_scenario.item(QStringLiteral("files")).toObject();
    files.insert(kSamples + name, QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                                              {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
    m_scenario.setItem(QStringLiteral("files"), files);
}

// Like serve(), but under a full path, for an address outside the samples folder. The path is
// given in plain characters, since the scenario decodes percent signs before it looks a file up.
void DemoSamples::serveAt(const QString &path, const QByteArray &type, const QByteArray &bytes)
{
    QJsonObject files = m_scenario.item(QStringLiteral("files")).toObject();
    files.insert(path, QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                                   {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
    m_scenario.setItem(QStringLiteral("files"), files);
}

// Goes through the trees of all users in "cloud_disk" and sets the field on each file whose path
// is exactly diskPath; with no match nothing changes. For "/讲义.docx" and "trans_url" only the
// converted form's address is set, and "file_url" stays as it was.
void DemoSamples::point(const QString &diskPath, const QString &url, const QString &field)
{
    QJsonObject disk = m_scenario.item(QStringLiteral("cloud_disk")).toObject();
    for (auto user = disk.begin(); user != disk.end(); ++user) {
        QJsonObject tree = user.value().toObject();
        QJsonArray files = tree.value(QStringLiteral("files")).toArray();
        for (int i = 0; i < files.size(); ++i) {
            QJsonObject file = files.at(i).toObject();
            if (file.value(QStringLiteral("file_path")).toString() != diskPath)
                continue;
            file.insert(field, url);
            // The values are copies at each level: the file goes back into the array, the array
            // into the tree, the tree into the disk and the disk into the scenario. Leaving out
            // one of these steps would lose the change.
            files.replace(i, file);
        }
        tree.insert(QStringLiteral("files"), files);
        user.value() = tree;
    }
    m_scenario.setItem(QStringLiteral("cloud_disk"), disk);
}

// Starts ffmpeg and returns without waiting; the file is served only once the run has ended well.
// The arguments give inputs and codecs, while the quiet mode and the output path are added here.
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
    // Connected before the start, so that no end of the run is missed. With this object as the
    // context, the handler is not called after it is gone.
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process, name, type, out](int code, QProcess::ExitStatus status) {
                // Deleted later and not at once, because this handler runs inside a signal of the
                // process itself.
                process->deleteLater();
                QFile file(out);
                // The exit code means something only after a normal exit, so the status is looked
                // at first.
                if (status != QProcess::NormalExit || code != 0 || !file.open(QIODevice::ReadOnly)) {
                    QTextStream(stderr) << "demoservice: ffmpeg could not make " << name << '\n';
                    return;
                }
                serve(name, type, file.readAll());
            });
    // With -y a file left by an earlier run is overwritten instead of ffmpeg asking or giving up.
    process->start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments + QStringList{out});
}

void DemoSamples::install(const QString &filesUrl)
{
    QDir().mkpath(m_folder);
    const QString base = filesUrl + QStringLiteral("disk/samples/");
    // Fonts and a paint device for the PDF need the GUI part of Qt.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        serve(QStringLiteral("geometry.pdf"), "application/pdf", pdfBytes());
        for (const char *path : {"/几何.pdf", "/处理中.pdf", "/共享资料/公开课.pdf"})
            point(QString::fromUtf8(path), base + QStringLiteral("geometry.pdf"));
        // The main courseware of the course that has one, where the course and the disk name it.
        const QList<QColor> bands{QColor("#1565C0"), QColor("#2E7D32"), QColor("#00838F"), QColor("#6A1B9A")};
        serveAt(QStringLiteral("/disk/fractions.pdf"), "application/pdf",
                lessonPdf(QStringLiteral("分数的加减"),
                          {QStringLiteral("分数的加减"), QStringLiteral("同分母分数相加"), QStringLiteral("异分母分数相加"),
                           QStringLiteral("练一练")},
                          bands));
        // Documents as the conversion made them: their pages as a PDF.
        serve(QStringLiteral("handout.pdf"), "application/pdf",
              lessonPdf(QStringLiteral("讲义"), {QStringLiteral("讲义"), QStringLiteral("课堂小结")},
                        {QColor("#00897B"), QColor("#F9A825")}));
        for (const char *path : {"/讲义.docx", "/共享资料/教案/教案一.docx"})
            point(QString::fromUtf8(path), base + QStringLiteral("handout.pdf"), QStringLiteral("trans_url"));
        const QByteArray picture = pictureBytes();
        serve(QStringLiteral("blackboard.png"), "image/png", picture);
        point(QStringLiteral("/黑板.png"), base + QStringLiteral("blackboard.png"));
        // ffmpeg reads the cover from disk as its second input, so the picture is also written to
        // the folder. If that fails, the MP3 is neither made nor named.
        QFile cover(m_folder + QStringLiteral("/cover.png"));
        if (cover.open(QIODevice::WriteOnly)) {
            cover.write(picture);
            // Closing writes out what is still buffered before ffmpeg opens the file.
            cover.close();
            // A tone of three seconds comes from the first input; the second input's picture is
            // attached as the cover, not as a playing video track.
            runFfmpeg(QStringLiteral("reading.mp3"), "audio/mpeg",
                      {"-f", "lavfi", "-i", "sine=frequency=523:duration=3", "-i", cover.fileName(), "-map", "0:a",
                       "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "mjpeg", "-id3v2_version", "3",
                       "-disposition:v", "attached_pic", "-f", "mp3"});
            point(QStringLiteral("/朗读.mp3"), base + QStringLiteral("reading.mp3"));
        }
    }
    // Slide decks as the conversion made them: the player page, with the channel script it loads.
    serve(QStringLiteral("deck/index.html"), "text/html; charset=utf-8", resourceBytes(QStringLiteral(":/demoservice/deck.html")));
    // Qt's web channel library holds that script among its resources (naming its class keeps the
    // library loaded).
    Q_UNUSED(QWebChannel::staticMetaObject.className());
    serve(QStringLiteral("deck/qwebchannel.js"), "application/javascript",
          resourceBytes(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    point(QStringLiteral("/第一课.pptx"), base + QStringLiteral("deck/index.html"), QStringLiteral("trans_url"));
    serveReplay(base);
    serve(QStringLiteral("board.bs"), "application/octet-stream", emptyBoard());
    point(QStringLiteral("/板书.bs"), base + QStringLiteral("board.bs"));
    // Outside the GUI part because ffmpeg draws these pictures itself: four seconds at 25 a
    // second, 100 in all, with a tone beside them.
    runFfmpeg(QStringLiteral("lesson.mp4"), "video/mp4",
              {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=4", "-f", "lavfi", "-i",
               "sine=frequency=440:duration=4", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
               "-f", "mp4"});
    point(QStringLiteral("/示范课.mp4"), base + QStringLiteral("lesson.mp4"));
}

// Serves the recording and points the courses at it. Without the recording it returns early, and
// the courses keep the addresses they had.
void DemoSamples::serveReplay(const QString &base)
{
    // Made with the build beside the service (tools/demoreplay).
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/lesson.rec"));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "demoservice: no recorded class at " << file.fileName() << ", replays answer 404\n";
        return;
    }
    const QByteArray bytes = file.readAll();
    serve(QStringLiteral("lesson.rec"), "application/octet-stream", bytes);
    // Every finished course whose replay is ready plays the recorded class.
    QJsonArray courses = m_scenario.item(QStringLiteral("courses")).toArray();
    for (int i = 0; i < courses.size(); ++i) {
        QJsonObject course = courses.at(i).toObject();
        QJsonObject record = course.value(QStringLiteral("course_record_info")).toObject();
        // A course without record info gives an empty object here, whose status reads as 0, so it
        // is passed over too.
        if (record.value(QStringLiteral("record_status")).toInt() != 1 || record.value(QStringLiteral("record_url")).toString().isEmpty())
            continue;
        record.insert(QStringLiteral("record_url"), base + QStringLiteral("lesson.rec"));
        // The size follows the recording, while the duration below is a fixed value that is not
        // read from it.
        record.insert(QStringLiteral("record_size"), double(bytes.size()));
        record.insert(QStringLiteral("record_duration"), 60);
        course.insert(QStringLiteral("course_record_info"), record);
        courses.replace(i, course);
    }
    m_scenario.setItem(QStringLiteral("courses"), courses);
}
