#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace WYXHttp {

// What the listeners of a request owner receive, once per request.
struct FinishData
{
    QUuid uuid;
    bool success = false;
    bool requestOk = false;
    int code = 0;
    QString msg;
    int httpStatus = 0; // the HTTP status of the answer, 0 when none came
    QVariant data;
};

} // namespace WYXHttp

Q_DECLARE_METATYPE(WYXHttp::FinishData)
