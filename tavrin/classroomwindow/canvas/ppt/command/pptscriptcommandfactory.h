#pragma once

#include "pptpageprotocol.h"

#include <QObject>
#include <QVector>

namespace KX {

class PPTScriptCommand;

// What the factory reads of its deck view.
class PPTDeckState
{
public:
    virtual ~PPTDeckState() = default;
    virtual bool isPlaying() const = 0;
    virtual PPTProgressInfo currentProgress() const = 0;
    // Entry i-1 is the last step of slide i.
    virtual QVector<int> clickCounts() const = 0;
};

// Chooses the script command for a requested move from the page version, the position and the
// click counts. Commands are created with the owner as parent.
class PPTScriptCommandFactory
{
public:
    enum Kind { Jump = 0, StepBack = 2 };

    PPTScriptCommandFactory(const PPTDeckState *deck, QObject *owner) : deck_(deck), owner_(owner) {}

    void setVersion(int version) { version_ = version; }
    int version() const { return version_; }

    PPTScriptCommand *createCommand(int kind, int slide, int step) const;
    PPTScriptCommand *createGotoCommand(int slide, int step) const;
    PPTScriptCommand *createGotoCommandV1(int slide, int step) const;

private:
    int version_ = 0;
    const PPTDeckState *deck_;
    QObject *owner_;
};

} // namespace KX
