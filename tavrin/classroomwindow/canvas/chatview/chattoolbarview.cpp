/*
 * Builds a fixed-size row of buttons and reports clicks on them as signals, without acting on them
 * itself. Tool buttons come from the kTools table and are kept by id, while the ban switch is
 * created later by addProhibitButton. Until then setProhibitChecked has no effect, so the switch
 * must exist before its state is set.
 */
#include "chattoolbarview.h"

#include "klocale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace KX {
namespace {

QString tr_(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

struct ToolRow
{
    int id;
    const char *objectName;
    const char *tooltipId;
};

const ToolRow kTools[] = {
    {ChatToolbarView::EmotionTool, "ChatEmotionButton", "IDS_EMOJI"},
};

} // namespace

ChatToolbarView::ChatToolbarView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(270, 40);
    setObjectName(QStringLiteral("ChatToolbarView"));
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(10);
    m_layout->setContentsMargins(13, 7, 13, 7);
    for (const ToolRow &row : kTools) {
        auto *button = new QPushButton(this);
        button->setToolTip(tr_(row.tooltipId));
        button->setObjectName(QLatin1String(row.objectName));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(26, 26);
        // The lambda needs its own copy of the id, since the loop's variables are gone when a
        // click arrives.
        const int id = row.id;
        connect(button, &QPushButton::clicked, this, [this, id] { emit toolButtonClicked(id); });
        m_layout->addWidget(button);
        m_toolButtons.insert(id, button);
    }
    // The stretch takes the free width, so a ban switch added after it lands at the right end.
    m_layout->addStretch();
}

void ChatToolbarView::addProhibitButton(bool privileged)
{
    if (!privileged || m_prohibitButton)
        return;
    m_prohibitButton = new QPushButton(this);
    m_prohibitButton->setObjectName(QStringLiteral("ChatProhibitButton"));
    m_prohibitButton->setCheckable(true);
    m_prohibitButton->setFixedSize(26, 26);
    m_prohibitButton->setCursor(Qt::PointingHandCursor);
    m_prohibitButton->setFocusPolicy(Qt::NoFocus);
    // clicked fires for the user's clicks but not for setChecked(), so a state applied through
    // setProhibitChecked is not sent out again as a request. The button has already toggled, and
    // checked is the new state.
    connect(m_prohibitButton, &QPushButton::clicked, this, [this](bool checked) { emit prohibitButtonClicked(checked); });
    m_layout->addWidget(m_prohibitButton);
}

void ChatToolbarView::setProhibitChecked(bool on)
{
    if (!m_prohibitButton)
        return;
    m_prohibitButton->setChecked(on);
    // The tooltip names what a click would do next, hence the opposite of the current state.
    m_prohibitButton->setToolTip(tr_(on ? "IDS_GLOBAL_PROHIBIT_OFF" : "IDS_GLOBAL_PROHIBIT_ON"));
}

void ChatToolbarView::setToolsDisabled(bool off)
{
    for (QPushButton *button : qAsConst(m_toolButtons))
        button->setEnabled(!off);
}

void ChatToolbarView::clearToolHover()
{
    if (QPushButton *button = m_toolButtons.value(EmotionTool)) {
        // A made-up leave event drops the hover look even when the pointer has not really left the
        // button.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }
}

} // namespace KX
