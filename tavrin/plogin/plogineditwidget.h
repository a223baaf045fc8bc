#pragma once

#include <QFrame>

class PLoginEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One input row for a phone number or a password: the edit, a clear button, a show-password
// button and a one-pixel underline. Phone rows take digits only and group them 3-4-4.
class PLoginEditWidget : public QFrame
{
    Q_OBJECT
public:
    enum EditType { Phone = 0, Password = 1, NewPassword = 2 };

    explicit PLoginEditWidget(QWidget *parent = nullptr);

    void setEditType(int kind);
    int editType() const { return m_kind; }
    PLoginEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *clearButton() const { return m_pushButtonClear; }
    QPushButton *visibleButton() const { return m_pushButtonVisible; }
    QLabel *underline() const { return m_underline; }

    QString textWithoutBlanks() const;
    QString textWithoutSpaces() const;
    void setPhoneText(const QString &text);
    void setUnderlineActive(bool active);

    // The typing path's grouping of digits: 3, space, 4, space, 4 (trailing blanks kept).
    static QString groupTypedDigits(const QString &digits);
    // The programmatic path's grouping: spaces after the 3rd and 7th characters only when more follow.
    static QString groupSetDigits(const QString &text);

signals:
    void sigTextChanged(QString txt);

public slots:
    void slotTextChanged(QString txt);
    void slotTextEdited(QString txt);
    void slotClearBtnClicked();
    void slotLineEditFocusIn();
    void slotLineEditFocusOut();

private:
    void updateClearButton();

    QVBoxLayout *m_verticalLayout = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    PLoginEdit *m_lineEdit = nullptr;
    QPushButton *m_pushButtonClear = nullptr;
    QPushButton *m_pushButtonVisible = nullptr;
    QLabel *m_underline = nullptr;
    int m_kind = 0;
};
