#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class PCustomInputWidget;
}

// A one-line input panel: title, line edit with a clear button and an underline, a red tip
// line, Cancel and OK. Checking the text, error texts and closing are the owner's.
class PCustomInputWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PCustomInputWidget(QWidget *parent = nullptr);
    ~PCustomInputWidget() override;

    // Sets the text with the cursor at its end and nothing selected.
    void setText(const QString &text);
    QString text() const;
    void setPlaceholderText(const QString &text);
    void setLabelText(const QString &text);
    void setTipText(const QString &text, bool showIcon);

    QLineEdit *lineEdit() const;
    QPushButton *okButton() const;
    QPushButton *cancelButton() const;
    QPushButton *clearButton() const;
    QLabel *tipLabel() const;
    QLabel *errorIcon() const;
    QLabel *underline() const;

signals:
    void sigOK(QString txt);
    void sigClose();

public slots:
    void slotOK();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setUnderlineColor(const QString &color);

    std::unique_ptr<Ui::PCustomInputWidget> ui;
};
