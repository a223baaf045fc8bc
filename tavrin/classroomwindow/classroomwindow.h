#pragma once

#include <QWidget>

namespace KX {

// The single classroom window of a live course or a replay.
class ClassroomWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ClassroomWindow(QWidget *parent = nullptr);
    ~ClassroomWindow() override;

    // The open classroom window, or null.
    static ClassroomWindow *currentWindow();
    static bool hasCurrentWindow();

signals:
    void signal_close();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace KX
