#pragma once

#include <QCoreApplication>
#include <QEvent>

// Closed web pages are deleted later; they must be gone before the engine's profile goes with
// the application object, or its teardown crashes. Call after the tests, before the
// application object is destroyed.
// A page deleted from another object's deletion is itself deleted later: a few rounds let the
// chain run out.
inline void letClosedPagesGo()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
