// Opens arbitrary bytes as a PDF file through the reader's open: the description must come back
// or the open must fail, never crash. (poppler itself is not instrumented.)
#include "kxpdffileinfo.h"
#include "kxpdfutils.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quieted = [] {
        qInstallMessageHandler(quiet);
        return true;
    }();
    Q_UNUSED(quieted)
    // A static object: removed with its file when libFuzzer ends the run through exit().
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.pdf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    KXPdfFileInfo info;
    if (KXPdfUtils::loadFileInfo(path, info)) {
        // An open file always has a page and a digest.
        if (info.pageCount <= 0 || info.md5.size() != 32 || info.path != path)
            __builtin_trap();
    }
    return 0;
}
