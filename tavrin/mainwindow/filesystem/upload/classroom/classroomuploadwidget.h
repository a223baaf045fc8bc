#pragma once

#include "filesystemuploadwidget.h"
#include "http_wyx/finishdata.h"
#include "http_wyx/wyxhttpcommon.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QUuid>

class QTimer;

namespace KX {

class UploadFileInfoItem;

// The upload list of a class: remembers the files it was given, waits until each is on the
// cloud disk, then asks for the file's record once a second (five times at most) until the
// server has it ready, hands the record on and closes itself when nothing is left to wait for.
class ClassRoomUploadWidget : public FileSystemUploadWidget
{
    Q_OBJECT
public:
    explicit ClassRoomUploadWidget(QWidget *canvas);
    ~ClassRoomUploadWidget() override;

    bool addUploadFile(const QString &folder, const QString &localPath, bool isPublic) override;
    // In-class files go to the user's own area unless the caller says otherwise.
    void uploadFiles(const QString &folder, const QStringList &localPaths, bool isPublic = false);

    static constexpr int kPollMs = 1000;
    static constexpr int kMaxPolls = 5;

    QTimer *pollTimer() const { return m_pollTimer; }
    bool isIdle() const { return m_uploading.isEmpty() && m_awaiting.isEmpty(); }
    QSet<QString> uploadingPaths() const { return m_uploading; }
    QStringList awaitedPaths() const { return m_awaiting.keys(); }

signals:
    void sigFileUploadDone(WYXHttp::FileInfo info);

public slots:
    void slotOneFinished(const UploadFileInfoItem *item);
    void slotTimeout();
    void slotAllTaskFinished();
    void slotTaskRemoved(QString netPath);
    void onRequestFinished(WYXHttp::FinishData d);

private:
    struct Awaited
    {
        int polls = 0;
        bool isPublic = false;
    };
    void stopAndClose();

    QSet<QString> m_uploading;
    QMap<QString, Awaited> m_awaiting; // by cloud-disk path, polled in path order
    // Every poll's own id, so that the reply of each awaited file counts.
    QHash<QUuid, QString> m_requests;
    QTimer *m_pollTimer = nullptr;
};

} // namespace KX
