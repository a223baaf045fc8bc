// Takes the single-instance guard of the key given, leaves a forked child of its own holding
// the guard's pages, prints that child's process id and ends without letting go of anything:
// a copy of a program that died while a child it had just forked still had its memory.
#include "singleapplication.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto *guard = new KX::SingleApplication(QString::fromLocal8Bit(argv[1]));
    if (guard->isRunning())
        return 3;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0)
        return 4;
    if (child == 0) {
        for (;;)
            ::pause();
    }
    std::printf("%d\n", int(child));
    std::fflush(stdout);
    ::_exit(0);
}
