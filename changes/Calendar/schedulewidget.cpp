/*
 * Lets the user pick a day and a time period from a server-held schedule, and hands the choice out
 * through selectedScehduleSgnl. Turning the calendar page posts a month request, and its reply
 * puts booked/capacity counts on the day cells. Clicking a day posts a day request, and its reply
 * fills the table with one radio button per period. ScheduleModel keeps the latest replies, and
 * radioSelected reads its period list, so that list must be filled before any row is clicked.
 * selectedSchedule is the shared state: dayChangedAction clears its period, a radio toggle sets
 * it, and 确定 emits only while it holds a period id.
 */
#include "changes/Calendar/schedulewidget.h"

#include "changes/changeslogging.h"
#include "changes/tablecells.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "core/tablesetup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// Gives the zero-padded form, used both as the held slot's date and as the day request's "day"
// field.
QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// "yyyy-MM-dd", also with single-digit month or day; an invalid date for anything else.
QDate presetDay(const QString &text)
{
    // Anything other than exactly two dashes is rejected here. Each part must then parse as an
    // integer, and QDate itself yields an invalid date for out-of-range values such as month 13.
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QDate();
    bool okYear = false, okMonth = false, okDay = false;
    const QDate day(parts.at(0).toInt(&okYear), parts.at(1).toInt(&okMonth), parts.at(2).toInt(&okDay));
    return okYear && okMonth && okDay ? day : QDate();
}

int number(const QJsonObject &object, const QString &key)
{
    // A JSON number is truncated to int; any other type, including a numeric string, yields 0.
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toInt() : 0;
}
} // namespace

ScheduleModel::ScheduleModel(QObject *parent)
    : QObject(parent)
{
}

// Each setter stores its value and then emits, with no check for an unchanged value.
void ScheduleModel::setDate(const QDate &value)
{
    date = value;
    emit dateChangedSgnl(date);
}

void ScheduleModel::setMonth(const QString &value)
{
    month = value;
    emit monthChangedSgnl(month);
}

void ScheduleModel::setTimePeriodLst(const QList<TimeScheModel> &list)
{
    timePeriodLst = list;
    emit timeDataRefreshSgnl(timePeriodLst);
}

void ScheduleModel::setMonthScheLst(const QList<DayScheModel> &list)
{
    monthScheLst = list;
    emit monthDataRefreshSgnl(monthScheLst);
}

ScheCalendar::ScheCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setGridVisible(true);
}

void ScheCalendar::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    // Blank until the month's counts are in, and blank for the neighbouring months' days.
    if (monthScheLst.isEmpty())
        return;
    if (date.year() != yearShown() || date.month() != monthShown())
        return;
    // The default drawing comes first, so the counts go on top of the day number.
    QCalendarWidget::paintCell(painter, rect, date);
    painter->save();
    painter->setPen(Qt::magenta);
    const QFontMetrics metrics(QApplication::font());
    // Every entry for this day is drawn at the same place, so duplicate days overprint each other.
    for (const DayScheModel &entry : monthScheLst) {
        if (entry.day != date.day())
            continue;
        // Drawn as booked/capacity: num 5 and total 20 give "5/20".
        const QString counts = QStringLiteral("%1/%2").arg(entry.num).arg(entry.total);
        // Right-aligns the counts with a 3-pixel margin: in a 60-pixel cell, a 25-pixel text gives
        // shift 32, so the text spans 32 to 57.
        const int shift = rect.width() - metrics.horizontalAdvance(counts) - 3;
        painter->drawText(QRectF(rect.translated(shift, 0)), counts);
    }
    painter->restore();
}

void ScheCalendar::refreshMonthSchedule(QList<DayScheModel> list)
{
    // Two empty lists skip the repaint. Otherwise updateCells repaints every cell, and an empty
    // list blanks them all.
    if (monthScheLst.isEmpty() && list.isEmpty())
        return;
    monthScheLst = list;
    updateCells();
}

ScheduleDialog::ScheduleDialog(bool wide, QString monthAddress, QString dayAddress, QString date,
    QString timeTxt, QString timeId, QString caption, QWidget *parent)
    : QDialog(parent)
    , monthUrl(std::move(monthAddress))
    , dayUrl(std::move(dayAddress))
    , capacityCaption(std::move(caption))
    , scheModel(new ScheduleModel(this))
    , isWide(wide)
{
    // The widgets must exist before the requests below, which write to the label, the table and
    // the calendar.
    initWindow();
    initTableWgt();
    initConnect();

    const QDate preset = presetDay(date);
    if (!date.isEmpty() && !preset.isValid())
        qCDebug(lcChanges) << "preset date is no day, opening on today:" << date;
    if (preset.isValid() && !timeId.isEmpty()) {
        // The requests go out before the page turn. setCurrentPage then emits currentPageChanged
        // when the preset month differs from the shown one. That runs monthChangedAction again,
        // and only the reply carrying the newer timestamp is applied.
        monthChangedAction(preset.year(), preset.month());
        dayChangedAction(preset);
        calendar->setCurrentPage(preset.year(), preset.month());
        calendar->setSelectedDate(preset);
        // Set after dayChangedAction, which clears the held period; the day reply then selects
        // this id's row while the dialog is still opening.
        selectedSchedule.timeTxt = timeTxt;
        selectedSchedule.timeId = timeId;
    } else {
        const QDate today = QDate::currentDate();
        monthChangedAction(today.year(), today.month());
        dayChangedAction(today);
    }
}

void ScheduleDialog::initWindow()
{
    // close() in cancelBtnAction therefore also deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(isWide ? QSize(1000, 450) : QSize(500, 400));

    calendar = new ScheCalendar(this);
    calendar->setObjectName(QStringLiteral("calendar"));
    dateLabel = new QLabel(this);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    dateLabel->setAlignment(Qt::AlignCenter);
    dateLabel->setMinimumHeight(30);
    dateLabel->setStyleSheet(QStringLiteral("color: red"));
    QFont labelFont = QApplication::font();
    labelFont.setPixelSize(17);
    dateLabel->setFont(labelFont);
    dateLabel->setText(QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    timeTable = new QTableWidget(this);
    timeTable->setObjectName(QStringLiteral("timeTable"));
    periodButtons = new QButtonGroup(this);
    // Checking one period unchecks the previous one, whose toggled(false) radioSelected ignores.
    periodButtons->setExclusive(true);
    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    clearButton = new QPushButton(QStringLiteral("清除"), this);
    clearButton->setObjectName(QStringLiteral("clearButton"));

    auto *top = new QHBoxLayout;
    top->addWidget(calendar);
    if (isWide) {
        auto *day = new QVBoxLayout;
        day->addWidget(dateLabel);
        day->addWidget(timeTable);
        top->addLayout(day);
    } else {
        // The narrow form works all the same, unseen.
        dateLabel->hide();
        timeTable->hide();
    }
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(okButton);
    bottom->addWidget(clearButton);
    bottom->addStretch();
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(bottom);
}

void ScheduleDialog::initTableWgt()
{
    timeTable->setSelectionMode(QAbstractItemView::NoSelection);
    timeTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 0 takes the radio buttons. refreshTimeSchedule fills columns 1 to 4 with levelName,
    // title, number and num, so number sits under the caller's capacity caption.
    timeTable->setColumnCount(columnCount);
    timeTable->setRowCount(rowCount);
    timeTable->setHorizontalHeaderLabels({ QStringLiteral("选择"), QStringLiteral("时间段"),
        QStringLiteral("时段名称"), capacityCaption, QStringLiteral("今日已安排") });
    timeTable->setColumnWidth(0, scaledPixels(40));
    timeTable->horizontalHeader()->setStretchLastSection(true);
}

void ScheduleDialog::initConnect()
{
    // Only a click loads a day; setSelectedDate in the constructor does not emit clicked.
    connect(calendar, &QCalendarWidget::clicked, this, &ScheduleDialog::dayChangedAction);
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &ScheduleDialog::monthChangedAction);
    connect(okButton, &QPushButton::clicked, this, &ScheduleDialog::didBtnAction);
    connect(clearButton, &QPushButton::clicked, this, &ScheduleDialog::cancelBtnAction);
}

void ScheduleDialog::monthChangedAction(int year, int month)
{
    // The counter keeps the token unique even for two requests in one millisecond.
    // replyMonthSchedule applies only a reply that echoes the latest token.
    ++requestCount;
    timestamp = QStringLiteral("%1--%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(requestCount);
    // The old counts are cleared first, so the previous month's numbers are never painted on the
    // new page.
    scheModel->setMonthScheLst({});
    calendar->refreshMonthSchedule({});
    // The address carries the token already.
    const QByteArray body = FormBody()
                                .add("shopid", Config::shop_id)
                                .add("order_photo_id", Config::order_id)
                                .add("order_sample_infoid", Config::order_sample_infoid)
                                .add("companyid", Config::super_id)
                                .add("timestamp", timestamp)
                                .add("month", QStringLiteral("%1-%2").arg(year).arg(month));
    FormPost::logRequest(QStringLiteral("monthUrl"), monthUrl, body);
    // Each request replaces request, but earlier ones stay connected; this is why replies are
    // filtered.
    request = HttpRequest::startNetRequest(monthUrl, body, false, this);
    connect(request, &HttpRequest::netSuccessInfo, this, &ScheduleDialog::replyMonthSchedule);
}

void ScheduleDialog::replyMonthSchedule(QJsonObject jsonInfo)
{
    const QString echo = FormPost::text(jsonInfo, QStringLiteral("timestamp"));
    if (echo != timestamp)
        return;
    qCDebug(lcChanges) << "月份的档期数据：" << echo;
    QList<DayScheModel> days;
    const QJsonArray entries = jsonInfo.value(QStringLiteral("android")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        DayScheModel day;
        // The day of month is the last dash-separated part of the entry's date, so a non-numeric
        // part gives day 0, which matches no calendar cell.
        day.day = FormPost::text(entry, QStringLiteral("date")).split(QLatin1Char('-')).last().toInt();
        day.total = number(entry, QStringLiteral("total"));
        day.num = number(entry, QStringLiteral("num"));
        days.append(day);
    }
    scheModel->setMonthScheLst(days);
    calendar->refreshMonthSchedule(days);
}

void ScheduleDialog::dayChangedAction(const QDate &date)
{
    dateLabel->setText(QLocale().toString(date, QLocale::LongFormat));
    selectedSchedule.date = dayText(date);
    // Until this day's periods arrive no period is held and none is offered, so 确定 can never
    // hand over a period of another day.
    clearHeldPeriod();
    timePeriodLst.clear();
    scheModel->setTimePeriodLst({});
    timeTable->setRowCount(0);

    const QByteArray body = FormBody()
                                .add("shopid", Config::shop_id)
                                .add("day", dayText(date))
                                .add("order_photo_id", Config::order_id)
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    FormPost::logRequest(QStringLiteral("dayUrl"), dayUrl, body);
    // Clicking day A and then day B gives tickets 1 and 2. A's reply, arriving late with ticket 1,
    // is dropped by the check below.
    const int ticket = ++dayRequestCount;
    request = HttpRequest::startNetRequest(dayUrl, body, false, this);
    connect(request, &HttpRequest::netSuccessInfo, this, [this, ticket](const QJsonObject &reply) {
        if (ticket == dayRequestCount)
            replyDaySchedule(reply);
    });
}

void ScheduleDialog::replyDaySchedule(QJsonObject jsonInfo)
{
    qCDebug(lcChanges).noquote() << "jsonInfo==" << FormPost::masked(jsonInfo);
    const QJsonArray periods = jsonInfo.value(QStringLiteral("levelDuty")).toArray();
    // An empty reply empties the table. During opening the held preset period is kept, so a preset
    // still reaches 确定 when no periods come back.
    if (periods.isEmpty()) {
        rowCount = 0;
        timeTable->setRowCount(0);
        timePeriodLst.clear();
        if (!isOpening)
            clearHeldPeriod();
        return;
    }
    QList<TimeScheModel> list;
    for (const QJsonValue &value : periods) {
        const QJsonObject object = value.toObject();
        TimeScheModel period;
        period.id = FormPost::text(object, QStringLiteral("id"));
        period.levelName = FormPost::text(object, QStringLiteral("levelName"));
        period.title = FormPost::text(object, QStringLiteral("title"));
        // number and num are read as text and then converted, so a non-numeric value becomes 0.
        period.number = FormPost::text(object, QStringLiteral("number")).toInt();
        period.num = FormPost::text(object, QStringLiteral("num")).toInt();
        list.append(period);
    }
    // The model must be filled before the rows are built, because clicking a row in
    // refreshTimeSchedule runs radioSelected, which checks the row against the model's list.
    scheModel->setTimePeriodLst(list);
    refreshTimeSchedule(list);
}

void ScheduleDialog::refreshTimeSchedule(QList<TimeScheModel> list)
{
    rowCount = list.size();
    timeTable->setRowCount(rowCount);
    timePeriodLst = list;
    for (int row = 0; row < rowCount; ++row) {
        const TimeScheModel &period = timePeriodLst.at(row);
        auto *radio = new QRadioButton;
        // The row index rides in the status tip for radioSelected to read back.
        radio->setStatusTip(QString::number(row));
        radio->setMinimumWidth(40);
        radio->setStyleSheet(QStringLiteral("margin-left:15px"));
        connect(radio, &QRadioButton::toggled, this, &ScheduleDialog::radioSelected);
        periodButtons->addButton(radio);
        timeTable->setCellWidget(row, 0, radio);
        fillRow(timeTable, row, 1,
            { period.levelName, period.title, QString::number(period.number), QString::number(period.num) });
    }
    // Opening with a preset id selects that id's row and ends the opening phase. Opening without
    // one selects the first row and stays in the opening phase. Later loads drop the held period
    // and select the first row; with three periods, row 0 is clicked.
    if (isOpening && !selectedSchedule.timeId.isEmpty()) {
        setSelectTime();
        isOpening = false;
    } else if (isOpening) {
        setDefaultTime();
    } else {
        clearHeldPeriod();
        setDefaultTime();
    }
}

void ScheduleDialog::clickRow(int row)
{
    // A row without a radio gives a null cast, and nothing happens. click() on an unchecked radio
    // emits toggled(true), which sets the held period.
    if (auto *radio = qobject_cast<QRadioButton *>(timeTable->cellWidget(row, 0)))
        radio->click();
}

void ScheduleDialog::setSelectTime()
{
    for (int row = 0; row < timePeriodLst.size(); ++row) {
        // The first row with a matching id wins. With no match, nothing is clicked and the
        // preset's id stays held.
        if (timePeriodLst.at(row).id == selectedSchedule.timeId) {
            clickRow(row);
            return;
        }
    }
}

void ScheduleDialog::setDefaultTime()
{
    // rowCount equals the list size after refreshTimeSchedule, so an empty table clicks nothing.
    if (rowCount > 0)
        clickRow(0);
}

void ScheduleDialog::clearHeldPeriod()
{
    selectedSchedule.timeTxt.clear();
    selectedSchedule.timeId.clear();
}

void ScheduleDialog::radioSelected(bool checked)
{
    qCDebug(lcChanges) << "selected time period" << checked;
    if (!checked)
        return;
    const auto *radio = qobject_cast<QRadioButton *>(sender());
    // Reads the model's list, not timePeriodLst, so the model has to be current before any radio
    // toggles.
    const QList<TimeScheModel> periods = scheModel->getTimePeriodLst();
    const int row = radio ? radio->statusTip().toInt() : -1;
    // A missing sender, or a row index outside the list, is ignored.
    if (row < 0 || row >= periods.size())
        return;
    selectedSchedule.timeTxt = periods.at(row).levelName;
    selectedSchedule.timeId = periods.at(row).id;
    qCDebug(lcChanges) << "selected schedule info:" << selectedSchedule.timeTxt << "--"
                       << selectedSchedule.timeId;
}

void ScheduleDialog::didBtnAction()
{
    // Only the period id counts as a choice; the date is set by dayChangedAction, which both
    // constructor branches call.
    if (selectedSchedule.timeId.isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("请选择档期时间段"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The dialog stays open after emitting; only 清除 closes it.
    emit selectedScehduleSgnl(selectedSchedule);
}

void ScheduleDialog::cancelBtnAction()
{
    // The all-empty slot means "no slot". It is emitted before close() deletes the dialog.
    selectedSchedule = TimeSchedule();
    emit selectedScehduleSgnl(selectedSchedule);
    close();
}
