// The anchor of the start-up benchmark: a bare Qt widgets window that ends once it is on screen.
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class BareWindow : public QWidget
{
protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return handled;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(400, 300);
    window.show();
    return app.exec();
}
