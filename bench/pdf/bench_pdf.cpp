// Renders the same pages at the same sizes through KXPdfReader (empty cache), pdftoppm and
// mutool, and prints milliseconds per page, our ratio to pdftoppm, and the time of a page that
// comes from the disk cache and from the memory cache.
//
//   bench_pdf [--pages N] [--keep DIR]

#include "kxpdfreader.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

const QStringList kWords = QStringLiteral(
    "the class opens a new page while students follow the teacher who writes on the board and "
    "explains every step of the problem so that nobody gets lost before the bell rings again")
                               .split(' ');

// Advances the caller's generator, so successive calls give different text, while the fixed seeds
// of the writers repeat the same choices in every run.
QString sentence(QRandomGenerator &random, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << kWords.at(random.bounded(kWords.size()));
    return out.join(' ');
}

// At 72 dots per inch one painter unit is one point, so the coordinates in both writers are points
// on a 595 x 842 page. Size, margins and resolution are set before begin(), as the first page
// takes its layout from them.
bool beginWriter(QPdfWriter &writer, QPainter &painter)
{
    writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    return painter.begin(&writer);
}

// A plain text document: paragraphs of body text on every page.
bool writeTextPdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    // Declared after the writer, so it is destroyed first and never outlives the device it paints
    // on.
    QPainter painter;
    if (!beginWriter(writer, painter))
        return false;
    QRandomGenerator random(7);
    painter.setFont(QFont(QStringLiteral("Serif"), 11));
    for (int p = 0; p < pages; ++p) {
        // The writer already stands on its first page after begin(); a break before page 0 would
        // add a blank one.
        if (p > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Sans"), 20, QFont::Bold));
        painter.drawText(QRectF(50, 40, 495, 40), QStringLiteral("Lesson %1").arg(p + 1));
        painter.setFont(QFont(QStringLiteral("Serif"), 11));
        qreal y = 100;
        while (y < 780) {
            const QRectF box(50, y, 495, 120);
            const QString text = sentence(random, 60);
            QRectF used;
            // used receives the space the wrapped text really took, and the next paragraph starts
            // 10 points below it: one of 52 points at y 100 puts the next at 162.
            painter.drawText(box, Qt::TextWordWrap, text, &used);
            y += used.height() + 10;
        }
    }
    // Ending the painter completes the document, so its result decides whether the file counts as
    // written.
    return painter.end();
}

// A drawing-heavy document: many filled and stroked curves and short text runs per page.
bool writeVectorPdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter;
    if (!beginWriter(writer, painter))
        return false;
    QRandomGenerator random(11);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        // Small shapes all over the page, as in a diagram or a worksheet.
        for (int i = 0; i < 1500; ++i) {
            const QPointF at(random.bounded(595), random.bounded(842));
            // Gives control points from -30 to +29 points around the centre on each axis. A Bezier
            // curve stays within the hull of its control points, so each shape remains small.
            auto near = [&] {
                return at + QPointF(random.bounded(60) - 30, random.bounded(60) - 30);
            };
            QPainterPath path;
            path.moveTo(at);
            for (int c = 0; c < 3; ++c)
                path.cubicTo(near(), near(), near());
            const QColor colour = QColor::fromHsv(random.bounded(360), 160, 220);
            painter.setPen(QPen(colour.darker(), 0.5 + random.bounded(2)));
            // Every third shape is filled, 500 of the 1500. The brush persists in the painter, so
            // the others have to clear it.
            if (i % 3 == 0)
                painter.setBrush(colour);
            else
                painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        painter.setPen(Qt::black);
        for (int i = 0; i < 300; ++i) {
            painter.setFont(QFont(QStringLiteral("Sans"), 6 + random.bounded(10)));
            painter.drawText(QPointF(random.bounded(560), 10 + random.bounded(830)),
                             sentence(random, 3));
        }
    }
    return painter.end();
}

// One row of the table: a document and the pixel size at which each renderer has to draw its
// pages.
struct Case
{
    QString name;
    QString pdf;
    QSize size;
};

// Time per page with nothing cached, or -1 if the copy cannot be opened. It leaves behind the copy
// and its cached pages, which diskMsPerPage() and memoryMsPerPage() find by building the same
// path, so it has to run before them and the three names must stay alike.
double oursMsPerPage(const Case &c, int pages, const QString &work)
{
    // A fresh copy each time: its cache folder is empty.
    const QString copy = work + QStringLiteral("/ours_%1x%2_%3").arg(c.size.width()).arg(c.size.height()).arg(QFileInfo(c.pdf).fileName());
    // QFile::copy does not overwrite, and with --keep a copy from an earlier run may still be
    // there.
    QFile::remove(copy);
    QFile::copy(c.pdf, copy);
    KXPdfReader reader;
    if (!reader.open(copy))
        return -1;
    QEventLoop loop;
    // No page has the number -1, so the first wait cannot end early.
    int done = -1;
    QObject::connect(&reader, &KXPdfReader::sigReadFinished, &loop, [&](int page, const QSize &) {
        done = page;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < pages; ++p) {
        // A null pixmap means the page is not ready yet; sigReadFinished reports it later. A page
        // that is there at once needs no wait.
        if (!reader.getPagePixmap(p, c.size, true).isNull())
            continue;
        // Compares page numbers instead of waiting for one signal, so a report about another page
        // wakes the loop but does not end the wait.
        while (done != p)
            loop.exec();
    }
    // Nanoseconds to milliseconds, then per page: 400,000,000 ns for 8 pages are 50 ms.
    return timer.nsecsElapsed() / 1e6 / pages;
}

// The disk cache: a new reader of a file whose pages are all on disk.
double diskMsPerPage(const Case &c, int pages, const QString &work)
{
    const QString copy = work + QStringLiteral("/ours_%1x%2_%3").arg(c.size.width()).arg(c.size.height()).arg(QFileInfo(c.pdf).fileName());
    KXPdfReader reader;
    if (!reader.open(copy))
        return -1;
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < pages; ++p) {
        // A null result means the page would have to be rendered, so the measurement is given up
        // instead of reporting a render time as a cache time.
        if (reader.getPagePixmap(p, c.size, true).isNull())
            return -1;
    }
    return timer.nsecsElapsed() / 1e6 / pages;
}

// The untimed first request brings page 0 into this reader; the timed ones then ask the same
// reader for the same page and size.
double memoryMsPerPage(const Case &c, const QString &work)
{
    const QString copy = work + QStringLiteral("/ours_%1x%2_%3").arg(c.size.width()).arg(c.size.height()).arg(QFileInfo(c.pdf).fileName());
    KXPdfReader reader;
    if (!reader.open(copy) || reader.getPagePixmap(0, c.size, true).isNull())
        return -1;
    // One hit is too short to time well, so the total of 1000 is divided.
    const int rounds = 1000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        if (reader.getPagePixmap(0, c.size, true).isNull())
            return -1;
    }
    return timer.nsecsElapsed() / 1e6 / rounds;
}

// Times the whole command, so process start, opening the PDF and writing the images are included.
// Returns -1 if the program is not installed, runs over ten minutes or reports an error.
double toolMsPerPage(const QString &program, const QStringList &arguments, int pages)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return -1;
    QProcess process;
    // The tool's error messages go straight to our stderr, while its standard output stays out of
    // the table.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6 / pages;
}

// Negative values mark a failed or skipped measurement. Below 1 ms four decimals are kept, so a
// cache hit of 0.0123 ms does not shrink to 0.01; 48.5 prints as 48.50.
QString ms(double value)
{
    return value < 0 ? QStringLiteral("n/a") : QString::number(value, 'f', value < 1 ? 4 : 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The reader's own log lines would drown the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Debug messages and the reader's tagged lines are dropped. Info messages pass, because Qt
        // numbers QtInfoMsg above QtWarningMsg.
        if (type >= QtWarningMsg && !text.startsWith(QLatin1String("[KXPDF]")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders the same pages through KXPdfReader (empty cache), pdftoppm -png and mutool draw,\n"
        "prints milliseconds per page, the ratio of KXPdfReader to pdftoppm, and the time of a\n"
        "page served from the disk cache and from the memory cache."));
    parser.addHelpOption();
    QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("Pages per document (default 8)"),
                                   QStringLiteral("n"), QStringLiteral("8"));
    QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Work in this folder and keep its files"),
                                  QStringLiteral("dir"));
    parser.addOption(pagesOption);
    parser.addOption(keepOption);
    parser.process(app);
    // Text that is not a number converts to 0 and becomes 1 page; 9999 becomes 500.
    const int pages = qBound(1, parser.value(pagesOption).toInt(), 500);

    // Removes itself with everything in it when main() returns, which is why --keep works in
    // another folder.
    QTemporaryDir temporary;
    QString work = temporary.path();
    if (parser.isSet(keepOption)) {
        work = QDir(parser.value(keepOption)).absolutePath();
        QDir().mkpath(work);
    }
    const QString textPdf = work + QStringLiteral("/text.pdf");
    const QString vectorPdf = work + QStringLiteral("/vector.pdf");
    if (!writeTextPdf(textPdf, pages) || !writeVectorPdf(vectorPdf, pages)) {
        std::fprintf(stderr, "cannot write the sample PDFs in %s\n", qPrintable(work));
        return 1;
    }

    // Each document is drawn at two sizes, the second with four times the pixels, which shows how
    // the cost grows with resolution.
    const QList<Case> cases{
        {QStringLiteral("text"), textPdf, QSize(800, 1131)},
        {QStringLiteral("text"), textPdf, QSize(1600, 2262)},
        {QStringLiteral("vector"), vectorPdf, QSize(800, 1131)},
        {QStringLiteral("vector"), vectorPdf, QSize(1600, 2262)},
    };
    std::printf("%d pages per document; ms per page\n", pages);
    std::printf("%-8s %-10s %10s %10s %10s %8s %10s %10s\n", "document", "size", "KXPdf", "pdftoppm",
                "mutool", "ratio", "disk", "memory");
    bool ok = true;
    for (const Case &c : cases) {
        const QString w = QString::number(c.size.width()), h = QString::number(c.size.height());
        const QString out = work + QStringLiteral("/tool_%1_%2").arg(c.name, w);
        // This call must come first: the next two read the copy and the cache it has just filled.
        const double ours = oursMsPerPage(c, pages, work);
        const double disk = diskMsPerPage(c, pages, work);
        const double memory = memoryMsPerPage(c, work);
        // Giving both -scale-to-x and -scale-to-y fixes the exact pixel size, so the tool draws as
        // many pixels as the reader was asked for.
        const double poppler = toolMsPerPage(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-scale-to-x"), w, QStringLiteral("-scale-to-y"), h,
             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(pages),
             c.pdf, out + QStringLiteral("_pdftoppm")},
            pages);
        // -f makes mutool meet both -w and -h exactly. The %d in the output name is left for
        // mutool, which puts the page number there.
        const double mupdf = toolMsPerPage(
            QStringLiteral("mutool"),
            {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-w"), w,
             QStringLiteral("-h"), h, QStringLiteral("-o"), out + QStringLiteral("_mutool_%d.png"), c.pdf,
             QStringLiteral("1-%1").arg(pages)},
            pages);
        // 55 ms against 50 ms gives 1.10; above 1 the reader is slower. Without both times there
        // is no ratio.
        const QString ratio = ours > 0 && poppler > 0 ? QString::number(ours / poppler, 'f', 2)
                                                       : QStringLiteral("n/a");
        // Only the reader's own results count here, so a machine without pdftoppm or mutool still
        // gets exit code 0.
        ok = ok && ours > 0 && disk > 0 && memory >= 0;
        std::printf("%-8s %-10s %10s %10s %10s %8s %10s %10s\n", qPrintable(c.name),
                    qPrintable(w + 'x' + h), qPrintable(ms(ours)), qPrintable(ms(poppler)),
                    qPrintable(ms(mupdf)), qPrintable(ratio), qPrintable(ms(disk)),
                    qPrintable(ms(memory)));
        // A row can take long to measure; flushing shows it at once even when the output goes to a
        // pipe or file.
        std::fflush(stdout);
    }
    // The goals are printed for the person reading the table and do not affect the exit code.
    std::printf("goals: ratio to pdftoppm <= 1.1; disk and memory cache under 5 ms per page\n");
    return ok ? 0 : 1;
}
