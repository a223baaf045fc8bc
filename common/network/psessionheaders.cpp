#include "psessionheaders.h"

#include "systeminfo.h"
#include "wyxlog.h"

#include "pplatformutils.h"
#include "pversion.h"

#include <QCoreApplication>
#include <QNetworkRequest>

namespace {
PSessionHeaders::IdentitySource &identitySource()
{
    static PSessionHeaders::IdentitySource source;
    return source;
}

PSessionHeaders::HeaderSetter &apiHeaderSetter()
{
    static PSessionHeaders::HeaderSetter setter;
    return setter;
}

} // namespace

void PSessionHeaders::installIdentitySource(IdentitySource source) { identitySource() = std::move(source); }

void PSessionHeaders::installApiHeaderSetter(HeaderSetter setter) { apiHeaderSetter() = std::move(setter); }

PSessionHeaders::Identity PSessionHeaders::identity()
{
    const IdentitySource &source = identitySource();
    return source ? source() : Identity();
}

void PSessionHeaders::setApiHeaders(QNetworkRequest &request)
{
    const HeaderSetter &setter = apiHeaderSetter();
    if (setter) {
        setter(request);
        return;
    }
    // Without the account model the frame is still complete, with the values of no session.
    static bool warned = false;
    if (!warned) {
        warned = true;
        LOG_WARNING(QStringLiteral("session headers:setter=none"));
    }
    setRawHeaders(request, gather(identity()));
}

WYXHttp::CommonHeaders PSessionHeaders::gather(const Identity &identity)
{
    WYXHttp::CommonHeaders headers;
    headers.version = PVersion::current().toFullString();
    headers.appid = QStringLiteral("3");
    headers.uid = QString::number(identity.uid);
    headers.token = identity.token;
    headers.brand = QString::fromStdString(Base::SystemInfo::GetBrand());
    headers.model = QString::fromStdString(Base::SystemInfo::GetModel());
    headers.type = QStringLiteral("1");
    Base::WifiInfo wifi;
    headers.nettype = Base::SystemInfo::GetConnectedWifiInfo(wifi) ? QStringLiteral("5") : QStringLiteral("6");
    headers.sysver = PPlatformUtils::getSysVersion();
    headers.orgid = QString::number(identity.org_id);
    headers.compatible = QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL) ? QStringLiteral("1")
                                                                                    : QStringLiteral("0");
    return headers;
}

void PSessionHeaders::setRawHeaders(QNetworkRequest &request, const WYXHttp::CommonHeaders &headers,
                                    bool withCourse)
{
    const auto list = headers.headerList();
    for (const auto &header : list) {
        if (!withCourse && (header.first == "kx-compatible" || header.first == "kx-courseid"))
            continue;
        // An empty but non-null value: Qt drops a header whose value is null, and an empty
        // header is still part of the frame.
        QByteArray value = header.second.toLatin1();
        if (value.isNull())
            value = QByteArray("");
        request.setRawHeader(header.first, value);
    }
}

const char *PSessionHeaders::userAgent()
{
    return "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/535.1 (KHTML, like Gecko) "
           "Chrome/14.0.835.163 Safari/535.1";
}
