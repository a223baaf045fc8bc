/*
 * Shows one filter value as a check box with a label and keeps the row's background in step with
 * its state. A click by the user goes through onCheckedChanged, which stores the state, restyles
 * the row and emits sigCheckedChanged; setChecked does the same without the signal. The owner can
 * therefore set rows from its own handler without being called back.
 */
#include "filtergrouplistitemwidget.h"

#include "puengine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace KX {

FilterGroupListItemWidget::FilterGroupListItemWidget(int type, const WYXFilter::Data &item, QWidget *parent)
    : QWidget(parent), m_type(type), m_value(item.value), m_text(item.text), m_checked(item.checked)
{
    setObjectName(QStringLiteral("FilterGroupListItemWidget"));
    setMinimumHeight(26);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(10, 0, 10, 0);
    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(m_checkBox);
    layout->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label->setStyleSheet(QStringLiteral("font-size:12px;\ncolor:#333333;"));
    layout->addWidget(m_label);

    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_checkBox->setText(QString());
    m_label->setText(m_text);
    {
        // Keeps the first state from reaching anything as a change.
        const QSignalBlocker blocker(m_checkBox);
        m_checkBox->setChecked(m_checked);
    }
    updateStyle();
    // clicked comes from a user's click and not from QCheckBox::setChecked, which is why setting a
    // row from code stays silent.
    connect(m_checkBox, &QCheckBox::clicked, this, &FilterGroupListItemWidget::onCheckedChanged);
}

// m_checked can be used here because both setChecked and onCheckedChanged keep it equal to the
// check box.
WYXFilter::Data FilterGroupListItemWidget::data() const { return WYXFilter::Data{m_value, m_text, m_checked}; }

bool FilterGroupListItemWidget::isChecked() const { return m_checkBox->isChecked(); }

void FilterGroupListItemWidget::setChecked(bool checked)
{
    m_checked = checked;
    {
        const QSignalBlocker blocker(m_checkBox);
        m_checkBox->setChecked(checked);
    }
    updateStyle();
}

void FilterGroupListItemWidget::onCheckedChanged(bool checked)
{
    m_checked = checked;
    updateStyle();
    emit sigCheckedChanged(m_type, checked);
}

void FilterGroupListItemWidget::enterEvent(QEvent *event)
{
    m_hovered = true;
    // A checked row is grey with or without the mouse, so only an unchecked one needs a new style.
    if (!isChecked())
        updateStyle();
    QWidget::enterEvent(event);
}

void FilterGroupListItemWidget::leaveEvent(QEvent *event)
{
    m_hovered = false;
    if (!isChecked())
        updateStyle();
    QWidget::leaveEvent(event);
}

QString FilterGroupListItemWidget::backgroundColor() const
{
    // A row unchecked under the mouse stays grey until the mouse leaves, because m_hovered is
    // still set.
    return PUEngine::getThemeColor((isChecked() || m_hovered) ? QStringLiteral("#F5F5F5") : QStringLiteral("#FFFFFF"));
}

// Reads the check box and m_hovered as they are now, so callers change those first and call this
// afterwards.
void FilterGroupListItemWidget::updateStyle()
{
    setStyleSheet(QStringLiteral("QWidget{background:%1;border-radius: 0px;font-size:12px;color:%2;}")
                      .arg(backgroundColor(), PUEngine::getThemeColor(QStringLiteral("#333333"))));
}

} // namespace KX
