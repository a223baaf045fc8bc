#pragma once

#include <QFrame>

namespace KX {

class CameraSelectionWidget;
class MicSelectionWidget;
class SpeakerSelectionWidget;

// The classroom's device pop-up under the title bar's device button: microphone, speaker and
// camera, with volumes and tests. It closes itself on a click outside.
class DeviceSeletionWidget : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceSeletionWidget(QWidget *parent = nullptr);

    MicSelectionWidget *micRow() const { return m_mic; }
    SpeakerSelectionWidget *speakerRow() const { return m_speaker; }
    CameraSelectionWidget *cameraRow() const { return m_camera; }

private:
    MicSelectionWidget *m_mic = nullptr;
    SpeakerSelectionWidget *m_speaker = nullptr;
    CameraSelectionWidget *m_camera = nullptr;
};

} // namespace KX
