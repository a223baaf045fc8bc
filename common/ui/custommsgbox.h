#pragma once

#include <QDialog>
#include <QRect>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace KX {

// A frameless question box over a darkened parent; answers come back through callbacks.
class CustomMsgBox : public QDialog
{
    Q_OBJECT
public:
    // buttons: 1 OK only, 2 cancel only, 3 both.
    CustomMsgBox(QWidget *parent, const QString &title, int buttons, const QString &okText,
                 const QString &cancelText, const QString &okName, const QString &cancelName,
                 bool defaultCancelBtn);
    ~CustomMsgBox() override;

    void setText(const QString &text);
    void setMaskGeometry(const QRect &rect);

    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFrame *m_mask = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_contentLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

void ShowCustomMsgBox(QWidget *parent, const QString &title, const QString &text,
                      const std::function<void()> &onOk, const std::function<void()> &onCancel,
                      int buttons = 3, const QString &okText = QString(),
                      const QString &cancelText = QString(), const QRect &maskRect = QRect(),
                      const QString &okName = QString(), const QString &cancelName = QString(),
                      bool defaultCancel = false);

} // namespace KX
