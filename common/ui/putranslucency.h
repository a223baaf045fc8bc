#pragma once

#include <QColor>
#include <QObject>

class QWidget;

namespace Platform {
class CompositingWatch;
}

// The kit's one answer to "can windows be see-through here?", and the switch that every window
// with a shadow or a translucent background goes through.
//
// A translucent window's clear pixels show what lies under it only where a compositing manager
// runs; elsewhere the X server shows them black. So where none runs, a window made translucent
// here paints its own colour under whatever it draws, up to its edges, and the kit's dialogs
// leave out their shadow margin. Windows follow a compositor that starts or stops later.
class PUTranslucency : public QObject
{
    Q_OBJECT
public:
    static PUTranslucency *instance();
    static bool isComposited();

    // Makes a top-level window see-through where a compositing manager runs, and opaque in
    // `fill` (its own background colour) where none does. Use this instead of setting
    // Qt::WA_TranslucentBackground on a window. A child widget gains nothing from it.
    static void setTranslucentWindow(QWidget *window, const QColor &fill);

signals:
    void compositedChanged(bool composited);

private:
    explicit PUTranslucency(QObject *parent);

    Platform::CompositingWatch *m_watch = nullptr;
};
