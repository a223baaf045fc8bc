#pragma once

#include <QSizeF>
#include <QString>

// What an open learns about a file: page 0's size in points, the page count and the digest that
// names the file's cache folder.
struct KXPdfFileInfo
{
    QString path;
    QSizeF pageSize = QSizeF(1, 1);
    int pageCount = 0;
    QString md5;

    QString toString() const;
};
