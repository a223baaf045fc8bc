#pragma once

#include "qmlwidget.h"

namespace KX {

// The emotion picker over the message list. While it is shown it holds the mouse, so that a
// press anywhere else ends the picking with -1.
class ChatEmotionView : public QmlWidget
{
    Q_OBJECT
public:
    explicit ChatEmotionView(QWidget *parent = nullptr);

signals:
    void emotionChosen(int id);

public slots:
    void onShowAnimationBegun();
    void onHideAnimationFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace KX
