#pragma once

#include "prequesaction.h"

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

private:
    int m_type = TYPE_HEAD;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    QString m_url;
};
