#pragma once

#include <QObject>
#include <QString>

namespace KX {

class BoardPlayerCapture;
class BoardPlayerRenderer;

// Plays one board medium. This build has no player back end: it never reports playing.
class BoardPlayerEngine : public QObject
{
    Q_OBJECT
public:
    explicit BoardPlayerEngine(QObject *parent = nullptr);

    virtual void setFile(const QString &url);
    virtual void play();
    virtual void pause();
    // While started the player jumps there, otherwise it is the start position.
    virtual void seek(int seconds);
    virtual void setSpeed(double speed);
    virtual bool isStarted() const { return false; }
    virtual bool isRunning() const { return false; }
    virtual void setVideoRenderer(BoardPlayerRenderer *renderer) { m_renderer = renderer; }
    virtual void setCaptureOutput(BoardPlayerCapture *capture) { m_capture = capture; }

    void setId(quint16 id) { m_id = id; }
    quint16 id() const { return m_id; }
    void setActiveId(quint16 id) { m_activeId = id; }
    quint16 activeId() const { return m_activeId; }
    QString file() const { return m_file; }
    int startPosition() const { return m_positionSeconds; }

signals:
    void finished();
    void posChanged(int pos);
    void timeChanged(int time);

protected:
    QString m_file;
    int m_positionSeconds = 0;

private:
    quint16 m_id = 0;
    quint16 m_activeId = 0;
    BoardPlayerRenderer *m_renderer = nullptr;
    BoardPlayerCapture *m_capture = nullptr;
};

// Grabs a frame of the video it renders and saves it. Without a player back end it never finishes.
class BoardPlayerCapture : public QObject
{
    Q_OBJECT
public:
    explicit BoardPlayerCapture(QObject *parent = nullptr);

signals:
    void finished(const QString &file);
};

} // namespace KX
