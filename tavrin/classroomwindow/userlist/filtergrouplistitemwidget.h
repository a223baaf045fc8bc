#pragma once

#include "wyx_defines.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace KX {

// One row of the group filter pop-up: a check box and its text. Type 0 is a value row,
// type 1 the all row.
class FilterGroupListItemWidget : public QWidget
{
    Q_OBJECT
public:
    FilterGroupListItemWidget(int type, const WYXFilter::Data &item, QWidget *parent = nullptr);

    WYXFilter::Data data() const;
    bool isChecked() const;
    // Without sigCheckedChanged.
    void setChecked(bool checked);
    int type() const { return m_type; }
    QCheckBox *checkBox() const { return m_checkBox; }
    QString backgroundColor() const;

signals:
    void sigCheckedChanged(int type, bool checked);

public slots:
    void onCheckedChanged(bool checked);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateStyle();

    int m_type = 0;
    QVariant m_value;
    QString m_text;
    bool m_checked = false;
    bool m_hovered = false;
    QCheckBox *m_checkBox = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace KX
