// A minimal program around SingleApplication: stays up for the given milliseconds, then
// prints whether it found another copy running.
#include "core/singleapplication.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    SingleApplication app(argc, argv);
    const int lifetime = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    QTimer::singleShot(lifetime, &app, &QCoreApplication::quit);
    const int result = app.exec();
    std::printf("running=%d\n", app.isRunning() ? 1 : 0);
    return result;
}
