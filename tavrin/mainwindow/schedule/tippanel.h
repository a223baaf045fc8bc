#pragma once

#include <QFrame>

class QLabel;
class QMovie;
class QPushButton;

namespace KX {

class MovieLabel;

// What a course list shows instead of its tree: loading, empty, no network and the like.
class TipPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TipPanel(QWidget *parent = nullptr);

    void setState(int state);
    void setImage(const QString &path);
    void setTryDisabled(bool disabled);

    int state() const { return m_state; }
    QLabel *textLabel() const { return m_text; }
    QPushButton *tryLink() const { return m_try; }
    QPushButton *retryLink() const { return m_retry; }
    MovieLabel *picture() const { return m_picture; }
    QMovie *animation() const { return m_animation; }

signals:
    void signal_tryClicked();
    // The retry link of the failure tip (state 5).
    void signal_retryClicked();

private:
    MovieLabel *m_picture = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_try = nullptr;
    QPushButton *m_retry = nullptr;
    int m_state = 0;
    QMovie *m_animation = nullptr;
};

} // namespace KX
