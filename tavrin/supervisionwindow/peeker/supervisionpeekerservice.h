#pragma once

#include "peeker.h"
#include "wyxhttpcourse.h"

#include <QList>
#include <QObject>
#include <QString>

namespace KX {

class SupervisionCourseManager;

// The live previews of the supervision window: one SDK peeker, pointed at the peek server and
// told to watch the host of every course on the page shown.
class SupervisionPeekerService : public QObject, public MultiSdk::IPeekEvent
{
    Q_OBJECT
public:
    SupervisionPeekerService(KX::SupervisionCourseManager *manager, QObject *parent = nullptr);
    ~SupervisionPeekerService() override;

    void initHostInfo(const QString &address);
    void setPeekerFilter(MultiSdk::IPeekerFilter *filter) { m_filter = filter; }
    void destroyPeeker();

    QString host() const { return m_host; }
    int port() const { return m_port; }
    bool hasPeeker() const { return m_peeker != nullptr; }

    // Called on the SDK's thread.
    void on_connect_notify(unsigned int result) override;
    void on_disconnect_notify() override;
    void on_watch_list_notify() override {}
    void on_peek_stopped_notify(unsigned int uid, unsigned int roomId) override;

signals:
    void disconnected();
    void singleUserPeekStopped(uint uid, uint roomId);

private slots:
    void updatedUserPeeker(QList<WYXHttp::MonitorCourseInfo> info, bool flush);
    void initPeeker(QList<WYXHttp::MonitorCourseInfo> courses);
    void onPagedMateChanged(int, int, QList<WYXHttp::MonitorCourseInfo> courses);

private:
    MultiSdk::IPeekFrameWork *m_peeker = nullptr;
    MultiSdk::IPeekerFilter *m_filter = nullptr;
    QString m_host;
    int m_port = -1;
};

} // namespace KX
