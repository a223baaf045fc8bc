#pragma once

#include "pucontentdialog.h"

class PCustomInputWidget;

// A small movable dialog around a PCustomInputWidget. OK does not close it: the owner closes it
// when it accepts the text; Cancel and the close button close and delete it.
class PCustomInputDialog : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PCustomInputDialog(QWidget *parent = nullptr);

    void setText(const QString &text);
    void setPlaceholderText(const QString &text);
    void setLabelText(const QString &text);
    void setTipText(const QString &text, bool showIcon);
    // Refuses typing and pasting that cannot lead to a match of pattern.
    void setRegExp(const QString &pattern);
    void centerToParent() override;

    PCustomInputWidget *inputWidget() const { return m_input; }

signals:
    void sigOK(QString txt);

private:
    PCustomInputWidget *m_input = nullptr;
};
