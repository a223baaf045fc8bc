/*
 * Returns Qt's application name, which defaults to the executable's name if none was set.
 */
#include "puapptext.h"

#include <QCoreApplication>

QString PUAppText::appName()
{
    return QCoreApplication::applicationName();
}
