// Reads arbitrary bytes as a courseware's download address from the room; the name it is kept
// under must stay one name inside the cache folder: "V1_", the MD5 text, "_", then a name with
// no separator or control character that is not "." or "..".
#include "coursewarebasewidget.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString name = KX::CoursewareBaseWidget::PlainDownloadName(url);
    if (name.size() < 36 || !name.startsWith(QLatin1String("V1_")) || name.at(35) != QLatin1Char('_'))
        std::abort();
    for (int i = 3; i < 35; ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            std::abort();
    }
    const QString file = name.mid(36);
    if (file == QLatin1String(".") || file == QLatin1String(".."))
        std::abort();
    for (const QChar c : file) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            std::abort();
    }
    return 0;
}
