#pragma once

#include <QObject>

namespace KX {

// The "helper" context property of every QML view: tool tips and the rendering mode.
class QmlHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sw READ sw NOTIFY softwareRenderingChanged)
public:
    explicit QmlHelper(QObject *parent = nullptr);

    // Whether the program renders with software OpenGL (chosen at start, so it never changes).
    bool sw() const;

signals:
    void softwareRenderingChanged();

public slots:
    // Called by a "_tooltip_" item: shows its "tooltip" text at its top-right corner.
    void onTooltipAboutToShow();
    void onTooltipAboutToHide();
};

} // namespace KX
