#pragma once

#include <QLineEdit>

namespace KX {

// A line edit that reports focus changes and mouse releases, and can refuse the input method.
class CustomLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomLineEdit(QWidget *parent = nullptr);
    CustomLineEdit(bool disableInputMethod, QWidget *parent = nullptr);

    bool isInputMethodDisabled() const { return m_inputMethodDisabled; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void signal_focusInEvent();
    void signal_focusOutEvent();
    void signal_mouseReleaseEvent();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_inputMethodDisabled = false;
};

} // namespace KX
