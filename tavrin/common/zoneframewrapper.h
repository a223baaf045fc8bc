#pragma once

#include <QObject>

namespace KX {

// The single owner of the media SDK's room object; its signals are the room's events.
class ZoneFrameWrapper : public QObject
{
    Q_OBJECT
public:
    // GUI thread only.
    static ZoneFrameWrapper *instance();
    // Deleting the wrapper does not release the room object: Uninit does.
    static void deleteInstance();

    // Releases the room object if this wrapper created one.
    void Uninit();
    bool isInited() const { return m_inited; }

private:
    explicit ZoneFrameWrapper(QObject *parent = nullptr);
    ~ZoneFrameWrapper() override;

    bool m_inited = false;
};

} // namespace KX
