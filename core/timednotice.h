#pragma once

#include <QDialog>
#include <QTimer>

// What the two deletion notices share: a closing clock and the promise to report their end
// exactly once, since the caller carries out the announced move only on that report.
class TimedNotice : public QDialog
{
    Q_OBJECT
public:
    explicit TimedNotice(QWidget *parent = nullptr);

public slots:
    // Stops the clock, closes the notice and reports its end.
    virtual void onTimer();
    void done(int result) override;

signals:
    void finishTipDailog();

protected:
    QTimer timer;

private:
    void finishOnce();
    bool m_finished = false;
};
