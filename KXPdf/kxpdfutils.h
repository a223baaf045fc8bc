#pragma once

#include "kxpdfdocument.h"
#include "kxpdffileinfo.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class KXKey;

// The seam over the renderer: the open's description of a file and the render of one page.
namespace KXPdfUtils {

enum LogLevel { Debug = 0, Critical = 1, Info = 4 };

// Poppler keeps process-wide state (its global parameters, created with the first document and
// dropped with the last) that loads and deletes on two threads would race on. Every renderer
// call runs under this lock. (A standard mutex: thread checkers see it, unlike Qt 5's.)
std::mutex &popplerLock();

// A document read through QFile (so any file name Qt can open works) that stays readable while
// the document lives. Create and destroy it with popplerLock() held.
struct OpenedDocument
{
    QFile file;
    std::unique_ptr<KXPdfDocument> document; // destroyed before the file it reads
    ~OpenedDocument();
};

// A loaded document that needs no password, or null (also when the renderer cannot be loaded).
std::unique_ptr<OpenedDocument> openDocument(const QString &path);

// Names another file to load as the renderer module (the tests' unusable one).
constexpr const char *kRendererVariable = "KXPDF_RENDERER";
// Why the renderer module could not be loaded (it is loaded now if not yet); empty when it is.
QString rendererError();

// Lower-case hexadecimal MD5 of the whole file, or a null string when it cannot be read.
QString fileMd5(const QString &path);

bool loadFileInfo(const QString &path, KXPdfFileInfo &info);
// Renders the page into the key's lock file; a render left because abort became true writes nothing.
bool render(const KXPdfDocument *document, const KXKey &key, const std::atomic<bool> *abort = nullptr);

void log(int level, const QString &text);

} // namespace KXPdfUtils
