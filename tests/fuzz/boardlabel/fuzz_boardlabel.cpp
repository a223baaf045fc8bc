// Reads arbitrary bytes as the lines of the AI label file; every label must become a single
// folder name inside the stroke-snapshot folder. The same bytes are read as a pen device record.
#include "boardglobaldata.h"
#include "robotpenmodels.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &line : lines) {
        const QString name = KX::safeFolderName(QString::fromLocal8Bit(line).trimmed());
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            std::abort();
        for (const QChar c : name) {
            if (c.category() == QChar::Other_Control)
                std::abort();
        }
    }
    quint16 model = 0;
    const bool read = KX::RobotPenModels::modelIdOf(data, int(size), &model);
    if (read != (size >= size_t(KX::RobotPenModels::kDeviceRecordSize)))
        std::abort();
    if (read && KX::RobotPenModels::isSupported(model) != (KX::RobotPenModels::deviceType(model) != -1))
        std::abort();
    return 0;
}
