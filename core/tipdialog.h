#pragma once

#include "core/timednotice.h"

#include <QString>

class QMovie;

namespace Ui
{
class TipDialog;
}

// A timed notice with a text and, by the user's delete style, an animation. The caller sets
// `tip` just before building one, shows it and calls startAnima(); finishTipDailog() says the
// notice has gone. A notice of a move comes once the move has happened.
class TipDialog : public TimedNotice
{
    Q_OBJECT
public:
    explicit TipDialog(QWidget *parent = nullptr);
    ~TipDialog() override;

    void startAnima();

    static QString tip;
    // How long a notice stays, in milliseconds. Deliberately sticky: a notice that changes it
    // leaves the new value for every later notice without an animation of its own.
    static int last;

public slots:
    void onTimer() override;

private:
    QMovie *movie = nullptr;
    Ui::TipDialog *ui;
};
