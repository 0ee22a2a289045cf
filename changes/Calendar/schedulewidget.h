#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

class HttpRequest;
class QButtonGroup;
class QLabel;
class QPushButton;
class QTableWidget;

// A chosen slot of a capacity schedule; all three empty means "no slot".
class TimeSchedule
{
public:
    QString date; // "yyyy-MM-dd"
    QString timeTxt;
    QString timeId;
};
Q_DECLARE_METATYPE(TimeSchedule)

// One period of a day, with its capacity and its bookings so far.
class TimeScheModel
{
public:
    QString id;
    QString levelName;
    QString title;
    int number = 0;
    int num = 0;
};

// One day of a month's counts.
class DayScheModel
{
public:
    int day = 0;
    int total = 0;
    int num = 0;
};

// The picker's store of what the server replied.
class ScheduleModel : public QObject
{
    Q_OBJECT
public:
    explicit ScheduleModel(QObject *parent = nullptr);

    QDate getDate() const { return date; }
    void setDate(const QDate &value);
    QString getMonth() const { return month; }
    void setMonth(const QString &value);
    QList<TimeScheModel> getTimePeriodLst() const { return timePeriodLst; }
    void setTimePeriodLst(const QList<TimeScheModel> &list);
    QList<DayScheModel> getMonthScheLst() const { return monthScheLst; }
    void setMonthScheLst(const QList<DayScheModel> &list);

signals:
    void dateChangedSgnl(QDate date);
    void monthChangedSgnl(QString month);
    void timeDataRefreshSgnl(QList<TimeScheModel> list);
    void monthDataRefreshSgnl(QList<DayScheModel> list);

private:
    QDate date;
    QString month;
    QList<TimeScheModel> timePeriodLst;
    QList<DayScheModel> monthScheLst;
};

// The month view: each day of the month shown carries its bookings and capacity ("5/20").
class ScheCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit ScheCalendar(QWidget *parent = nullptr);

    QList<DayScheModel> getMonthScheLst() const { return monthScheLst; }
    void setMonthScheLst(const QList<DayScheModel> &list) { monthScheLst = list; }
    // Public so that a cell can be drawn on its own.
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const override;

public slots:
    void refreshMonthSchedule(QList<DayScheModel> list);

private:
    QList<DayScheModel> monthScheLst;
};

// The appointment-slot picker: a day and a period of one of the studio's capacity schedules. The
// opener names the schedule by its two endpoints and the caption of the capacity column.
class ScheduleDialog : public QDialog
{
    Q_OBJECT
public:
    // The preset slot ("yyyy-MM-dd", period text, period id) opens on its day when date and id are
    // both given; a date that is no valid day counts as no preset.
    ScheduleDialog(bool wide, QString monthUrl, QString dayUrl, QString date, QString timeTxt, QString timeId,
        QString capacityCaption, QWidget *parent = nullptr);

signals:
    void selectedScehduleSgnl(TimeSchedule schedule);

public slots:
    void didBtnAction();
    void cancelBtnAction();
    void dayChangedAction(const QDate &date);
    void monthChangedAction(int year, int month);
    void replyDaySchedule(QJsonObject jsonInfo);
    void replyMonthSchedule(QJsonObject jsonInfo);
    void radioSelected(bool checked);
    void refreshTimeSchedule(QList<TimeScheModel> list);

private:
    void initWindow();
    void initTableWgt();
    void initConnect();
    void setSelectTime();
    void setDefaultTime();
    void clickRow(int row);
    void clearHeldPeriod();

    QString monthUrl;
    QString dayUrl;
    QString capacityCaption;
    QList<TimeScheModel> timePeriodLst;
    int rowCount = 0;
    int columnCount = 5;
    ScheduleModel *scheModel;
    bool isWide;
    bool isOpening = true;
    TimeSchedule selectedSchedule;
    QString timestamp;
    int requestCount = 0;
    // Day replies carry no echo: only the reply to the latest day request is applied.
    int dayRequestCount = 0;
    QPointer<HttpRequest> request;

    ScheCalendar *calendar = nullptr;
    QLabel *dateLabel = nullptr;
    QTableWidget *timeTable = nullptr;
    QButtonGroup *periodButtons = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *clearButton = nullptr;
};
