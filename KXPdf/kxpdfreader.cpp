/*
 * Forwards the public calls to a private object that holds the file state, the request lists and
 * the image cache, which keeps them out of the exported header.
 */
#include "kxpdfreader.h"

#include "kxpdfreaderprivate.h"

KXPdfReader::KXPdfReader(QObject *parent) : QObject(parent), d(new KXPdfReaderPrivate(this)) {}

KXPdfReader::~KXPdfReader()
{
    d->close();
    // The private object has no QObject parent, so it is deleted by hand.
    delete d;
}

bool KXPdfReader::open(const QString &path)
{
    return d->open(path);
}

void KXPdfReader::close()
{
    d->close();
}

bool KXPdfReader::isOpen() const
{
    return d->m_isOpen;
}

int KXPdfReader::getPageCount() const
{
    return d->m_fileInfo.pageCount;
}

QSizeF KXPdfReader::getDefaultPageSize() const
{
    return d->m_fileInfo.pageSize;
}

QString KXPdfReader::getFilePath() const
{
    return d->m_fileInfo.path;
}

QString KXPdfReader::getVersion() const
{
    return QStringLiteral("1.0.0");
}

QImage KXPdfReader::getPagePixmap(int page, const QSize &size, bool focus)
{
    return d->getPagePixmap(page, size, focus);
}
