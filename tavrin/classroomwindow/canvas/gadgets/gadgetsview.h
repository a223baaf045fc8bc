#pragma once

#include "gadgetsid.h"
#include "qmlwidget.h"

#include <QPoint>
#include <QVariant>

#include <optional>

namespace KX {

// A gadget floating over the canvas: places itself on its first show, can be dragged inside
// the canvas, tells its QML who owns it and offers the show, close and shake animations.
class GadgetsView : public QmlWidget
{
    Q_OBJECT
public:
    GadgetsView(const QString &qml, GadgetsId id, int placement, QWidget *parent);

    GadgetsId gadgetId() const { return m_gadgetId; }

    void playShow();
    void playClose();
    void playShake();

    bool isOwner() const;
    bool isObserver() const;
    void setOwner(bool owner);
    void setObserver(bool observer);

    // A press and release that moved the panel less than 10 px is a click, not a drag.
    bool isClick() const;

    // QML access by object name; the root is "RootObject". Missing objects read as invalid
    // values and ignore writes and calls.
    QObject *qmlObject(const QString &name) const;
    QVariant qmlProperty(const QString &object, const char *name) const;
    void setQmlProperty(const QString &object, const char *name, const QVariant &value);
    QVariant invokeQml(const QString &object, const char *method, const QVariantList &args = {});

signals:
    void shown();
    void closed();

public slots:
    void onAboutToShow();
    void onAboutToClose();
    void onAboutToDestroy();
    void onDragging(int x, int y);
    void onDragBegun(int x, int y);
    void onDragFinished(int x, int y);

protected:
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Connects a QML object's signal to one of ours; a missing object or signal is logged.
    void connectQml(const QString &object, const char *qmlSignal, const char *member);

private:
    // Moves by the offset on each axis on its own, keeping the panel inside the parent.
    void moveWithin(int x, int y);

    GadgetsId m_gadgetId;
    int m_placement;
    bool m_firstShow = true;
    QPoint m_dragBeginPos;
    QPoint m_dragFinishPos;
    std::optional<QPoint> m_observerOffset;
};

} // namespace KX
