#pragma once

#include <QFrame>

class QPushButton;
class QTimer;

namespace KX {

class CustomLineEdit;

// A search box: a line edit with a search icon, a clear button shown while there is text, an
// optional go button, a "state" style property that follows the focus, and an optional delay
// before typing is reported.
class CustomEditBox : public QFrame
{
    Q_OBJECT
public:
    explicit CustomEditBox(QWidget *parent = nullptr);
    CustomEditBox(bool disableInputMethod, QWidget *parent = nullptr);
    ~CustomEditBox() override;

    QString text() const;
    void setText(const QString &text);
    void clear();
    void selectAll();
    void setPlaceholderText(const QString &text);
    void setFocus();

    void setEditObjectName(const QString &name);
    void setRegExpValidator(const QString &pattern);
    void setNoSearchIcon();
    void setEnterSignalEnabled(bool enabled) { m_enterSignalEnabled = enabled; }
    bool isEnterSignalEnabled() const { return m_enterSignalEnabled; }
    // With a delay only the last of a burst of edits is reported, msec after it.
    void setTextEditedDelay(int msec);

    CustomLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *searchButton() const { return m_searchBtn; }
    QPushButton *clearButton() const { return m_clearBtn; }
    QPushButton *goButton() const { return m_goBtn; }
    QTimer *editDelayTimer() const { return m_editDelayTimer; }

signals:
    void signal_search();
    void signal_clear();
    void signal_textEdited(QString text);
    void enterKeyPressed();
    void focusIn();
    void focusOut();

public slots:
    void slotTextChanged(QString txt);
    void slotTextEdited(QString txt);
    void slotClearBtnClicked();
    void lineEditFocusIn();
    void lineEditFocusOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build(bool disableInputMethod);
    void placeButtons();
    void setEditState(const QString &state);
    void onEditDelayTimeout();

    CustomLineEdit *m_lineEdit = nullptr;
    QPushButton *m_searchBtn = nullptr;
    QPushButton *m_clearBtn = nullptr;
    QPushButton *m_goBtn = nullptr;
    bool m_enterSignalEnabled = true;
    QTimer *m_editDelayTimer = nullptr;
};

} // namespace KX
