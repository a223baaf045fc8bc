#pragma once

#include "puclickedwidget.h"

#include <memory>

class QLabel;

// A tab-like text with a 4-pixel line under it while checked.
class PBottomLineBtnWidget : public PUClickedWidget
{
    Q_OBJECT
public:
    explicit PBottomLineBtnWidget(QWidget *parent = nullptr);
    ~PBottomLineBtnWidget() override;

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    // Recolours the text of an unchecked tab; the owner calls it on enter and leave.
    void setHighlighted(bool on);
    void setText(const QString &text);
    QString text() const;
    // Sizes of the four spacers around the text; a negative value leaves its spacer alone.
    void setMargins(int left, int top, int right, int bottom);

    QLabel *textLabel() const;
    QLabel *lineLabel() const;

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    bool m_checked = false;
};
