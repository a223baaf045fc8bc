#pragma once

#include <QObject>

class QSocketNotifier;

namespace KX {

// SIGTERM and SIGINT end the program the way the single-instance message "app_exit" does: the
// event loop ends with code 0 and the normal shut-down runs (log closed, guard socket removed).
// The handler only writes one byte to a pipe; the GUI thread reads it and quits.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers once per process; later calls return the same object.
    static TerminationSignals *install();

    // The last signal number handled, 0 before any.
    int lastSignal() const { return m_lastSignal; }
    // True once a termination signal was handled: a step of start-up that ran its own event
    // loop checks it, since ending that loop alone does not end the program.
    static bool requested();

signals:
    void terminationRequested(int signalNumber);

private:
    explicit TerminationSignals(QObject *parent = nullptr);
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    int m_lastSignal = 0;
};

} // namespace KX
