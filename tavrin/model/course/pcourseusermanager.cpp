/*
 * Asks the course manager for the current course's members and keeps the answer for lookups by
 * user id. The reply returns through the course manager's general finished signal and is matched
 * by request id.
 */
#include "pcourseusermanager.h"

#include "pcoursemanager.h"

PCourseUserManager::PCourseUserManager(QObject *parent) : QObject(parent)
{
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &PCourseUserManager::onRequestFinished);
}

void PCourseUserManager::requestStudents()
{
    PCourseManager *courses = PCourseManager::getInstance();
    m_requestUuid = courses->requestMemberList(courses->getCurrentCourseId());
}

WYXHttp::MemberInfo PCourseUserManager::getStudentInfo(int uid) const
{
    for (const WYXHttp::MemberInfo &member : m_studentList)
        if (member.uid == uid)
            return member;
    return WYXHttp::MemberInfo();
}

void PCourseUserManager::uninitialize() { m_studentList.clear(); }

void PCourseUserManager::onRequestFinished(WYXHttp::FinishData data)
{
    // The course manager's other replies pass here too.
    if (m_requestUuid.isNull() || data.uuid != m_requestUuid)
        return;
    // A failed reply leaves the previous list and count standing; listeners still get the signal,
    // with false.
    if (data.success) {
        const WYXHttp::RspMemberInfo result = data.data.value<WYXHttp::RspMemberInfo>();
        m_studentList = result.memberList;
        m_studentCount = result.onlineCount;
    }
    emit sigRequestStudensFinished(data.success);
}
