#pragma once

// A player engine that plays nothing but keeps the state a real one would report, and a log of calls.
#include "boardplayerengine.h"

#include <QStringList>

class ScriptedPlayerEngine : public KX::BoardPlayerEngine
{
public:
    explicit ScriptedPlayerEngine(QObject *parent = nullptr) : KX::BoardPlayerEngine(parent) {}

    void setFile(const QString &url) override
    {
        KX::BoardPlayerEngine::setFile(url);
        calls << QStringLiteral("file ") + url;
    }
    void play() override
    {
        calls << (m_started ? QStringLiteral("resume") : QStringLiteral("start"));
        m_started = true;
        m_paused = false;
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        if (m_started)
            m_paused = true;
    }
    void seek(int seconds) override
    {
        calls << QStringLiteral("seek %1").arg(seconds);
        if (m_started)
            position = seconds;
        else
            m_positionSeconds = seconds;
    }
    void setSpeed(double speed) override { calls << QStringLiteral("speed %1").arg(speed); }
    bool isStarted() const override { return m_started; }
    bool isRunning() const override { return m_started && !m_paused; }
    void setCaptureOutput(KX::BoardPlayerCapture *capture) override
    {
        KX::BoardPlayerEngine::setCaptureOutput(capture);
        calls << QStringLiteral("capture");
    }

    // Playback reached the end: the engine is no longer started.
    void finish()
    {
        m_started = false;
        m_paused = false;
        emit finished();
    }

    QStringList calls;
    int position = 0;

private:
    bool m_started = false;
    bool m_paused = false;
};
