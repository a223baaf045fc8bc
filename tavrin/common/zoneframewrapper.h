#pragma once

#include <QObject>
#include <QString>

namespace MultiSdk {
class IZoneFrame;
}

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

    // Creates the media SDK's room object for the given data folder. False (and no room object)
    // when the SDK cannot create one; this build has no room SDK yet.
    bool Init(const QString &folder);
    // Releases the room object if this wrapper created one.
    void Uninit();
    bool isInited() const { return m_inited; }
    QString dataFolder() const { return m_folder; }
    // Null before a successful Init.
    MultiSdk::IZoneFrame *GetZoneFrame() const { return m_zoneFrame; }

    // The user's text for a room error code; codes without a text of their own give the unknown error.
    static QString GetErrorString(uint code);

    // The local camera's beauty and mirror effects, passed to the room object when it exists.
    void SetFaceBeautyEnabled(bool enabled);
    void SetFaceMirrorEnabled(bool enabled);
    bool IsFaceBeautyEnabled() const { return m_faceBeauty; }
    bool IsFaceMirrorEnabled() const { return m_faceMirror; }

private:
    explicit ZoneFrameWrapper(QObject *parent = nullptr);
    ~ZoneFrameWrapper() override;

    bool m_inited = false;
    QString m_folder;
    MultiSdk::IZoneFrame *m_zoneFrame = nullptr;
    bool m_faceBeauty = false;
    bool m_faceMirror = false;
};

} // namespace KX
