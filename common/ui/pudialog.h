#pragma once

#include "pueventhandler.h"

#include <QDialog>
#include <QImage>

// Base of the top-level windows: frameless, translucent, a rounded background inside a soft
// shadow margin (only where a compositing manager runs: elsewhere the window is opaque and has no
// margin), a full toggle that fills the screen's available area, and Esc, Enter and
// Space swallowed unless a dialog lets them through.
class PUDialog : public QDialog, public PUEventHandler
{
    Q_OBJECT
public:
    explicit PUDialog(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // The size of the content; the shadow margin is added once to each dimension, and again
    // when the margin comes or goes with a compositor.
    void setDialogFixedSize(const QSize &size);
    void setDialogFixedSize(int width, int height);
    void setBackgroundImage(const QString &path);
    void setIgnoreEscKey(bool on) { m_ignoreEsc = on; }
    void setIgnoreEnterKey(bool on) { m_ignoreEnter = on; }
    void setIgnoreSpaceKey(bool on) { m_ignoreSpace = on; }
    bool isFull() const { return m_full; }
    int shadowWidth() const { return m_shadowWidth; }
    int radius() const { return m_radius; }

    virtual void onFullClicked();
    virtual void onMinClicked();
    virtual void centerToParent() {}
    virtual bool rejectOnClose() { return true; }
    virtual int titleBarHeight() { return 60; }

signals:
    void sigClosed();
    void sigTitleDoubleClicked();

public:
    // Opens on the screen of its parent's window (see PUUtils::followScreen).
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void doubleClicked(const QPoint &pos) override;
    bool isEventEnabled() override;

    static constexpr int kShadowWidth = 5;
    int m_radius = 8;
    // The margin now drawn: kShadowWidth with a compositor, else 0.
    int m_shadowWidth = kShadowWidth;

private:
    void applyShadowMargin();

    QSize m_contentSize;
    QImage m_backgroundImage;
    QImage m_scaledBackground;
    bool m_ignoreEsc = true;
    bool m_ignoreEnter = true;
    bool m_ignoreSpace = true;
    QRect m_restoreGeometry;
    bool m_full = false;
};
