/*
 * Keeps one provider function for the whole process and calls it whenever the values are
 * requested; without one the list is empty.
 */
#include "httpsessionheaders.h"

namespace KX {
namespace {
HttpSessionHeaderProvider &provider()
{
    static HttpSessionHeaderProvider p;
    return p;
}
} // namespace

void setHttpSessionHeaderProvider(HttpSessionHeaderProvider p) { provider() = std::move(p); }

QList<QPair<QString, QString>> httpSessionHeaderValues()
{
    return provider() ? provider()() : QList<QPair<QString, QString>>();
}

} // namespace KX
