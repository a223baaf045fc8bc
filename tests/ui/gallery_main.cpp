#include "gallerywindow.h"

#include <QApplication>

// Shows the widget kit; "--grab <file.png>" writes a picture of it and quits.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    GalleryWindow::applyAppLook();
    GalleryWindow window;
    window.show();
    const QStringList args = app.arguments();
    const int grab = args.indexOf(QStringLiteral("--grab"));
    if (grab > 0 && grab + 1 < args.size()) {
        app.processEvents();
        return window.snapshot().save(args.at(grab + 1)) ? 0 : 1;
    }
    return app.exec();
}
