#pragma once

#include <QImage>
#include <QSizeF>

#include <atomic>

class QIODevice;

// One loaded PDF document, as the renderer behind the library reads it. The poppler renderer is
// a module of its own (libKXPdfPoppler.so beside the library), loaded with the first document:
// poppler and the twenty libraries it brings stay out of the program's start.
class KXPdfDocument
{
public:
    virtual ~KXPdfDocument() = default;
    virtual int pageCount() const = 0;
    // The size of a page in points; an invalid size when there is no such page.
    virtual QSizeF pageSize(int page) const = 0;
    // The page drawn into exactly the given pixels on white; a null image when it fails, or when
    // abort (read while drawing) became true before the page was done.
    virtual QImage render(int page, const QSize &pixels, const std::atomic<bool> *abort = nullptr) const = 0;
};

// The module's one entry: a document read from an open device that must stay readable while the
// document lives, or null when it is no PDF or wants a password.
extern "C" {
typedef KXPdfDocument *(*KXPdfLoadDocument)(QIODevice *file);
}
#define KXPDF_LOAD_DOCUMENT_SYMBOL "kxpdf_load_document"
