#pragma once

#include "mediafilerecorder.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

namespace MediaFileRecorder {
class PMediaFileRecord;
}

class PLocalRecordWidget;

namespace KX {

// Text from elsewhere (a course name from the service) made fit to be one part of a file name:
// separators, "..", control characters and characters that file systems refuse become "_", so
// the name cannot leave the folder it is put in. Never empty.
QString SafeFileNamePart(const QString &text);

// The classroom window's record button and its stop: the recording file in the recording folder,
// the parameters from the settings, the start, the time bar under the button, the stop with its
// reason and the client events of both. A recording still running when it goes is stopped.
class LocalRecordControl : public QObject
{
    Q_OBJECT
public:
    // window: whose picture is recorded, the parent of the time bar and of the boxes.
    explicit LocalRecordControl(QWidget *window, QObject *parent = nullptr);
    ~LocalRecordControl() override;

    void setCourseName(const QString &name) { m_courseName = name; }

    // folder + separator + "<course>_<yyyyMMddhhmmss>.<format>", the course name made safe.
    static QString RecordFilePath(const QString &folder, const QString &courseName, const QDateTime &at,
                                  int format);
    // The parameters for a file, a resolution size and a format; false when the path does not
    // fit the record in the local 8-bit encoding.
    static bool FillRecordInfo(MediaFileRecorder::RECORD_INFO *info, const QString &path, QSize size,
                               int format);

    bool isRecording() const;
    QString localRecordFile() const { return m_localRecordFile; }
    // The folder of a recording's file as the stop toast names it: under the home, from "~".
    static QString shownFolder(const QString &file);
    MediaFileRecorder::PMediaFileRecord *recorder() const { return m_mediaFileRecord; }
    PLocalRecordWidget *timeBar() const;

    // The extra data of a start (empty reason) or stop event: {"resolution":..,"format":..[,"stop_reason":..]}.
    static QString EventExtraData(const QString &resolution, const QString &format, const QString &stopReason);

public slots:
    // The record button at bnt_pos (global) of that size was clicked.
    void OnLocalRecordClicked(const QPoint &bnt_pos, const QSize &size);
    void stopLocalRecordImp(const QString &reason);
    void slotStopLocalRecord();
    // The local user's microphone: the recording carries it only while it is on.
    void OnUserMicStateChange(bool on);
    // flow 0 is the microphone, any other the speaker.
    void onCurrentAudioDeviceChanged(const QString &name, int flow, int index);

signals:
    // After every click and every stop: whether a recording runs.
    void recordingChanged(bool recording);
    // A string-table id to show as a toast of 3000 ms; detail, when there is one, follows the
    // text (the folder a stopped recording was written to, so the user can find it).
    void toastRequested(const QString &id, const QString &detail = QString());

private slots:
    void onRecordImageStilled();
    void onMicVolumeLosted();

private:
    void postLocalRecordEvent(int id, const QString &stopReason);

    QWidget *m_window;
    MediaFileRecorder::PMediaFileRecord *m_mediaFileRecord = nullptr;
    QString m_localRecordFile;
    QString m_courseName;
    // The course the running recording began in.
    QString m_recordCourseId;
    QPointer<PLocalRecordWidget> m_localRecordWidget;
};

} // namespace KX
