#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>

class QPushButton;

namespace KX {

// A frameless dialog dragged by a band at its top, with optional close, minimise and
// full-screen buttons at its top right, centred on its parent's window whenever it is shown.
// Esc, Enter/Return and Space are swallowed unless the dialog lets them through.
class MovableFramelessDlg : public QDialog
{
    Q_OBJECT
public:
    enum TitleButton { CloseButton = 1, MinimizeButton = 2, FullScreenButton = 4 };

    explicit MovableFramelessDlg(QWidget *parent = nullptr);

    // Creates the buttons named by the TitleButton bits; they are placed at the next resize.
    void setTitleButtons(int flags);
    // Apply to one button, tested in the order close, full screen, minimise; for the full-screen
    // bit only the enter button changes, not its leave partner.
    void setTitleButtonObjectName(int flag, const QString &name);
    void setTitleButtonSize(int flag, const QSize &size);
    // Selects which of the two full-screen buttons shows.
    void setFullScreenState(bool fullScreen);
    bool isFullScreenState() const { return m_fullScreen; }
    void setTitleButtonsVisible(bool visible);

    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    bool isDragging() const { return m_dragging; }
    void setDragHeight(int height) { m_dragHeight = height; }
    int dragHeight() const { return m_dragHeight; }
    void setTitleButtonTop(int top);
    int titleButtonTop() const { return m_buttonTop; }
    void setTitleButtonRight(int right);
    int titleButtonRight() const { return m_buttonRight; }
    void setTitleButtonSpacing(int spacing);
    void setEscapeKeyEnabled(bool enabled) { m_escapeEnabled = enabled; }
    bool isEscapeKeyEnabled() const { return m_escapeEnabled; }
    void setEnterKeyEnabled(bool enabled) { m_enterEnabled = enabled; }
    bool isEnterKeyEnabled() const { return m_enterEnabled; }
    void setSpaceKeyEnabled(bool enabled) { m_spaceEnabled = enabled; }
    bool isSpaceKeyEnabled() const { return m_spaceEnabled; }

    QPushButton *closeButton() const { return m_closeBtn; }
    QPushButton *minimizeButton() const { return m_minBtn; }
    QPushButton *fullScreenButton() const { return m_fullScreenBtn; }
    QPushButton *leaveFullScreenButton() const { return m_leaveFullScreenBtn; }

public slots:
    virtual void doClose();
    virtual void doMinimize();
    virtual void doFullScreen();
    virtual void doNormal();
    // Centres the dialog on its parent's top-level window, kept inside that screen's area.
    virtual void centerToParent();

signals:
    void closed();

public:
    // Opens on the screen of its parent's window (see PUUtils::followScreen).
    void setVisible(bool visible) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *newTitleButton(const QString &name);
    QPushButton *buttonFor(int flag) const;
    void placeTitleButtons();

    bool m_movable = true;
    bool m_escapeEnabled = false;
    bool m_enterEnabled = false;
    bool m_spaceEnabled = false;
    int m_dragHeight = 40;
    bool m_dragging = false;
    QPoint m_lastDragPoint;
    bool m_fullScreen = false;
    QPushButton *m_closeBtn = nullptr;
    QPushButton *m_minBtn = nullptr;
    QPushButton *m_fullScreenBtn = nullptr;
    QPushButton *m_leaveFullScreenBtn = nullptr;
    int m_buttonRight = 10;
    int m_buttonTop = 10;
    int m_buttonSpacing = 8;
};

} // namespace KX
