#pragma once

#include "http_wyx/commonheaders.h"
#include "psingleton.h"
#include "pwyxbaserequest.h"

#include <QJsonObject>
#include <QSharedPointer>

class PCourse;
class QNetworkRequest;

// The course manager: the current course and the session headers of every API request.
class PCourseManager : public PWyxBaseRequest, public PSingleton<PCourseManager>
{
    Q_OBJECT
public:
    PCourseManager();

    // Lets the request road ask this manager and the login manager for the session headers.
    // Called once at start-up, before the first API request.
    static void installRequestHeaderHooks();

    WYXHttp::CommonHeaders getCommonHeaders();
    void setRequestHeaders(QNetworkRequest &request);
    QJsonObject getRequestHeaderObject();

    // Never null: without a current course an empty one becomes current.
    QSharedPointer<PCourse> getCurrentCourse();
    void setCurrentCourse(const QSharedPointer<PCourse> &course) { m_currentCourse = course; }

private:
    QSharedPointer<PCourse> m_currentCourse;
};
