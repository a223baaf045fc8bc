#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// PDFs made at test time: pages of 595 x 842 points, each filled in its own colour under a
// heading with its number.
namespace PdfCwFixture {

QColor pageColour(int page);
bool writeColouredPdf(const QString &path, int pages);
QByteArray colouredPdf(int pages);
// Whether two colours are alike within what scaling and colour conversion change.
bool near(const QColor &a, const QColor &b, int tolerance = 24);

} // namespace PdfCwFixture
