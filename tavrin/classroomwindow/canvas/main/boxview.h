#pragma once

#include "qmlwidget.h"

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QVariant>

class QTabletEvent;

namespace KX {

// A pop-up box of a tool-bar button: shown while the pointer is over the button or the box,
// hidden 250 ms after it has left both. Opens to the left of its button, or under it when
// vertical. The QML root carries "$minimal", "$vertical", "$boardColor", "$saveDataEnable".
class BoxView : public QmlWidget
{
    Q_OBJECT
public:
    static constexpr int HideDelayMs = 250;

    BoxView(const QString &qml, QWidget *anchor, QWidget *parent);

    void setVertical(bool vertical);
    bool isVertical() const { return m_vertical; }
    void setMinimal(bool minimal);
    void setSaveDataEnable(bool enable);
    void setBoardColor(int boardColor);
    // Puts every choice of the box back to its default.
    void reset();
    QWidget *anchorWidget() const { return m_anchor; }
    QTimer *hideTimer() { return &m_hideTimer; }

    // Root properties; an absent root reads as an invalid value and ignores writes.
    void setRootProperty(const char *name, const QVariant &value);
    QVariant rootProperty(const char *name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    // Re-emits a QML root signal as one of the box's own.
    void forwardSignal(const char *qmlSignal, const char *ownSignal);

private:
    void place();
    void fitToRoot();

    QPointer<QWidget> m_anchor;
    bool m_vertical = false;
    QTimer m_hideTimer;
    QPoint m_lastTabletPos;
};

} // namespace KX
