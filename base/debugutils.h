#pragma once

#include <QDebug>
#include <QString>

// Writes the message as an info line of Qt's logger when the condition does not hold.
inline void qLogAssertImpl(bool condition, const QString &message)
{
    if (!condition)
        QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).info().noquote() << message;
}
