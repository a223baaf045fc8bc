#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace KX {

using HttpSessionHeaderProvider = std::function<QList<QPair<QString, QString>>()>;

// The session header names and values that the libcurl front end sends, in order. The account
// model installs the provider once it exists; before that no session line is sent.
void setHttpSessionHeaderProvider(HttpSessionHeaderProvider provider);
QList<QPair<QString, QString>> httpSessionHeaderValues();

} // namespace KX
