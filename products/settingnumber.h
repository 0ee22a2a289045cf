#pragma once

#include <QDialog>
#include <QString>

class QShortcut;

namespace Ui
{
class SettingNumber;
}

// Takes the quantity of a goods line; sends it by its signal and closes (hidden, not deleted).
class SettingNumber : public QDialog
{
    Q_OBJECT
public:
    explicit SettingNumber(QWidget *parent = nullptr);
    ~SettingNumber() override;

signals:
    void sendNumber(QString number);

public slots:
    void on_pushButton_clicked();

private:
    Ui::SettingNumber *ui;
    QShortcut *returnShortcut;
};
