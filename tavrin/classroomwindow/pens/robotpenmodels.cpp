/*
 * Looks up pen models in a fixed table and reads a model id out of a raw device record.
 */
#include "robotpenmodels.h"

namespace KX {

namespace {
const std::map<quint16, int> kModels{{0x6002, 6},  {0x600D, 13}, {0x600E, 14}, {0x6021, 33},
                                     {0x602A, 42}, {0x6030, 48}, {0x604A, 74}};
}

const std::map<quint16, int> &RobotPenModels::table() { return kModels; }

bool RobotPenModels::isSupported(quint16 modelId) { return kModels.count(modelId) != 0; }

int RobotPenModels::deviceType(quint16 modelId)
{
    const auto it = kModels.find(modelId);
    return it == kModels.end() ? -1 : it->second;
}

bool RobotPenModels::modelIdOf(const unsigned char *record, int size, quint16 *modelId)
{
    // On refusal *modelId stays untouched. Bytes 0x21, 0x60 give 0x6021, which the table maps to
    // 33.
    if (!record || size < kDeviceRecordSize || !modelId)
        return false;
    *modelId = quint16(record[522] | (record[523] << 8));
    return true;
}

} // namespace KX
