#pragma once

#include <QHash>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace KX {

// The strip under the message list: the emotion button and, for teachers and assistants, the
// switch of the room-wide chat ban at the right end.
class ChatToolbarView : public QWidget
{
    Q_OBJECT
public:
    enum ToolId { EmotionTool = 1 };

    explicit ChatToolbarView(QWidget *parent = nullptr);

    // Creates the ban switch once, for true only.
    void addProhibitButton(bool privileged);
    void setProhibitChecked(bool on);
    // Every tool button but the ban switch.
    void setToolsDisabled(bool off);
    void clearToolHover();

    QPushButton *toolButton(int id) const { return m_toolButtons.value(id); }
    QPushButton *prohibitButton() const { return m_prohibitButton; }

signals:
    void toolButtonClicked(int id);
    void prohibitButtonClicked(bool prohibit);

private:
    QHBoxLayout *m_layout = nullptr;
    QHash<int, QPushButton *> m_toolButtons;
    QPushButton *m_prohibitButton = nullptr;
};

} // namespace KX
