#pragma once

#include "h5cwbridge.h"

#include <QWebEngineUrlRequestInterceptor>

namespace KX {

// Blocks the page's bridge requests and hands each one over as a message. Installed on the
// page of its own view only, so other web views keep their requests and interceptors.
class H5CWUrlInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    explicit H5CWUrlInterceptor(QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    void signal_urlRequestInfo(QString type, QMap<QString, QString> param_map);
};

} // namespace KX

