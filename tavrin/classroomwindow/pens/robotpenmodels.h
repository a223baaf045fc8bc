#pragma once

#include <QtGlobal>

#include <map>

namespace KX {

// The robot pen models the classroom works with: model id -> the driver's device type code.
class RobotPenModels
{
public:
    static constexpr int kDeviceRecordSize = 524;

    static const std::map<quint16, int> &table();
    static bool isSupported(quint16 modelId);
    // -1 for a model that is not supported.
    static int deviceType(quint16 modelId);
    // The little-endian model id in bytes 522-523 of a device record; false when the record is short.
    static bool modelIdOf(const unsigned char *record, int size, quint16 *modelId);
};

} // namespace KX
