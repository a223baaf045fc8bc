#pragma once

#include <QGraphicsView>
#include <QPoint>
#include <QRect>

namespace KX {

class BoardScene;

// The QGraphicsView base of every board. This holds the page layout and the scroll helpers the
// board items rely on; the tools, input and synchronisation are added on top.
class BoardView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit BoardView(QWidget *parent = nullptr);

    BoardScene *boardScene() const { return m_scene; }

    virtual double aspectRatio() const { return m_aspectRatio; }
    int pageCount() const { return m_pageCount; }
    // Stores both (16/9 for an aspect of about 0) and fits the scene's layers.
    void fitScene(int pageCount, double aspectRatio);

    int scrollPosition() const;
    int horizontalScrollPosition() const;
    QPoint scrollOffset() const;
    // The part of the scene that is shown.
    QRect visibleSceneRect() const;

signals:
    void yOffsetChanged(int offset);

protected:
    BoardScene *m_scene = nullptr;

private:
    int m_pageCount = 0;
    double m_aspectRatio = 0;
};

} // namespace KX
