#pragma once

#include "http_wyx/wyxhttpcommon.h"
#include "http_wyx/wyxhttpcourse.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

// One course as the client knows it: the service's course record, the room data, the local
// user's group, and the flags only the running client sets. Always owned through a
// QSharedPointer; every getter hands out a copy. GUI thread only.
class PCourse : public QObject
{
    Q_OBJECT
public:
    struct Info
    {
        QString room_data;
        WYXHttp::GroupInfo course_user_info;
        WYXHttp::CourseInfo course_info;
        bool openAllMicState = false;
        bool isRealtimeCourse = true;
        float replay_speed = 1.0f;
        bool screenShareReceiving = false;
        bool screenSharing = false;
        // Read by the replay-file opener; nothing changes it.
        bool openReplayFile = true;
        bool autoSpeakWhenHandup = false;

        // Replaces the whole course-info part; an empty object changes nothing.
        void updateCourseInfo(const QJsonObject &obj);
        void updateCourseUserInfo(const QJsonObject &obj);
        void updateRoomInfo(const QJsonObject &obj);

        bool isGroupCourse() const;
        // The stage seats for students: the teacher's seat is not counted.
        int getStudentStageCount() const;
    };

    explicit PCourse(QObject *parent = nullptr);

    Info getInfo() const { return m_info; }
    WYXHttp::CourseBaseInfo getBaseInfo() const { return m_info.course_info.courseBaseInfo; }
    WYXHttp::CourseConfigInfo getConfigInfo() const { return m_info.course_info.courseConfigInfo; }
    WYXHttp::CourseRecordInfo getRecordInfo() const { return m_info.course_info.courseRecordInfo; }
    WYXHttp::FileInfo getCoursewareInfo() const { return m_info.course_info.courseWareInfo; }
    WYXHttp::GroupInfo getCourseUserInfo() const { return m_info.course_user_info; }
    QString getRoomData() const { return m_info.room_data; }

    void setCourseId(const QString &id);
    void setCurrentCourseEnterType(bool live);
    void setCurrentReplaySpeed(float speed);
    void setRoomMicOpenState(bool on);
    void setScreenShareReceiving(bool receiving) { m_info.screenShareReceiving = receiving; }
    void setScreenSharing(bool sharing) { m_info.screenSharing = sharing; }
    void setCourseFlag(bool autoSpeakWhenHandup) { m_info.autoSpeakWhenHandup = autoSpeakWhenHandup; }

    void updateCourseInfo(const QJsonObject &obj) { m_info.updateCourseInfo(obj); }
    void updateCourseUserInfo(const QJsonObject &obj) { m_info.updateCourseUserInfo(obj); }
    void updateRoomInfo(const QJsonObject &obj) { m_info.updateRoomInfo(obj); }

    QString toLogString() const;

signals:
    // type 1: the course-info part was replaced from a push update.
    void sigDataChagned(int type);

private:
    Info m_info;
};
