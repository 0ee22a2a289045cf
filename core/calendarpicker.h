#pragma once

#include <QDialog>

class QShortcut;

namespace Ui
{
class CalendarPicker;
}

// Hands back a chosen date as "yyyy-MM-dd", or an empty text to clear it.
class CalendarPicker : public QDialog
{
    Q_OBJECT
public:
    explicit CalendarPicker(QWidget *parent = nullptr);
    ~CalendarPicker() override;

signals:
    void urgentDate(QString date);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::CalendarPicker *ui;
    QShortcut *m_returnKey;
};
