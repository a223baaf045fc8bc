// A program that reads a PDF the way the classroom does and ends on SIGTERM the way the program
// does: pdfrender_proc FILE WIDTH HEIGHT. It asks for the first page at that size and prints
// "rendering" once the render thread has taken the page.
#include "kxpdfmanager.h"
#include "kxpdfreader.h"
#include "kxpdfreaderthread.h"
#include "terminationsignals.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 4)
        return 2;
    KX::TerminationSignals::install();
    KXPdfReader reader;
    if (!reader.open(QString::fromLocal8Bit(argv[1])))
        return 3;
    reader.getPagePixmap(0, QSize(atoi(argv[2]), atoi(argv[3])), true);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        if (KXPdfManager::getInstance()->readerThread()->queuedCount() == 0) {
            poll.stop();
            std::printf("rendering\n");
            std::fflush(stdout);
        }
    });
    poll.start(5);
    QObject::connect(&reader, &KXPdfReader::sigReadFinished, [] {
        std::printf("rendered\n");
        std::fflush(stdout);
    });
    return app.exec();
}
