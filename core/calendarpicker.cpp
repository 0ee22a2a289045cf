/*
 * Date dialog: its confirm button or Return emits the calendar's selected date as "yyyy-MM-dd" and
 * closes; its other button emits an empty text to clear the date.
 */
#include "core/calendarpicker.h"

#include "ui_calendarpicker.h"

#include <QShortcut>

CalendarPicker::CalendarPicker(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::CalendarPicker)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("日历"));
    // Window-wide, so Return confirms even while the calendar widget holds focus.
    m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_returnKey, &QShortcut::activated, this, &CalendarPicker::on_pushButton_clicked);
}

CalendarPicker::~CalendarPicker()
{
    delete m_returnKey;
    delete ui;
}

void CalendarPicker::on_pushButton_clicked()
{
    emit urgentDate(ui->calendarWidget->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    close();
}

void CalendarPicker::on_pushButton_2_clicked()
{
    emit urgentDate(QString());
    close();
}
