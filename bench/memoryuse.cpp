/*
 * Reads the process's peak and current resident memory from /proc/self/status and turns the
 * kilobyte figures there into megabytes.
 */
#include "memoryuse.h"

#include <QByteArray>
#include <QFile>

namespace
{
double statusMegabytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   20480 kB" gives 20480 / 1024 = 20 MB; a key absent from the
        // file yields 0.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}
} // namespace

double peakMegabytes()
{
    return statusMegabytes("VmHWM:");
}

double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}
