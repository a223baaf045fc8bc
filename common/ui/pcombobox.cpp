#include "pcombobox.h"

#include "pproxystyle.h"

#include <QListView>

PComboBox::PComboBox(QWidget *parent) : QComboBox(parent)
{
    auto *style = new PProxyStyle(0);
    // The box owns its style; a widget does not delete the style it is given.
    style->setParent(this);
    setStyle(style);
    auto *list = new QListView(this);
    list->setObjectName(QStringLiteral("comboBoxListView"));
    setView(list);
    if (QWidget *container = view()->parentWidget())
        container->setWindowFlags(container->windowFlags() | Qt::NoDropShadowWindowHint);
}
