#pragma once

#include "core/timednotice.h"

#include <QString>

namespace Ui
{
class MoviceDialog;
}

// A black frameless strip with a white text that closes by itself. Its clock runs from
// construction, not from show().
class MoviceDialog : public TimedNotice
{
    Q_OBJECT
public:
    explicit MoviceDialog(QWidget *parent = nullptr);
    ~MoviceDialog() override;

    static QString tip;
    static int last;

private:
    Ui::MoviceDialog *ui;
};
