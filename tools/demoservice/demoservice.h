#pragma once

#include "demoapi.h"
#include "demohttp.h"
#include "demoroomticket.h"
#include "demoscenario.h"
#include "testcertificates.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class DemoFileService;
class DemoPeek;
class DemoPush;
class DemoRoomServer;
class DemoSamples;
class QTcpSocket;
class TlsTestServer;

// The organisation's service on 127.0.0.1: the API, the file service and the push channel, each
// on a free port, over TLS with an authority made in the service's folder. When it is up it
// writes "service.json" there (addresses, the authority's file, a control token, the room
// server's ticket key file; owner-only),
// which the program reads through TAVRIN_SERVICE_FILE. A control path on the API port, guarded
// by the control token, sends push messages, switches scenario items and returns the request log.
class DemoService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString scenarioPath; // empty: the built-in scenario
        QList<QPair<QByteArray, DemoScenario::Switch>> switches;
        QString updateOffer; // see DemoUpdateOffers::install
        // The room server's ticket key (made when missing); empty: a new one in the folder.
        QString ticketKeyPath;
        // The socket of the room server (roomd) the classes are held on, told when one ends;
        // empty: none is told.
        QString roomServerSocket;
    };

    static constexpr const char *kDescriptionFile = "service.json";
    static constexpr const char *kControlHeader = "X-Demo-Control";

    explicit DemoService(QObject *parent = nullptr);
    ~DemoService() override;

    bool start(const QString &folder, const Options &options = Options());
    QString errorString() const { return m_error; }
    QString descriptionPath() const { return m_descriptionPath; }
    // Removes the description file: the service is going away.
    void stop();

    QString apiUrl() const;
    QString filesUrl() const;
    quint16 pushPort() const;
    QByteArray controlToken() const { return m_controlToken; }
    DemoScenario &scenario() { return m_scenario; }
    DemoApi &api() { return *m_api; }
    QJsonArray requestLog() const { return m_log; }

signals:
    void requestLogged(const QJsonObject &entry);

private:
    using Handler = std::function<DemoHttp::Reply(const DemoHttp::Request &)>;

    void serve(TlsTestServer *server, const QString &kind, const Handler &handler);
    void onReadyRead(QTcpSocket *socket, const QString &kind, const Handler &handler);
    // next, when given and the reply keeps the connection, takes the connection's next request.
    void send(QTcpSocket *socket, const DemoHttp::Reply &reply, bool headOnly, const std::function<void()> &next = {});
    DemoHttp::Reply apiReply(const DemoHttp::Request &request);
    DemoHttp::Reply filesReply(const DemoHttp::Request &request);
    // The reply as the path's switch changes it (delay, dropped connection, HTTP status).
    DemoHttp::Reply switched(const QByteArray &path, DemoHttp::Reply reply) const;
    DemoHttp::Reply controlReply(const DemoHttp::Request &request);
    void logRequest(const QString &kind, const DemoHttp::Request &request);
    bool writeDescription(const QString &folder);

    std::unique_ptr<TestCertificates> m_certs;
    DemoScenario m_scenario;
    DemoRoomTicket m_roomTickets;
    std::unique_ptr<DemoApi> m_api;
    TlsTestServer *m_apiServer = nullptr;
    TlsTestServer *m_filesServer = nullptr;
    DemoPush *m_push = nullptr;
    DemoRoomServer *m_roomServer = nullptr;
    DemoSamples *m_samples = nullptr;
    DemoFileService *m_fileService = nullptr;
    DemoPeek *m_peek = nullptr;
    QByteArray m_controlToken;
    QJsonArray m_log;
    QString m_descriptionPath;
    QString m_error;
};
