#pragma once

#include <QPushButton>

namespace KX {

// One button of the main tool bar; its look comes from the bar's style sheet by object name.
class MainToolbarButton : public QPushButton
{
    Q_OBJECT
public:
    explicit MainToolbarButton(QWidget *parent = nullptr);
};

} // namespace KX
