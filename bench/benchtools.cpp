/*
 * Measures GUI-thread stalls with a 1 ms timer whose timeouts record the longest gap between two
 * firings, and reads the peak and current resident memory from the process's /proc status lines.
 */
#include "benchtools.h"

#include <QFile>

#include <algorithm>

StallWatch::StallWatch()
{
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this]() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    });
}

void StallWatch::start()
{
    m_clock.start();
    m_last = 0;
    m_longest = 0;
    m_timer.start();
}

double StallWatch::stop()
{
    m_timer.stop();
    return m_longest / 1e6;
}

namespace
{
double statusMegabytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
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
