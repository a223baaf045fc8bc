/*
 * Declares a strip of three buttons that sizes itself to the visible ones and places itself in its
 * parent. Clicks come in at onBtnClicked, and a button's signal goes out before the dialog is
 * touched. It works without a dialog too: then only the signals are sent.
 */
#pragma once

#include "puclickedwidget.h"

#include <QPointer>
#include <QWidget>

class PUDialog;
class PUIconButton;

// The minimise, full-screen and close buttons at the right end of a frameless title bar. With a
// dialog attached, the buttons act on it.
class PUTitleButtonWidget : public QWidget
{
    Q_OBJECT
public:
    // Given to the buttons as their ids and sent back with each click.
    enum ButtonId { CloseButton = 1, MinButton = 2, FullButton = 3 };

    explicit PUTitleButtonWidget(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setBtnVisible(int id, bool visible);
    void setCloseBtnVisible(bool visible);
    void setMinBtnVisible(bool visible);
    void setFullBtnVisible(bool visible);
    void setDialog(PUDialog *dialog);
    void setFullState(bool full);
    void updateSize();
    void updateGeometry();

    PUIconButton *closeButton() const { return m_closeBtn; }
    PUIconButton *minButton() const { return m_minBtn; }
    PUIconButton *fullButton() const { return m_fullBtn; }

signals:
    void sigCloseClicked();
    void sigMinClicked();
    void sigFullClicked();

public slots:
    void onBtnClicked(PUClickedWidget::ID id);
    void onTitleDoubleClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    PUIconButton *createButton(int id, const QString &iconPath);

    int m_btnSize = 26;
    int m_rightMargin = 10;
    int m_spacing = 5;
    PUIconButton *m_closeBtn = nullptr;
    PUIconButton *m_minBtn = nullptr;
    PUIconButton *m_fullBtn = nullptr;
    // Set while updateGeometry() moves the widget, so a nested call returns at once.
    bool m_placing = false;
    // Not owned; turns null by itself when the dialog is deleted.
    QPointer<PUDialog> m_dialog;
};
