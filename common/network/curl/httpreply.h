#pragma once

#include "httprequest.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

namespace KX {

// One exchange of the libcurl front end, filled by the HTTP thread while the transfer runs.
class HttpReply : public QObject
{
    Q_OBJECT
public:
    enum EndReason {
        Finished = 0,
        ProgressStopped = 1,
        NetError = 2,
    };

    explicit HttpReply(QObject *parent = nullptr);

    virtual void writeResponse(const char *data, int size);
    virtual void writeHeader(const char *data, int size);

    void setRequest(const HttpRequest &request);
    const HttpRequest &request() const { return m_request; }
    HttpRequest &mutableRequest() { return m_request; }
    void setMethod(int method) { m_method = method; }
    int method() const { return m_method; }
    void setCurlCode(int code) { m_curlCode = code; }
    int curlCode() const { return m_curlCode; }
    void setHttpError(int status) { m_httpStatus = status; }
    int httpError() const { return m_httpStatus; }
    bool isError() const;
    QString errorText() const;
    void setStopped(bool stopped);
    bool isStopped() const;
    QByteArray response() const { return m_resp; }
    QByteArray responseHeader() const { return m_header; }
    bool switchToFallback();

    // Hops followed so far on this transfer; the HTTP thread follows redirects itself.
    int redirectCount() const { return m_redirects; }
    void setRedirectCount(int count) { m_redirects = count; }
    // The host the session lines were built for; they never go to another one.
    QString originHost() const { return m_originHost; }

    QStringList fallbackHosts;
    QByteArray m_resp;

signals:
    void modify(QByteArray data);
    void finished();
    void netError();
    void progressStopped();
    void terminated(int reason);

private:
    QByteArray m_header;
    HttpRequest m_request;
    int m_method = Get;
    int m_curlCode = 0;
    int m_httpStatus = 200;
    int m_redirects = 0;
    QString m_originHost;
    bool m_stopped = false;
    mutable QMutex m_lock;
};

class HttpProgressReply : public HttpReply
{
    Q_OBJECT
public:
    explicit HttpProgressReply(QObject *parent = nullptr);

    void writeResponse(const char *data, int size) override;
    qint64 totalBytes() const { return m_total; }
    qint64 receivedBytes() const { return m_received; }
    void setProgress(qint64 total, qint64 received);

signals:
    void progressChanged();

private:
    qint64 m_total = 0;
    qint64 m_received = 0;
};

} // namespace KX
