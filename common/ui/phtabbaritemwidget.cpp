/*
 * One tab of the bar: a text above a short underline, both coloured by whether the tab is
 * selected. A click from the base class is translated into a signal with the tab's own id. The
 * widget does not select itself on a click; it waits for setSelected from outside.
 */
#include "phtabbaritemwidget.h"

#include "puengine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

// The tab's form.
class PHTabBarItemWidget
{
public:
    // Plain pointers into the form's widget tree, null until setupUi has run; the form frees what
    // they point to.
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QWidget *widget_line = nullptr;

    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("PHTabBarItemWidget"));
        form->resize(60, 32);
        form->setWindowTitle(QStringLiteral("Form"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        // In the 32 high form, 8 of top margin and 8 for the underline strip leave 16 for the
        // text.
        verticalLayout->setContentsMargins(0, 8, 0, 0);
        label = new QLabel(form);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(label);

        widget = new QWidget(form);
        widget->setObjectName(QStringLiteral("widget"));
        // Equal minimum and maximum fix the strip at 8, whatever its size policy says.
        widget->setMinimumHeight(8);
        widget->setMaximumHeight(8);
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout_2 = new QVBoxLayout(widget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        // Expanding spacers on both sides centre the 24 wide line under the text, however long the
        // text is.
        horizontalLayout->addItem(new QSpacerItem(2, 2, QSizePolicy::Expanding, QSizePolicy::Minimum));
        widget_line = new QWidget(widget);
        widget_line->setObjectName(QStringLiteral("widget_line"));
        widget_line->setFixedSize(24, 2);
        horizontalLayout->addWidget(widget_line);
        horizontalLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_2->addLayout(horizontalLayout);
        // Takes the rest of the strip's height, which keeps the line at the top, close to the
        // text.
        verticalLayout_2->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
        verticalLayout->addWidget(widget);
    }
};

} // namespace Ui

PHTabBarItemWidget::PHTabBarItemWidget(const PHTabBarItem &item, QWidget *parent)
    : PClickedWidget(parent), ui(std::make_unique<Ui::PHTabBarItemWidget>()), m_itemId(item.id),
      m_text(item.text)
{
    ui->setupUi(this);
    ui->label->setText(m_text);
    applyStyle();
    // Sizes the tab from its content, so the text has to be set before this call.
    adjustSize();
    connect(this, &PClickedWidget::sigCliked, this, &PHTabBarItemWidget::onCliked);
}

// Defined in this file because unique_ptr can only delete the form where its class is complete.
PHTabBarItemWidget::~PHTabBarItemWidget() = default;

// Only changes the look and emits nothing, so the bar can call it on all tabs without setting off
// further changes.
void PHTabBarItemWidget::setSelected(bool selected)
{
    m_selected = selected;
    applyStyle();
}

QLabel *PHTabBarItemWidget::label() const { return ui->label; }

QWidget *PHTabBarItemWidget::underline() const { return ui->widget_line; }

// Both states set the same properties and differ only in colour. The underline is recoloured and
// not hidden, so it keeps its place and the tabs do not shift when the selection moves.
void PHTabBarItemWidget::applyStyle()
{
    const QString accent = PUEngine::getThemeColor(QStringLiteral("#03B5AD"));
    ui->label->setStyleSheet(QStringLiteral("QLabel{font-size: 14px;color: %1;}")
                                 .arg(m_selected ? accent : PUEngine::getThemeColor(QStringLiteral("#666666"))));
    ui->widget_line->setStyleSheet(
        QStringLiteral("QWidget{background:%1;border:0px;border-radius: 1px;}")
            .arg(m_selected ? accent : PUEngine::getThemeColor(QStringLiteral("#00000000"))));
}

void PHTabBarItemWidget::onCliked(int id, QUuid uuid)
{
    // The base signal's arguments are dropped; the bar compares against the id given in the item,
    // so that one is sent.
    Q_UNUSED(id)
    Q_UNUSED(uuid)
    emit sigItemClicked(m_itemId);
}
