#pragma once

#include "devicebackend.h"

#include <QMap>
#include <QSize>
#include <QTimer>

#include <mutex>
#include <vector>

namespace zedur {

// Devices for tests: a table of names per kind, the outcome of every open and test, the
// microphone's level and a synthetic camera (a red picture with a white bar that moves one step
// per picture). Its camera pictures come on the thread that made it: one on the event loop's
// next pass after opening, one per pushFrame and, with a frame interval, one per tick.
class ScriptedDeviceBackend : public DeviceBackend
{
public:
    ScriptedDeviceBackend();
    ~ScriptedDeviceBackend() override;

    // Nameless entries are dropped, as the system's would be. A kind with devices starts at
    // volume 128; the one in use is the first until inUse or select says otherwise.
    void setDevices(DeviceKind kind, const QStringList &names);
    // The device the system uses without being told; not a selection.
    void setInUse(DeviceKind kind, const QString &name);
    void setMicTestResult(bool ok) { m_micTestOk = ok; }
    void setSpeakerTestResult(bool ok) { m_speakerTestOk = ok; }
    void setCameraOpenResult(bool ok) { m_cameraOk = ok; }
    void setMicLevel(quint16 level) { m_micLevel = level; }
    // 0: no ticking (the default), pictures only at opening and on pushFrame.
    void setFrameInterval(int ms);
    void pushFrame();

    // What the room object asked for.
    QString selected(DeviceKind kind) const { return m_selected.value(int(kind)); }
    int selectCount() const { return m_selectCount; }
    bool micTestRunning() const { return m_micTest; }
    QString speakerTestFile() const { return m_speakerFile; }
    bool cameraOpen() const { return bool(m_sink); }
    QSize cameraSize() const { return QSize(m_width, m_height); }
    int framesSent() const { return m_frame; }

    QStringList devices(DeviceKind kind) override;
    QString current(DeviceKind kind) override;
    bool select(DeviceKind kind, const QString &name) override;
    int volume(DeviceKind kind) override;
    bool setVolume(DeviceKind kind, int volume) override;
    std::optional<quint16> micLevel() override;
    bool startMicTest() override;
    void stopMicTest() override;
    bool startSpeakerTest(const QString &file) override;
    void stopSpeakerTest() override;
    bool openCamera(int width, int height, FrameSink sink) override;
    void closeCamera() override;

private:
    void sendFrame();

    QMap<int, QStringList> m_devices;
    QMap<int, QString> m_inUse;
    QMap<int, QString> m_selected;
    QMap<int, int> m_volumes;
    int m_selectCount = 0;
    bool m_micTestOk = true;
    bool m_speakerTestOk = true;
    bool m_cameraOk = true;
    bool m_micTest = false;
    QString m_speakerFile;
    quint16 m_micLevel = 0;
    FrameSink m_sink;
    int m_width = 0;
    int m_height = 0;
    int m_frame = 0;
    std::vector<unsigned char> m_y, m_u, m_v;
    QTimer m_ticker;
};

} // namespace zedur
