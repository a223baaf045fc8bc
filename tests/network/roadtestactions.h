#pragma once

#include "pwyxbaserequest.h"
#include "pwyxbaserequestaction.h"
#include "prequester.h"

#include <QJsonObject>
#include <QStringList>

// An API action with a path and body of the test's choosing and a time-out and resend pause it
// may shorten.
class TestApiAction : public PWyxBaseRequestAction
{
    Q_OBJECT
public:
    TestApiAction(const QString &path, const QByteArray &body = "{}", int funType = 1)
        : PWyxBaseRequestAction(funType), m_path(path), m_body(body)
    {
    }
    void setTimeout(int ms) { m_timeout = ms; }
    void setRetryDelay(int ms) { m_retryDelay = ms; }
    void setByteStream(bool on) { m_byteStream = on; }

    int httpType() const override { return PRequesDefines::HTTP_POST; }
    QByteArray postData() override { return m_body; }
    QString apiPath() override { return m_path; }
    bool isByteStream() const override { return m_byteStream; }

private:
    QString m_path;
    QByteArray m_body;
    bool m_byteStream = false;
};

// A plain GET (or another method) with the road's default limits, like a download chunk.
class TestGetAction : public PRequesAction
{
    Q_OBJECT
public:
    explicit TestGetAction(const QString &url, int method = PRequesDefines::HTTP_GET)
        : PRequesAction(0), m_url(url), m_method(method)
    {
    }
    void setTimeout(int ms) { m_timeout = ms; }
    void setRetryDelay(int ms) { m_retryDelay = ms; }
    void setRange(const QByteArray &range) { m_range = range; }
    int httpType() const override { return m_method; }
    QNetworkRequest buildRequest() override
    {
        QNetworkRequest request{QUrl(m_url)};
        if (!m_range.isEmpty())
            request.setRawHeader("Range", m_range);
        return request;
    }

private:
    QString m_url;
    int m_method;
    QByteArray m_range;
};

// An owner that records its hooks in the order they ran.
class TestOwner : public PWyxBaseRequest
{
    Q_OBJECT
public:
    QStringList calls;
    QJsonObject okObject;
    int errorCode = 0;
    QString errorMsg;

protected:
    void doRequestFinishedOk(const PRequesDefines::Data &, const QJsonObject &object) override
    {
        calls << QStringLiteral("ok");
        okObject = object;
    }
    void doRequestFinishedError(const QUuid &, int code, const QString &msg) override
    {
        calls << QStringLiteral("error");
        errorCode = code;
        errorMsg = msg;
    }
    QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data) override
    {
        calls << QStringLiteral("parse");
        return PWyxBaseRequest::parseRequestFinished(data);
    }
};

// A requester that keeps every verdict and exchange it receives.
class TestRequester : public PRequester
{
    Q_OBJECT
public:
    QList<bool> verdicts;
    QList<PRequesDefines::Data> results;

protected:
    void doRequestFinished(bool ok, const PRequesDefines::Data &data) override
    {
        verdicts << ok;
        results << data;
    }
};
