// Calls the crash-log writer the way a signal handler would, so its report can be inspected.
#include "core/crashlog.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sig_crash(11);
    return 3; // never reached: sig_crash ends the process
}
