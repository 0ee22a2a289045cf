/*
 * Opens the capacity-calendar pickers for the 发货, 看版 and 看精修 slots and a plain calendar for the
 * micro-video date, and keeps each chosen slot's day, period text and period id in the window's
 * fields, shown on its button. openSchedule builds a modal picker preset with the held slot,
 * remembers it in scheduleDialog and connects its selection signal to one receiver. The receivers
 * check the choice through SubmitDates, store it and then call closeSchedule. A refused choice
 * returns before closeSchedule, so the picker stays open for another pick.
 */
#include "submit/submitandprint.h"

#include "core/calendarpicker.h"
#include "core/config.h"
#include "core/messagebox.h"
#include "photos/productdata.h"
#include "submit/submitdates.h"
#include "submit/submitlogging.h"

#include "ui_submitandprint.h"

#include <QDate>

// The submission window's dates: the three slots of the studio's capacity calendar and the
// micro-video date.

ScheduleDialog *SubmitandPrint::openSchedule(const QString &monthUrl, const QString &dayUrl,
    const QString &date, const QString &periodText, const QString &periodId, const QString &caption,
    void (SubmitandPrint::*receiver)(TimeSchedule))
{
    // A held day the server wrote in another form opens the picker on today instead.
    const QString day = SubmitDates::preset(date);
    // Without a usable day, the held period text and id are dropped as well, so the picker never
    // presets a period with no day. The picker has no parent, and WA_DeleteOnClose frees it.
    auto *picker = new ScheduleDialog(true, monthUrl, dayUrl, day, day.isEmpty() ? QString() : periodText,
        day.isEmpty() ? QString() : periodId, caption, nullptr);
    // Only the latest picker is kept, and closeSchedule closes that one.
    scheduleDialog = picker;
    picker->setModal(true);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &ScheduleDialog::selectedScehduleSgnl, this, receiver);
    return picker;
}

void SubmitandPrint::closeSchedule()
{
    // The QPointer reads null once the picker has closed and deleted itself, so this guard covers
    // a receiver called after that.
    if (scheduleDialog)
        scheduleDialog->close();
}

void SubmitandPrint::on_pushButton_fetchDate_clicked()
{
    ScheduleDialog *picker = openSchedule(Config::url_query_qujian_monthSchedule,
        Config::url_query_qujian_daySchedule, fetchDate, fetchTimeTxt, fetchTimeId,
        QStringLiteral("最大取件量"), &SubmitandPrint::on_newFetchDate);
    // Only the pickup picker gets a minimum size, scaled by Config::scaleDpi; at 1.5 it is 1500 by
    // 900.
    picker->setMinimumSize(int(1000 * Config::scaleDpi), int(600 * Config::scaleDpi));
    picker->show();
    picker->activateWindow();
}

void SubmitandPrint::on_pushButton_checkBoardDate_clicked()
{
    ScheduleDialog *picker = openSchedule(Config::url_query_kanban_monthSchedule,
        Config::url_query_kanban_daySchedule, checkBoardDate, checkBoardTimeTxt, checkBoardTimeId,
        QStringLiteral("最大看版量"), &SubmitandPrint::selKanbanSchedule);
    picker->show();
    picker->activateWindow();
}

void SubmitandPrint::on_pushButton_preciseRepairDate_clicked()
{
    ScheduleDialog *picker = openSchedule(Config::url_query_kanjingxiu_monthSchedule,
        Config::url_query_kanjingxiu_daySchedule, preciseRepairDate, preciseRepairTimeTxt,
        preciseRepairTimeId, QStringLiteral("最大看精修量"), &SubmitandPrint::selKanjingxiuSchedule);
    picker->show();
    picker->activateWindow();
}

// An empty day passes pickupRefusal and is stored as no day. A kept choice is stored before the
// picker closes.
void SubmitandPrint::on_newFetchDate(TimeSchedule sche)
{
    // A refused day leaves the picker open for another choice.
    const QString refusal = SubmitDates::pickupRefusal(sche.date,
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), ProductData::product_urgentdate);
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    selQujianSchedule(sche);
    closeSchedule();
}

// Stores the slot without closing any picker; on_newFetchDate closes it after this call.
void SubmitandPrint::selQujianSchedule(TimeSchedule sche)
{
    fetchDate = sche.date;
    fetchTimeTxt = sche.timeTxt;
    fetchTimeId = sche.timeId;
    qCDebug(lcSubmit) << "currentDateTxt=" << fetchDate << "currentTimeID=" << fetchTimeId;
    // With both day and period empty, the button shows no text rather than a lone blank.
    ui->pushButton_fetchDate->setText(SubmitDates::buttonTextOrEmpty(fetchDate, fetchTimeTxt));
}

// Takes any day without a check and closes the picker.
void SubmitandPrint::selKanbanSchedule(TimeSchedule sche)
{
    checkBoardDate = sche.date;
    checkBoardTimeTxt = sche.timeTxt;
    checkBoardTimeId = sche.timeId;
    ui->pushButton_checkBoardDate->setText(SubmitDates::buttonTextOrEmpty(checkBoardDate, checkBoardTimeTxt));
    closeSchedule();
}

void SubmitandPrint::selKanjingxiuSchedule(TimeSchedule sche)
{
    // An empty day clears the whole slot and its button, and leaves the picker open.
    if (sche.date.isEmpty()) {
        preciseRepairDate.clear();
        preciseRepairTimeTxt.clear();
        preciseRepairTimeId.clear();
        ui->pushButton_preciseRepairDate->setText(QString());
        return;
    }
    // A refused day keeps the held one, and the picker stays open.
    if (!SubmitDates::retouchViewingAllowed(sche.date, minKjxTs, maxKjxTs)) {
        // kjxMsg is the refusal text; minKjxTs and maxKjxTs are the bounds it describes.
        warn(kjxMsg);
        return;
    }
    preciseRepairDate = sche.date;
    preciseRepairTimeTxt = sche.timeTxt;
    preciseRepairTimeId = sche.timeId;
    // The day is known to be non-empty here, so the plain button text is used.
    ui->pushButton_preciseRepairDate->setText(
        SubmitDates::buttonText(preciseRepairDate, preciseRepairTimeTxt));
    closeSchedule();
}

void SubmitandPrint::on_pb_wyxdate_clicked()
{
    // Unlike the schedule pickers, this calendar has the window as its parent and is not
    // remembered; it frees itself on close.
    auto *picker = new CalendarPicker(this);
    picker->setModal(true);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(QStringLiteral("选择微影像日期"));
    connect(picker, &CalendarPicker::urgentDate, this, &SubmitandPrint::on_wyxDateSelected);
    picker->show();
    picker->activateWindow();
}

// The day is shown as it comes; within this file, the button text is the only place it is kept.
void SubmitandPrint::on_wyxDateSelected(QString date)
{
    ui->pb_wyxdate->setText(date);
}
