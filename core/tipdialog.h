#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QMovie;

namespace Ui
{
class TipDialog;
}

// A timed notice with a text and, by the user's delete style, an animation. The caller sets
// `tip` just before building one, shows it and calls startAnima(); the photo is moved only when
// finishTipDailog() arrives, so the notice is seen first.
class TipDialog : public QDialog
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
    void onTimer();
    void done(int result) override;

signals:
    void finishTipDailog();

private:
    void finishOnce();

    QMovie *movie = nullptr;
    Ui::TipDialog *ui;
    QTimer timer;
    bool m_finished = false;
};
