/*
 * Offers a row of speed buttons, one of them marked as chosen. A click arrives as the button's id,
 * is looked up in m_buttons and leaves as the button's speed text, after which the widget hides
 * itself; the owner has to show it again.
 */
#include "pmmspeedwidget.h"

#include "puengine.h"
#include "puispeedbutton.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
struct Speed
{
    int id;
    const char *name;
    const char *text;
};
// The id is the map key that a click reports back; the text is both the caption's base and,
// unchanged, the value in sigSpeedChanged.
const Speed kSpeeds[] = {
    {75, "widgetSpeed75", "0.75"}, {76, "widgetSpeed100", "1.0"}, {77, "widgetSpeed125", "1.25"},
    {78, "widgetSpeed150", "1.5"}, {79, "widgetSpeed200", "2.0"},
};
} // namespace

PMMSpeedWidget::PMMSpeedWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PMMSpeedWidget"));
    setFixedSize(1392, 166);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(6);
    row->setContentsMargins(11, 11, 11, 11);
    // This stretch and its twin after the loop keep the buttons in the middle when the owner
    // changes the width.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (const Speed &speed : kSpeeds) {
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        auto *button = new PUISpeedButton(this);
        button->setObjectName(QLatin1String(speed.name));
        column->addWidget(button);
        row->addLayout(column);
        m_buttons.insert(speed.id, button);
        button->setSpeedText(QLatin1String(speed.text));
    }
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Without this Qt would not paint the palette's Window colour behind a child widget.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(PUEngine::getThemeColor(QStringLiteral("#B2000000"))));
    setPalette(palette);

    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        PUISpeedButton *button = it.value();
        button->setId(it.key());
        connect(button, &PUClickeWidget::sigClicked, this, &PMMSpeedWidget::onClicked);
        button->setStyleSheet(QString());
        PUEngine::setObjectNameAndRepolish(button, QStringLiteral("PUISpeedButton1"));
    }
    // Leaves 1.0, 1.25 and 1.5 to choose from, with 1.0 marked at the start.
    m_buttons.value(75)->hide();
    m_buttons.value(79)->hide();
    m_buttons.value(76)->setSelected(true);
}

// An id missing from the map gives null: nothing is emitted and the loop clears every mark.
// Choosing the marked speed again still emits and closes.
void PMMSpeedWidget::onClicked(PUClickeWidget::ID id)
{
    PUISpeedButton *chosen = m_buttons.value(id.id);
    if (chosen) {
        chosen->setSelected(true);
        emit sigSpeedChanged(chosen->speedText());
        hide();
    }
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value() != chosen)
            it.value()->setSelected(false);
    }
}
