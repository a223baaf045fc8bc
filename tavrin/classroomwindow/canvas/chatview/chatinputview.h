#pragma once

#include <QTextEdit>

#include <functional>

class QLabel;

namespace KX {

class SensityWordUtility;

// The chat's input box. Before a line leaves it enforces the interval between sends, the
// length limit and the sensitive-word check, and turns its rich text (emotion images
// included) into the chat's message text. Teachers and assistants get the looser limits.
class ChatInputView : public QTextEdit
{
    Q_OBJECT
public:
    explicit ChatInputView(QWidget *parent = nullptr);
    ~ChatInputView() override;

    void setPrivileged(bool privileged) { m_privileged = privileged; }
    bool isPrivileged() const { return m_privileged; }
    // Closes (true) or opens the chat for this user; the box is cleared either way.
    void setForbidden(bool off);
    void insertEmotion(int id);

    // The box's HTML as message text: paragraphs joined by line breaks, emotions as their
    // codes, other markup dropped; nothing for HTML that does not parse.
    static QString toMessageText(const QString &html, bool privileged);
    QString toMessageText(const QString &html) const { return toMessageText(html, m_privileged); }
    // Inserts the text, links and emotions of pasted HTML; false when it has no paragraph.
    bool pasteHtml(const QString &html);

    int lengthLimit() const { return m_privileged ? 150 : 60; }
    int sendInterval() const { return m_privileged ? 1 : 5; }

    // Seconds since the epoch; tests drive it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    SensityWordUtility *wordUtility() const { return m_wordUtility; }
    QLabel *prohibitLabel() const { return m_prohibitLabel; }

signals:
    void inputFast();
    void inputSent(QString message);

public slots:
    void onTextChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void trySend();

    bool m_privileged = false;
    uint m_lastSendTime = 0;
    bool m_trimming = false;
    QLabel *m_prohibitLabel = nullptr;
    SensityWordUtility *m_wordUtility = nullptr;
    std::function<qint64()> m_clock;
};

} // namespace KX
