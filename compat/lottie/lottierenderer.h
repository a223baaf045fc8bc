/*
 * An interface with one render() overload for each kind of element in a Lottie animation. The
 * overload is chosen at compile time from the argument's static type, so a new element kind needs
 * a pure virtual here and an override in each concrete renderer. The base class holds just the
 * trimming mode and a stack of saved modes; drawing is left to subclasses.
 */
#ifndef LOTTIERENDERER_H
#define LOTTIERENDERER_H

#include <QStack>

class BMLayer;
class BMRect;
class BMEllipse;
class BMRound;
class BMFill;
class BMGFill;
class BMStroke;
class BMBasicTransform;
class BMShapeTransform;
class BMFreeFormShape;
class BMTrimPath;
class BMFillEffect;
class BMRepeater;

// What elements call back into while they render, in drawing order. Groups and layers wrap
// their content in saveState()/restoreState() and set the trimming state for it.
class LottieRenderer
{
public:
    enum TrimmingState { Off = 0, Simultaneous, Individual };

    virtual ~LottieRenderer() = default;

    TrimmingState trimmingState() const { return m_trimmingState; }
    void setTrimmingState(TrimmingState state) { m_trimmingState = state; }

    virtual void saveState() = 0;
    virtual void restoreState() = 0;

    virtual void render(const BMLayer &layer) = 0;
    virtual void render(const BMRect &rect) = 0;
    virtual void render(const BMEllipse &ellipse) = 0;
    virtual void render(const BMRound &round) = 0;
    virtual void render(const BMFill &fill) = 0;
    virtual void render(const BMGFill &gradient) = 0;
    virtual void render(const BMStroke &stroke) = 0;
    virtual void render(const BMBasicTransform &transform) = 0;
    virtual void render(const BMShapeTransform &transform) = 0;
    virtual void render(const BMFreeFormShape &shape) = 0;
    virtual void render(const BMTrimPath &trimPath) = 0;
    virtual void render(const BMFillEffect &effect) = 0;
    virtual void render(const BMRepeater &repeater) = 0;

protected:
    // saveState() does not do this by itself: a subclass calls this pair where the mode has to
    // follow its saved state.
    void saveTrimmingState() { m_trimStateStack.push(m_trimmingState); }
    void restoreTrimmingState()
    {
        // An unmatched restore keeps the current mode, as pop() needs a non-empty stack.
        if (!m_trimStateStack.isEmpty())
            m_trimmingState = m_trimStateStack.pop();
    }

    TrimmingState m_trimmingState = Off;

private:
    QStack<TrimmingState> m_trimStateStack;
};

#endif // LOTTIERENDERER_H
