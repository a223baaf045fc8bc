/*
 * Turns each pen callback into one line of text, so that a test can compare what a pen reported,
 * and in which order, with a plain list of strings. The callbacks of both pen kinds feed one list
 * under one mutex; a test drains it with take() and reads the id of the last SPCD pen connected
 * separately.
 */
#pragma once

// Listeners that write down what the pens report, from whichever thread reports it.

#include "irobotpenenginelistener.h"
#include "ispcdpenenginelistener.h"
#include "pendata.h"

#include <QMutex>
#include <QString>
#include <QStringList>

class PenRecorder : public KX::IRobotPenEngineListener, public KX::ISPCDPenEngineListener
{
public:
    // Swaps the list out under the lock, so each line is handed over once and the next call starts
    // with what came since.
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        QStringList out;
        out.swap(m_lines);
        return out;
    }
    std::string lastPenId() const
    {
        QMutexLocker lock(&m_mutex);
        return m_penId;
    }

    void onRobotPenFound(const std::string &name) override { add("found " + QString::fromStdString(name)); }
    void onRobotPenConnected(const std::string &name) override { add("connected " + QString::fromStdString(name)); }
    void onRobotPenConnectFailed() override { add("failed"); }
    void onRobotPenDisconnected() override { add("disconnected"); }
    void onRobotPenNotify(int code) override { add(QStringLiteral("notify %1").arg(code)); }
    void onRobotPenDown(int x, int y) override { add(QStringLiteral("down %1 %2").arg(x).arg(y)); }
    void onRobotPenUp(int x, int y) override { add(QStringLiteral("up %1 %2").arg(x).arg(y)); }
    void onRobotPenMove(const KX::PenData *d) override { move(d); }
    void onRobotPenChanged(int status) override { add(QStringLiteral("changed %1").arg(status)); }

    void onSPCDPenConnected(const std::string &penId, int a, int b, int c, const std::string &value, int d) override
    {
        {
            // Held in its own scope: add() locks the same mutex, which isn't recursive, so calling
            // it with this lock still held would deadlock.
            QMutexLocker lock(&m_mutex);
            m_penId = penId;
        }
        add(QStringLiteral("connected %1 %2 %3 %4 %5").arg(a).arg(b).arg(c).arg(QString::fromStdString(value)).arg(d));
    }
    void onSPCDPenDisconnected(const std::string &penId, int, int, int) override
    {
        add("disconnected " + QString::fromStdString(penId));
    }
    void onSPCDPenMove(const KX::PenData *d) override { move(d); }
    void onSPCDPenDown() override { add("down"); }
    void onSPCDPenUp() override { add("up"); }

private:
    void move(const KX::PenData *d)
    {
        // The values are turned into text here, so the pen data needn't outlive the callback.
        add(QStringLiteral("move %1 %2,%3 %4,%5 %6")
                .arg(d->status)
                .arg(d->x1)
                .arg(d->y1)
                .arg(d->x2)
                .arg(d->y2)
                .arg(d->pressure));
    }
    void add(const QString &line)
    {
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    std::string m_penId;
};
