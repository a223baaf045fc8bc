/*
 * Makes PDFs whose pages can be told apart by colour. Writer and tests share one colour formula:
 * each page is filled with pageColour, and a test compares that value with a grabbed pixel through
 * near. Page indexes start at 0, while the printed headings start at 1.
 */
#include "pdfcwfixture.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdlib>

namespace PdfCwFixture {

// Hues repeat after 360 pages, but saturation then moves on a step, so a colour recurs only after
// 1800 pages. Page 2999 gets hue 193 and saturation 180.
QColor pageColour(int page)
{
    // Neighbouring pages differ clearly in hue; the cycle is long enough for the big documents.
    return QColor::fromHsv((page * 47) % 360, 90 + (page / 360) % 5 * 30, 230);
}

bool writeColouredPdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(QFont(QStringLiteral("Sans"), 40));
    const QRect page(0, 0, writer.width(), writer.height());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(page, pageColour(i));
        // A heading in the top band only: the colour tests look below it.
        painter.setPen(Qt::black);
        painter.drawText(QRect(40, 40, 400, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Page %1").arg(i + 1));
    }
    return painter.end();
}

QByteArray colouredPdf(int pages)
{
    // The directory is deleted on return, so the bytes are read into memory first.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    if (!writeColouredPdf(path, pages))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace PdfCwFixture
