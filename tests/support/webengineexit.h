#pragma once

#include <QCoreApplication>
#include <QEvent>

// Closed web pages are deleted later; they must be gone before the engine's profile goes with
// the application object, or its teardown crashes. Call after the tests, before the
// application object is destroyed.
inline void letClosedPagesGo()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
