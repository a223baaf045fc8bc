#pragma once

#include <QComboBox>

// A combo box whose pop-up is a plain list ("comboBoxListView") just below the box.
class PComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PComboBox(QWidget *parent = nullptr);
};
