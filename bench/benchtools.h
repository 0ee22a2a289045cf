#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Longest time the GUI thread did not come back to its event loop.
class StallWatch : public QObject
{
public:
    StallWatch();
    void start();
    // The longest gap since start(), in milliseconds.
    double stop();

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The process's peak and current resident memory, in megabytes (0 where /proc is missing).
double peakMegabytes();
double residentMegabytes();
