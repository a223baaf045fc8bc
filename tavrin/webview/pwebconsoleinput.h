#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;

// The web view's script console: a text box and a run button whose text the view runs.
class PWebConsoleInput : public QWidget
{
    Q_OBJECT
public:
    explicit PWebConsoleInput(QWidget *parent = nullptr);

    QTextEdit *textEdit() const { return m_textEdit; }
    QPushButton *runButton() const { return m_btnRun; }

signals:
    void sigRunTextChanged(QString text);

private:
    void onRunClicked();

    QTextEdit *m_textEdit = nullptr;
    QPushButton *m_btnRun = nullptr;
};
