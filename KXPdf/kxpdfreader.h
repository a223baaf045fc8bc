#pragma once

#include "kxpdfglobal.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

class KXPdfReaderPrivate;

// Opens one PDF file and hands out its pages as images of any size. A page that is not cached yet
// comes back null; sigReadFinished says when to ask again.
class KXPDF_EXPORT KXPdfReader : public QObject
{
    Q_OBJECT
public:
    explicit KXPdfReader(QObject *parent = nullptr);
    virtual ~KXPdfReader();

    bool open(const QString &path);
    void close();
    bool isOpen() const;
    int getPageCount() const;
    QSizeF getDefaultPageSize() const;
    QString getFilePath() const;
    QString getVersion() const;
    QImage getPagePixmap(int page, const QSize &size, bool focus);

signals:
    void sigReadFinished(int page, const QSize &size);

private:
    KXPdfReaderPrivate *d;
};
