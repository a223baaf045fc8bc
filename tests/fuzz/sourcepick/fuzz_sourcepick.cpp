// Reads arbitrary bytes as what an extension source hands the program: a message of its page and
// an icon address. A pick message that is no JSON object picks nothing and never a game type;
// any other message always reaches the canvas. An icon's cache name is never empty, never "."
// or "..", and holds no separator and no control character.
#include "coursewaresourcetabbar.h"
#include "coursewaresourcewidget.h"

#include <QJsonDocument>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const bool isObject = QJsonDocument::fromJson(text.toUtf8()).isObject();
    const KX::CoursewareSourceWidget::PageChoice pick = KX::CoursewareSourceWidget::readPageMessage(6, text);
    if (pick.picked != isObject || pick.gameType != 0)
        std::abort();
    if (!KX::CoursewareSourceWidget::readPageMessage(3, text).picked)
        std::abort();

    const QString name = KX::TabWidget::iconCacheName(text);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        std::abort();
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            std::abort();
    return 0;
}
