#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class PTInputTextWidget;
}

class QPushButton;
class QTextEdit;

// A text box and a run button; the text is handed on to be run as page script.
class PTInputTextWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PTInputTextWidget(QWidget *parent = nullptr);
    ~PTInputTextWidget() override;

    QTextEdit *textEdit() const;
    QPushButton *runButton() const;

signals:
    void sigRunTextChanged(QString text);

private slots:
    void on_btnRun_clicked();

private:
    std::unique_ptr<Ui::PTInputTextWidget> ui;
};
