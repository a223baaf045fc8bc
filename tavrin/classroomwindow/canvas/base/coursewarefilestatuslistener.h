#pragma once

#include "http_wyx/finishdata.h"
#include "http_wyx/wyxhttpcommon.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

namespace KX {

class CoursewareBaseWidget;
class FileSystemNotifier;
struct CoursewareInfo;

// Waits for the service's conversion of one courseware's cloud-disk file: a first request, then
// polls every 3000 ms for a public file or pushes for a private one.
class CoursewareFileStatusListener : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 3000;

    explicit CoursewareFileStatusListener(CoursewareBaseWidget *view);

    void RequestOnce();
    void Poll();
    void Subscribe();
    void Start(bool push_only);

    QTimer *PollTimer() { return &m_pollTimer; }

signals:
    void fileTransSucceed(WYXHttp::FileInfo info);
    void fileTransFailed();

private slots:
    void onFileStatusUpdated(WYXHttp::FileInfo info);
    void onRequestFinished(WYXHttp::FinishData data);

private:
    CoursewareInfo record() const;
    QUuid sendRequest();

    FileSystemNotifier *m_notifier = nullptr;
    CoursewareBaseWidget *m_view = nullptr;
    QUuid m_pollRequestId;
    QUuid m_firstRequestId;
    QTimer m_pollTimer;
};

} // namespace KX
