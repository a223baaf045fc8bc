#pragma once

#include "qmlview.h"

#include <QQuickWindow>
#include <QWidget>

namespace KX {

// The base of the program's QML panels. As a child widget it is transparent, stays on top of
// native siblings and takes the size of its QML root. A lost OpenGL context switches the
// program to its compatible display mode for the next start and ends it after telling the user.
class QmlWidget : public QmlView<QQuickWidget, QWidget>
{
    Q_OBJECT
public:
    explicit QmlWidget(const QString &name, QWidget *parent = nullptr);

protected:
    bool event(QEvent *e) override;
    // Pass the pointer's entering and leaving on to the QML, for its hover handling.
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;

private slots:
    void onSceneGraphError(QQuickWindow::SceneGraphError error, const QString &message);
};

} // namespace KX
