// A minimal program around SingleApplication. It says "listening" once it holds the name, so a
// test can wait for that instead of for time, stays up for the given milliseconds (or, given -1,
// until its standard input closes), then prints whether it found another copy running.
#include "core/singleapplication.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    SingleApplication app(argc, argv);
    if (!app.isRunning()) {
        std::printf("listening\n");
        std::fflush(stdout);
    }
    const int lifetime = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    if (lifetime >= 0) {
        QTimer::singleShot(lifetime, &app, &QCoreApplication::quit);
    } else {
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, &app, [input] {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }
    const int result = app.exec();
    std::printf("running=%d\n", app.isRunning() ? 1 : 0);
    return result;
}
