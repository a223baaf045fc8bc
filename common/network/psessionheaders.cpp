/*
 * Builds the set of session headers and writes it onto a network request. gather() turns an
 * identity plus device and program values into a header structure, setApiHeaders() adds the
 * course, and setRawHeaders() writes the pairs out. The account values come through one shared
 * atomic provider pointer, so it can be read on one thread while another installs it.
 */
#include "psessionheaders.h"

#include "systeminfo.h"
#include "wyxlog.h"

#include "pplatformutils.h"
#include "pversion.h"

#include <QCoreApplication>
#include <QNetworkRequest>

#include <atomic>

namespace {
std::atomic<const PSessionHeaders::Provider *> g_provider{nullptr};
} // namespace

void PSessionHeaders::installProvider(const Provider *provider)
{
    // The exchange swaps and returns the old pointer in one step. Installing the same provider
    // again, or the first one, logs nothing.
    const Provider *previous = g_provider.exchange(provider);
    if (previous && previous != provider)
        LOG_INFO(QStringLiteral("session headers:provider replaced"));
}

const PSessionHeaders::Provider *PSessionHeaders::provider() { return g_provider.load(); }

PSessionHeaders::Identity PSessionHeaders::identity()
{
    const Provider *source = provider();
    // With no provider the result is the default identity: uid 0, an empty token and org id -1.
    return source ? source->identity() : Identity();
}

void PSessionHeaders::setApiHeaders(QNetworkRequest &request)
{
    // Loaded once, so identity and course come from the same provider even if another is installed
    // in between.
    const Provider *source = provider();
    if (!source) {
        // Without the account model the frame is still complete, with the values of no session.
        static std::atomic<bool> warned{false};
        // exchange() returns the old value, so only the first call logs, even when threads arrive
        // together.
        if (!warned.exchange(true))
            LOG_WARNING(QStringLiteral("session headers:provider=none"));
        setRawHeaders(request, gather(Identity()));
        return;
    }
    WYXHttp::CommonHeaders headers = gather(source->identity());
    // gather() leaves the course unset because an Identity does not hold it, so it has to be
    // filled in before the headers are written.
    headers.courseid = source->currentCourseId();
    setRawHeaders(request, headers);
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
    // Only the success of the call matters here; the details written to wifi are not used.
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
