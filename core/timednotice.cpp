#include "core/timednotice.h"

TimedNotice::TimedNotice(QWidget *parent)
    : QDialog(parent)
    , timer(this)
{
    timer.setObjectName(QStringLiteral("closeTimer"));
    connect(&timer, &QTimer::timeout, this, &TimedNotice::onTimer);
}

void TimedNotice::onTimer()
{
    timer.stop();
    // A notice that was never shown closes without passing through done(); report here too.
    close();
    finishOnce();
}

void TimedNotice::done(int result)
{
    // Closed early by the user (close button, Escape): the caller still waits for the report
    // to carry out what the notice has already announced.
    timer.stop();
    QDialog::done(result);
    finishOnce();
}

void TimedNotice::finishOnce()
{
    if (m_finished)
        return;
    m_finished = true;
    emit finishTipDailog();
}
