#pragma once

#include "prequesaction.h"

#include <QPointer>

#include <memory>

class QFile;

// The HEAD request of a download, or the GET of one byte range of it. No session headers.
class PDownloadRequestAction : public PRequesAction
{
    Q_OBJECT
public:
    enum Type {
        TYPE_HEAD = 0,
        TYPE_PART = 1,
    };

    explicit PDownloadRequestAction(const QString &url, QObject *parent = nullptr);
    PDownloadRequestAction(const QString &url, qint64 begin, qint64 end, QObject *parent = nullptr);

    QString getActionName() const override;
    int httpType() const override;
    QNetworkRequest buildRequest() override;
    bool isByteStream() const override { return true; }

    int type() const { return m_type; }
    qint64 begin() const { return m_begin; }
    qint64 end() const { return m_end; }

    // The body of a range goes into this file at its place as it arrives, so no chunk is held
    // whole in memory; only an answer for exactly the asked range is written.
    void setTarget(std::shared_ptr<QFile> file);
    // Body bytes of a result: those written into the target, or those in the record.
    static qint64 bodySize(const PRequesDefines::Data &data);

    void replyStarted(QNetworkReply *reply) override;

protected:
    QByteArray readBody(QNetworkReply *reply) override;

private:
    void takeBytes(QNetworkReply *reply);
    bool headAccepted(QNetworkReply *reply, QString &why) const;
    void refuse(const QString &why);

    int m_type = TYPE_HEAD;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    QString m_url;
    std::shared_ptr<QFile> m_target;
    QByteArray m_buffer;
    qint64 m_received = 0;
    bool m_headChecked = false;
    bool m_refused = false;
};
