// The side file of a resumable download ("P.cfg.ini", an ini file the program wrote earlier and
// anything else may have changed since) and the missing-chunk list it holds.
#include "fuzzsupport.h"
#include "pdownloadconfig.h"
#include "prangedata.h"

#include <QFile>

#include <climits>

namespace {

// Hands out a bounded number of chunks, writes some back and releases the others.
void exercise(PRangeData &ranges)
{
    ranges.toString();
    for (int i = 0; i < 32; ++i) {
        bool ok = false;
        const quint64 index = ranges.getFreeIndex(ok);
        if (!ok)
            break;
        if (i % 3 == 0)
            ranges.release(index);
        else
            ranges.remove(index);
    }
    if (!ranges.ranges().isEmpty()) {
        const PRangeData::Range first = ranges.ranges().first();
        PRangeData::split(first, first.first + (first.second - first.first) / 2);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    fuzz::scratchDir(); // made before the first input, removed at exit
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content = fuzz::bytes(data, size);

    PRangeData direct(QString::fromUtf8(content));
    // What was read is written back the same way. Indexes are stored as 32-bit numbers, and a
    // negative one read from an old file widens past that, so only the ones in range come back.
    const bool storable = !direct.ranges().isEmpty() && direct.ranges().last().second <= quint64(INT_MAX);
    if (direct.isValid() && storable)
        fuzz::check(PRangeData(direct.toString()).toString() == direct.toString(), "range text does not read back");
    exercise(direct);

    const QString target = fuzz::scratchDir().filePath(QStringLiteral("file.bin"));
    QFile side(target + QStringLiteral(".cfg.ini"));
    if (!side.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    side.write(content);
    side.close();

    PDownloadConfig config(target);
    config.isValid();
    config.isFinished();
    const quint64 count = config.chunkCount();
    for (quint64 index : {quint64(0), count > 0 ? count - 1 : 0, count, ~quint64(0)}) {
        bool ok = false;
        const quint64 offset = config.chunkOffset(index, ok);
        const quint64 length = config.chunkLength(index);
        if (ok && index < count)
            fuzz::check(offset + length <= config.fileSize() || config.fileSize() == 0, "chunk beyond the file");
    }
    PRangeData ranges = config.rangeData();
    exercise(ranges);
    return 0;
}
