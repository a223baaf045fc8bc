#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

class QFrame;
class PUClickeWidget;

namespace KX {

class ChatDisplayView;
class ChatEmotionView;
class ChatGroupFilterView;
class ChatInputView;
class ChatToolbarView;

// The classroom's chat panel: message list, input, tool bar, emotion picker and, in group
// courses, the group filter. It decides who may type: teachers and assistants always, others
// only while neither the room-wide nor a personal ban holds.
class PublicChatView : public QWidget
{
    Q_OBJECT
public:
    explicit PublicChatView(QWidget *parent = nullptr);
    ~PublicChatView() override;

    // One received line, shown at once when it was sent to the group the filter shows.
    void appendMessage(uint uid, const QString &text, uint senderGroupId);
    void setGlobalProhibit(bool prohibit, bool initial);
    void setPrivileged(bool privileged);
    void setChatForbidden(bool forbidden);
    void showAndUpdate();

    ChatInputView *inputView() const { return m_input; }
    ChatDisplayView *displayView() const { return m_display; }
    ChatToolbarView *toolbarView() const { return m_toolbar; }
    ChatEmotionView *emotionView() const { return m_emotion; }
    ChatGroupFilterView *groupFilterView() const { return m_groupFilter; }
    PUClickeWidget *closeButton() const { return m_closeButton; }
    bool isDragging() const { return m_dragOffset.has_value(); }

signals:
    void prohibitButtonClicked(bool prohibit);

private slots:
    void onToolButtonClicked(int id);
    void slotGroupChanged(uint32_t grpId, QString grpName);
    void onInputFast();
    void onInputSent(QString message);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateInputState();
    uint currentGroupId() const;
    void addSystemLine(const char *id);

    bool m_privileged = false;
    bool m_chatForbidden = false;
    bool m_globalProhibit = false;
    std::optional<QPoint> m_dragOffset;
    QFrame *m_frame = nullptr;
    ChatInputView *m_input = nullptr;
    ChatDisplayView *m_display = nullptr;
    ChatToolbarView *m_toolbar = nullptr;
    ChatEmotionView *m_emotion = nullptr;
    ChatGroupFilterView *m_groupFilter = nullptr;
    PUClickeWidget *m_closeButton = nullptr;
};

} // namespace KX
