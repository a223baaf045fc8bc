/*
 * Keeps one SDK peeker watching the hosts of the page on show. Signals from the course manager
 * bring the page's courses; the first non-empty list creates and starts the peeker, and later ones
 * only replace its watch list until destroyPeeker drops it. The server address and the peeker
 * filter are read only at that start, so both have to be set before the first page arrives.
 */
#include "supervisionpeekerservice.h"

#include "ploginmanager.h"
#include "supervisioncoursemanager.h"
#include "supervisionpagesize.h"
#include "wyxlog.h"

#include <vector>

namespace KX {
namespace {
// The hosts of the page in page order. The list has room for a page; only the courses that fit
// it are watched, so the count handed on is never more than the entries filled in.
std::vector<int> watchedUsers(const QList<WYXHttp::MonitorCourseInfo> &courses)
{
    const int pageSize = supervisionPageSize();
    std::vector<int> uids;
    uids.reserve(size_t(pageSize));
    for (int i = 0; i < qMin(pageSize, courses.size()); ++i)
        uids.push_back(courses.at(i).host_uid);
    return uids;
}
} // namespace

SupervisionPeekerService::SupervisionPeekerService(KX::SupervisionCourseManager *manager, QObject *parent)
    : QObject(parent)
{
    connect(manager, &SupervisionCourseManager::pageMateUpdated, this, &SupervisionPeekerService::onPagedMateChanged);
    connect(manager, &SupervisionCourseManager::currentPageUpdated, this,
            [this](QList<WYXHttp::MonitorCourseInfo> courses) { updatedUserPeeker(courses, true); });
    connect(manager, &SupervisionCourseManager::currentPageUpdatedWithoutAdvance, this,
            [this](QList<WYXHttp::MonitorCourseInfo> courses) { updatedUserPeeker(courses, false); });
}

SupervisionPeekerService::~SupervisionPeekerService()
{
    // This object receives the SDK's events: never leave a peeker behind that could call it.
    destroyPeeker();
}

void SupervisionPeekerService::initHostInfo(const QString &address)
{
    const int i = address.indexOf(QLatin1Char(':'));
    if (i <= 0)
        LOG_INFO(QStringLiteral("SupervisionPeekerService::initHostInfo: wrong address"));
    // The host is what stands before the first colon and the port what follows: "peek:7000" gives
    // "peek" and 7000. Port text that is not a number becomes 0, which initPeeker logs as a port
    // below 1.
    m_host = address.left(i);
    m_port = address.mid(i + 1).toInt();
}

void SupervisionPeekerService::initPeeker(QList<WYXHttp::MonitorCourseInfo> courses)
{
    if (courses.isEmpty())
        return;
    m_peeker = MultiSdk::create_peeker();
    // The event receiver is set before start_peek so that no notification about the new connection
    // is missed.
    m_peeker->set_event(this);
    std::vector<int> uids = watchedUsers(courses);
    if (m_host.isEmpty() || m_port < 1)
        LOG_INFO(QStringLiteral("SupervisionPeekerService::initPeeker: wrong address"));
    // Held in a local so that the pointer from constData() stays valid during the start_peek call.
    const QByteArray host = m_host.toLocal8Bit();
    m_peeker->start_peek(unsigned(PLoginManager::getInstance()->getInfo().uid), host.constData(),
                         static_cast<unsigned short>(m_port), int(uids.size()), uids.data(), m_filter);
}

void SupervisionPeekerService::updatedUserPeeker(QList<WYXHttp::MonitorCourseInfo> info, bool flush)
{
    if (!m_peeker) {
        initPeeker(info);
        return;
    }
    std::vector<int> uids = watchedUsers(info);
    m_peeker->update_peek(flush, int(uids.size()), uids.data());
}

void SupervisionPeekerService::onPagedMateChanged(int, int, QList<WYXHttp::MonitorCourseInfo> courses)
{
    if (m_peeker)
        updatedUserPeeker(courses, true);
    else
        initPeeker(courses);
}

void SupervisionPeekerService::destroyPeeker()
{
    if (!m_peeker)
        return;
    MultiSdk::destroy_peeker();
    // Cleared so that a second call does nothing and the next non-empty page starts a new peeker.
    m_peeker = nullptr;
}

void SupervisionPeekerService::on_connect_notify(unsigned int)
{
    LOG_DEBUG(QStringLiteral("SupervisionPeekerService::on_connect_notify"));
}

// Emitted on the SDK's thread, so a receiver living in another thread gets it queued under Qt's
// default connection type.
void SupervisionPeekerService::on_disconnect_notify() { emit disconnected(); }

void SupervisionPeekerService::on_peek_stopped_notify(unsigned int uid, unsigned int roomId)
{
    emit singleUserPeekStopped(uid, roomId);
}

} // namespace KX
