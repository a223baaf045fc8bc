#pragma once

#include "http_wyx/finishdata.h"
#include "http_wyx/wyxhttpcourse.h"
#include "psingleton.h"

#include <QList>
#include <QObject>
#include <QUuid>

// The students of the current course, for the roster and for whoever needs a student's name or
// group by user id. The course manager sends the member-list request; only the answer to the
// newest request counts.
class PCourseUserManager : public QObject, public PSingleton<PCourseUserManager>
{
    Q_OBJECT
public:
    explicit PCourseUserManager(QObject *parent = nullptr);

    void requestStudents();

    QList<WYXHttp::MemberInfo> getStudentList() const { return m_studentList; }
    // Online students, as counted with the last list.
    int getStudentCount() const { return m_studentCount; }
    // An empty record when no student has that uid.
    WYXHttp::MemberInfo getStudentInfo(int uid) const;

    // Leaving a room drops the list; the count and the request id stay.
    void uninitialize() override;

signals:
    void sigRequestStudensFinished(bool ok);

public slots:
    void onRequestFinished(WYXHttp::FinishData data);

private:
    QList<WYXHttp::MemberInfo> m_studentList;
    int m_studentCount = 0;
    QUuid m_requestUuid;
};
