#pragma once

#include "http_wyx/commonheaders.h"

#include <QString>

class QNetworkRequest;

// The session frame of API requests. The values that only the account model knows (the signed-in
// user, the current course) come from one provider that the program installs at start-up,
// because this layer may not reach up to it; the device and program values are gathered here.
class PSessionHeaders
{
public:
    struct Identity
    {
        quint32 uid = 0;
        QString token;
        int org_id = -1;
    };

    class Provider
    {
    public:
        virtual ~Provider() = default;
        // The login record's uid, token and org id. Also asked from the HTTP thread.
        virtual Identity identity() const = 0;
        virtual QString currentCourseId() const = 0;
    };

    // The one provider (not owned; it outlives every request). Until one is installed, requests
    // carry the values of no session.
    static void installProvider(const Provider *provider);
    static const Provider *provider();

    static Identity identity();
    // Sets the twelve session headers of an API request.
    static void setApiHeaders(QNetworkRequest &request);

    // Every value but the course: version, appid, uid, token, brand, model, type, nettype,
    // sysver, orgid, compatible.
    static WYXHttp::CommonHeaders gather(const Identity &identity);
    // Sets the headers in sending order, each value as Latin-1; withCourse false leaves out
    // kx-compatible and kx-courseid.
    static void setRawHeaders(QNetworkRequest &request, const WYXHttp::CommonHeaders &headers,
                              bool withCourse = true);

    static const char *userAgent();
};
