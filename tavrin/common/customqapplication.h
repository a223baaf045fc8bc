#pragma once

#include <QApplication>

class QContextMenuEvent;
class QLineEdit;

namespace KX {

// The application object of the main program.
class CustomQApplication : public QApplication
{
public:
    CustomQApplication(int &argc, char **argv);
    ~CustomQApplication() override;

    bool event(QEvent *event) override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Whether a tablet pen is in range of the screen; false without an application object.
    static bool IsTabletEntered();
    // The program's own QML types; once per process, before any QML loads.
    static void RegisterQmlTypes();

    // The line edit's standard menu cut down to cut, copy, paste and select all.
    static void showLineEditContextMenu(QLineEdit *lineEdit, QContextMenuEvent *event);

private:
};

} // namespace KX
