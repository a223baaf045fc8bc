#pragma once

#include <QObject>

class QWebEngineView;

namespace KX {

// One move of a deck page: runs its script, then waits for the page's progress to show it done.
class PPTScriptCommand : public QObject
{
    Q_OBJECT
public:
    // Tells the owning deck view's onScriptCommandFinished, when the owner is one, that the move is done.
    explicit PPTScriptCommand(QObject *parent);

    virtual void run(QWebEngineView *view) = 0;
    virtual void checkFinished(int slide, int step, bool report_progress);

    void setSync(bool sync) { sync_ = sync; }
    bool isSync() const { return sync_; }

signals:
    void finished();

protected:
    static void runScript(QWebEngineView *view, const QString &script);

private:
    bool sync_ = true;
};

class PPTNextCommand : public PPTScriptCommand
{
    Q_OBJECT
public:
    using PPTScriptCommand::PPTScriptCommand;
    void run(QWebEngineView *view) override;
};

class PPTPrevCommand : public PPTScriptCommand
{
    Q_OBJECT
public:
    using PPTScriptCommand::PPTScriptCommand;
    void run(QWebEngineView *view) override;
};

class PPTJumpToCommand : public PPTScriptCommand
{
    Q_OBJECT
public:
    PPTJumpToCommand(int slide, int step, QObject *parent);
    void run(QWebEngineView *view) override;
    void checkFinished(int slide, int step, bool report_progress) override;

    int targetSlide() const { return slide_; }
    int targetStep() const { return step_; }

private:
    int slide_;
    int step_;
};

} // namespace KX
