#pragma once

#include "http_wyx/commonheaders.h"

#include <QString>

#include <functional>

class QNetworkRequest;

// The session frame of API requests. The values that only the account model knows (the signed-in
// user, the current course) come through hooks that the model installs at start-up, because this
// layer may not reach up to it; the device and program values are gathered here.
class PSessionHeaders
{
public:
    struct Identity
    {
        quint32 uid = 0;
        QString token;
        int org_id = -1;
    };
    using IdentitySource = std::function<Identity()>;
    using HeaderSetter = std::function<void(QNetworkRequest &)>;

    // The login record's uid, token and org id.
    static void installIdentitySource(IdentitySource source);
    // Sets the twelve session headers of an API request (the course manager's setRequestHeaders).
    static void installApiHeaderSetter(HeaderSetter setter);

    static Identity identity();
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
