#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

namespace Ui
{
class MoviceDialog;
}

// A black frameless strip with a white text that closes by itself. Its clock runs from
// construction, not from show().
class MoviceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MoviceDialog(QWidget *parent = nullptr);
    ~MoviceDialog() override;

    static QString tip;
    static int last;

public slots:
    void onTimer();
    void done(int result) override;

signals:
    void finishTipDailog();

private:
    void finishOnce();

    Ui::MoviceDialog *ui;
    QTimer timer;
    bool m_finished = false;
};
