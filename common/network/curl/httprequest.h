#pragma once

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QString>

#include <memory>

struct curl_slist;

namespace KX {

// Keys of the header-name table.
enum HttpHeaderKey {
    HeaderContentType = 0,
    HeaderContentLength = 1,
    HeaderConnection = 9,
};

struct HttpHeaderName
{
    static QString name(int key);
};

QString makeHeaderLine(int key, const QString &value);
QString makeHeaderLine(const QString &name, const QString &value);

enum HttpMethod {
    Get = 0,
    Post = 1,
    ProgressGet = 2,
};

// What to send: URL, header lines (name:value, Latin-1) and body.
// Copies keep their own lines; the libcurl list is built from them on demand and freed with the
// request that built it, so no copy can be left holding a list another one freed.
class HttpRequest
{
public:
    HttpRequest();
    HttpRequest(const HttpRequest &other);
    HttpRequest &operator=(const HttpRequest &other);
    ~HttpRequest();

    void setUrl(const QString &url);
    QString url() const;
    void setBody(const QByteArray &body);
    const QByteArray &body() const;

    // The lines as a libcurl list; valid until the request changes or is destroyed.
    curl_slist *header() const;
    QList<QByteArray> headerLines() const { return m_lines; }
    bool hasHeaderLine(const QByteArray &line) const { return m_lines.contains(line); }
    void addHeader(const QString &line);
    // Drops every line whose name (before the colon) matches, ignoring case.
    void removeHeader(const QString &name);
    void addSessionHeaders();

    QString baseUrl() const;
    QString routing() const;
    QString description() const;

    // The ten session lines, as the front end sends them.
    static QList<QByteArray> sessionHeaderLines();

private:
    void invalidate() const;

    QList<QByteArray> m_lines;
    QByteArray m_body;
    QString m_url;
    mutable curl_slist *m_list = nullptr;
};

QDebug operator<<(QDebug debug, const HttpRequest &request);

} // namespace KX
