// The floor of the class benchmark's ink: a bare QGraphicsView with one path item that grows
// with every pointer move, red on white like the program's ink, at the screen's top left.
// It says "shown" on stdout once its first paint is done and ends when stdin closes.
#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

namespace {

class BareInk : public QGraphicsView
{
public:
    explicit BareInk(const QSize &size) : QGraphicsView(new QGraphicsScene(0, 0, size.width(), size.height()))
    {
        scene()->setParent(this);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setRenderHint(QPainter::Antialiasing);
        setBackgroundBrush(Qt::white);
        m_item = scene()->addPath(QPainterPath(), QPen(QColor(0xEC, 0x34, 0x50), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        m_path.moveTo(mapToScene(e->pos()));
        m_item->setPath(m_path);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        m_path.lineTo(mapToScene(e->pos()));
        m_item->setPath(m_path);
    }
    void mouseReleaseEvent(QMouseEvent *e) override { mouseMoveEvent(e); }
    void paintEvent(QPaintEvent *e) override
    {
        QGraphicsView::paintEvent(e);
        if (!m_said) {
            m_said = true;
            std::printf("shown\n");
            std::fflush(stdout);
        }
    }

private:
    QGraphicsPathItem *m_item;
    QPainterPath m_path;
    bool m_said = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QSize size(argc > 2 ? atoi(argv[1]) : 900, argc > 2 ? atoi(argv[2]) : 700);
    BareInk view(size);
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.setGeometry(0, 0, size.width(), size.height());
    view.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}
