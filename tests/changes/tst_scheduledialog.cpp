#include "changes/Calendar/schedulewidget.h"
#include "changestest.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

// QtTest runs each private slot as a test, with init before and cleanup after it; a slot ending in
// _data supplies the rows for the slot of the same name.
class TestScheduleDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noPresetOpensOnToday();
    void everyScheduleKind_data();
    void everyScheduleKind();
    void presetInAnotherMonth();
    void staleMonthEchoIsDropped();
    void countsAreDrawnInTheirCell();
    void malformedPresetOpensOnToday_data();
    void malformedPresetOpensOnToday();
    void presetPeriodNotOfferedStaysHeld();
    void dayClickHoldsNoPeriodUntilItsPeriodsArrive();
    void onlyTheLatestDayIsShown();
    void closedDayOffersNoPeriod();
    void clearEmitsAnEmptySlotAndCloses();
    void narrowFormShowsOnlyTheCalendar();
    void noLogLineCarriesTheToken();
    void failureAfterThePickerClosedShowsNothing();

private:
    // Empty date and text open on today's first period; wide false gives the narrow form, which
    // narrowFormShowsOnlyTheCalendar expects to be 500x400.
    ScheduleDialog *openPicker(const QString &date = QString(), const QString &text = QString(),
        const QString &id = QString(), bool wide = true);
    // These lookups by object name need m_picker to still exist.
    QTableWidget *periods() const { return m_picker->findChild<QTableWidget *>("timeTable"); }
    ScheCalendar *calendar() const { return m_picker->findChild<ScheCalendar *>("calendar"); }
    void confirm() { m_picker->findChild<QPushButton *>("okButton")->click(); }
    // Records of requests for the proof-viewing month and day actions, in arrival order.
    QList<QJsonObject> monthRequests() const { return m_server->recordsFor("Getphoto", "get_kanban_month"); }
    QList<QJsonObject> dayRequests() const { return m_server->recordsFor("Getphoto", "get_kanban_day"); }
    // Same format as the "day" field of requests and the date of emitted slots.
    static QString day(const QDate &date) { return date.toString("yyyy-MM-dd"); }
    // A day the stand-in keeps closed, and one it keeps open, both after today.
    QDate closedDay() const { return QDate::currentDate().addDays(1); }
    // One day after closedDay, so its weekday is always a different one and stays open.
    QDate openDay() const { return QDate::currentDate().addDays(2); }

    TestSandbox m_sandbox;
    QTemporaryDir m_data;
    std::unique_ptr<StandinProcess> m_server;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    // A guarded pointer because the dialog deletes itself on close; it turns null then, which some
    // tests wait for.
    QPointer<ScheduleDialog> m_picker;
    // Every slot the picker emitted during the current test, in order.
    QList<TimeSchedule> m_chosen;
};

void TestScheduleDialog::init()
{
    // Tomorrow's weekday is the closed one, so closedDay's day request returns no periods.
    m_server = std::make_unique<StandinProcess>(
        demoDataWith(m_data, "schedules", "closedWeekday", closedDay().dayOfWeek()));
    QVERIFY(m_server->isRunning());
    m_server->useForConfig();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    openDemoOrder();
    // Emptied here so that slots from an earlier test are not counted.
    m_chosen.clear();
}

void TestScheduleDialog::cleanup()
{
    // When the dialog has already deleted itself, data() is null and this delete does nothing.
    delete m_picker.data();
    m_boxes.reset();
    m_server.reset();
}

ScheduleDialog *TestScheduleDialog::openPicker(
    const QString &date, const QString &text, const QString &id, bool wide)
{
    // No parent, so the dialog is a top-level window.
    m_picker = new ScheduleDialog(wide, Config::url_query_kanban_monthSchedule,
        Config::url_query_kanban_daySchedule, date, text, id, QStringLiteral("最大看版量"), nullptr);
    // The receiver is this, so the connection ends when the test object goes.
    connect(m_picker, &ScheduleDialog::selectedScehduleSgnl, this,
        [this](const TimeSchedule &slot) { m_chosen.append(slot); });
    m_picker->setModal(true);
    m_picker->show();
    return m_picker;
}

void TestScheduleDialog::noPresetOpensOnToday()
{
    const QDate today = QDate::currentDate();
    openPicker();
    QVERIFY(m_picker->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(m_picker->size(), QSize(1000, 450));
    // QTRY polls until the reply arrives; an open day offers three periods.
    QTRY_COMPARE(periods()->rowCount(), 3);
    QTRY_COMPARE(monthRequests().size(), 1);
    const QJsonObject month = monthRequests().first();
    QCOMPARE(StandinProcess::fieldNames(month),
        QStringList(
            { "shopid", "order_photo_id", "order_sample_infoid", "companyid", "timestamp", "month" }));
    // The month is not zero-padded; March 2024 is sent as "2024-3".
    QCOMPARE(StandinProcess::fieldValue(month, "month"),
        QStringLiteral("%1-%2").arg(today.year()).arg(today.month()));
    // The part after "--" counts the month requests made so far; with no preset there is exactly
    // one.
    QVERIFY(StandinProcess::fieldValue(month, "timestamp").endsWith(QStringLiteral("--1")));
    // The token travels in the query string, not among the fields.
    QVERIFY(month.value("query").toString().contains(QStringLiteral("token=") + Config::token));
    QCOMPARE(StandinProcess::fieldNames(dayRequests().first()),
        QStringList({ "shopid", "day", "order_photo_id", "companyid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(dayRequests().first(), "day"), day(today));
    QTRY_VERIFY(!calendar()->getMonthScheLst().isEmpty());
    QCOMPARE(calendar()->getMonthScheLst().first().day, today.day());

    QCOMPARE(periods()->item(0, 1)->text(), QStringLiteral("10:00-12:00"));
    // With no preset, the first row is checked, and its id 41 is what 确定 emits.
    QVERIFY(qobject_cast<QRadioButton *>(periods()->cellWidget(0, 0))->isChecked());
    confirm();
    QCOMPARE(m_chosen.size(), 1);
    QCOMPARE(m_chosen.first().date, day(today));
    QCOMPARE(m_chosen.first().timeTxt, QStringLiteral("10:00-12:00"));
    QCOMPARE(m_chosen.first().timeId, QStringLiteral("41"));
    // The opener closes the picker; 确定 leaves it open.
    QVERIFY(m_picker->isVisible());
}

void TestScheduleDialog::everyScheduleKind_data()
{
    QTest::addColumn<QString>("monthAction");
    QTest::addColumn<QString>("dayAction");
    QTest::addColumn<QString>("firstPeriod");
    QTest::newRow("urgent pick-up") << "getDateDutyGetPhoto"
                                    << "getDateDutyGetPhotoarea"
                                    << "09:00-12:00";
    QTest::newRow("pick-up") << "getDateDutyGetPhotos"
                             << "getDateDutyGetPhotoarea"
                             << "09:00-12:00";
    QTest::newRow("proof viewing") << "get_kanban_month"
                                   << "get_kanban_day"
                                   << "10:00-12:00";
    QTest::newRow("fine-retouch viewing") << "get_kanjinxiu_month"
                                          << "get_kanjinxiu_day"
                                          << "10:00-12:00";
}

void TestScheduleDialog::everyScheduleKind()
{
    QFETCH(QString, monthAction);
    QFETCH(QString, dayAction);
    QFETCH(QString, firstPeriod);
    // The addresses are built directly rather than taken from the configuration, so each schedule
    // kind reaches its own pair of actions.
    const QString base = Config::url_base + Config::url_g + QStringLiteral("&m=Getphoto&a=");
    const QString tokenPart = QStringLiteral("&token=") + Config::token;
    m_picker = new ScheduleDialog(true, base + monthAction + tokenPart, base + dayAction + tokenPart,
        day(openDay()), QString(), QStringLiteral("x"), QStringLiteral("最大取件量"), nullptr);
    connect(m_picker, &ScheduleDialog::selectedScehduleSgnl, this,
        [this](const TimeSchedule &slot) { m_chosen.append(slot); });
    m_picker->show();
    QTRY_VERIFY(periods()->rowCount() > 0);
    QTRY_VERIFY(!calendar()->getMonthScheLst().isEmpty());
    // At least one month request, since turning the calendar can send another.
    QVERIFY(m_server->recordsFor("Getphoto", monthAction).size() >= 1);
    QCOMPARE(periods()->item(0, 1)->text(), firstPeriod);
    QCOMPARE(periods()->horizontalHeaderItem(3)->text(), QStringLiteral("最大取件量"));
}

void TestScheduleDialog::presetInAnotherMonth()
{
    const QDate next = QDate::currentDate().addMonths(1);
    // Day 10 of next month moves one day forward when its weekday is the closed one, because a
    // closed day offers no period.
    QDate preset(next.year(), next.month(), 10);
    if (preset.dayOfWeek() == closedDay().dayOfWeek())
        preset = preset.addDays(1);
    openPicker(day(preset), QStringLiteral("14:00-16:00"), QStringLiteral("42"));
    QTRY_COMPARE(periods()->rowCount(), 3);
    // The calendar is turned to the preset's month, which asks for that month a second time.
    QTRY_COMPARE(monthRequests().size(), 2);
    const QString month = QStringLiteral("%1-%2").arg(preset.year()).arg(preset.month());
    QCOMPARE(StandinProcess::fieldValue(monthRequests().at(0), "month"), month);
    QCOMPARE(StandinProcess::fieldValue(monthRequests().at(1), "month"), month);
    QStringList counts;
    for (const QJsonObject &request : monthRequests())
        counts.append(StandinProcess::fieldValue(request, "timestamp").section(QStringLiteral("--"), 1));
    counts.sort();
    QCOMPARE(counts, QStringList({ "1", "2" }));
    QCOMPARE(calendar()->monthShown(), preset.month());
    QCOMPARE(calendar()->selectedDate(), preset);
    QTRY_VERIFY(!calendar()->getMonthScheLst().isEmpty());

    // The preset text "14:00-16:00" matches row 1, so that radio button is checked rather than the
    // first.
    QVERIFY(qobject_cast<QRadioButton *>(periods()->cellWidget(1, 0))->isChecked());
    confirm();
    QCOMPARE(m_chosen.size(), 1);
    QCOMPARE(m_chosen.first().date, day(preset));
    QCOMPARE(m_chosen.first().timeId, QStringLiteral("42"));
    QCOMPARE(m_chosen.first().timeTxt, QStringLiteral("14:00-16:00"));
}

void TestScheduleDialog::staleMonthEchoIsDropped()
{
    openPicker();
    QTRY_VERIFY(!calendar()->getMonthScheLst().isEmpty());
    const QList<DayScheModel> shown = calendar()->getMonthScheLst();
    const QString current = StandinProcess::fieldValue(monthRequests().last(), "timestamp");
    // The second entry's total is a string, which checks how the reply is read.
    const QJsonArray counts { QJsonObject { { "date", "2024-03-07" }, { "total", 20 }, { "num", 5 } },
        QJsonObject { { "date", "2024-03-08" }, { "total", "20" }, { "num", 3 } } };

    // The first reply echoes an old timestamp and the second has none; neither changes the list.
    m_picker->replyMonthSchedule({ { "timestamp", "1700000000000--0" }, { "android", counts } });
    m_picker->replyMonthSchedule({ { "android", counts } });
    QCOMPARE(calendar()->getMonthScheLst().size(), shown.size());

    // Only a reply that echoes the latest request's timestamp replaces the list; the day comes
    // from the date's last part, so "2024-03-07" gives day 7.
    m_picker->replyMonthSchedule({ { "timestamp", current }, { "android", counts } });
    const QList<DayScheModel> taken = calendar()->getMonthScheLst();
    QCOMPARE(taken.size(), 2);
    QCOMPARE(taken.at(0).day, 7);
    QCOMPARE(taken.at(0).total, 20);
    QCOMPARE(taken.at(0).num, 5);
    // A count written as text reads as 0.
    QCOMPARE(taken.at(1).total, 0);
}

namespace
{
// Paints one 80x40 cell straight onto a transparent image, without showing the widget.
QImage paintedCell(const ScheCalendar &calendar, const QDate &date)
{
    QImage cell(80, 40, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    calendar.paintCell(&painter, cell.rect(), date);
    return cell;
}

// The right-most column holding magenta, or -1.
int magentaRight(const QImage &cell)
{
    // Magenta here means mostly opaque, red and blue above 200 and green below 80.
    int right = -1;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QColor pixel = cell.pixelColor(x, y);
            if (pixel.alpha() > 128 && pixel.red() > 200 && pixel.blue() > 200 && pixel.green() < 80)
                right = qMax(right, x);
        }
    }
    return right;
}
} // namespace

void TestScheduleDialog::countsAreDrawnInTheirCell()
{
    ScheCalendar calendar;
    calendar.setCurrentPage(2024, 3);
    const QImage blank = paintedCell(calendar, QDate(2024, 3, 12));
    // With no counts loaded, the cell paints nothing at all.
    QCOMPARE(blank, [] {
        QImage empty(80, 40, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }());

    DayScheModel twelfth;
    twelfth.day = 12;
    twelfth.total = 20;
    twelfth.num = 5;
    calendar.refreshMonthSchedule({ twelfth });
    const int right = magentaRight(paintedCell(calendar, QDate(2024, 3, 12)));
    // 80 - 3 - 4 = 73 and 80 - 3 = 77, so the mark must end in columns 73 to 76, close to the
    // cell's right edge.
    QVERIFY2(right >= 80 - 3 - 4 && right < 80 - 3, qPrintable(QString::number(right)));
    // The 13th has no entry, so no mark is drawn in its cell.
    QCOMPARE(magentaRight(paintedCell(calendar, QDate(2024, 3, 13))), -1);
    // The twelfth of the neighbouring month, seen in the same page, stays blank.
    QCOMPARE(paintedCell(calendar, QDate(2024, 4, 12)), blank);
}

void TestScheduleDialog::malformedPresetOpensOnToday_data()
{
    // None of these parses as a real yyyy-MM-dd date; 2024-02-30 fails because February 2024 has
    // 29 days.
    QTest::addColumn<QString>("preset");
    QTest::newRow("slashes") << "2024/03/05";
    QTest::newRow("no such month") << "2024-13-01";
    QTest::newRow("no such day") << "2024-02-30";
    QTest::newRow("word") << "明天";
    QTest::newRow("month only") << "2024-03";
    QTest::newRow("four parts") << "2024-03-05-01";
}

void TestScheduleDialog::malformedPresetOpensOnToday()
{
    QFETCH(QString, preset);
    const QDate today = QDate::currentDate();
    openPicker(preset, QStringLiteral("14:00-16:00"), QStringLiteral("42"));
    // Only one request of each kind is made, because a bad preset does not turn the calendar a
    // second time.
    QTRY_COMPARE(dayRequests().size(), 1);
    QTRY_COMPARE(monthRequests().size(), 1);
    QCOMPARE(StandinProcess::fieldValue(dayRequests().first(), "day"), day(today));
    QCOMPARE(StandinProcess::fieldValue(monthRequests().first(), "month"),
        QStringLiteral("%1-%2").arg(today.year()).arg(today.month()));
    QTRY_COMPARE(periods()->rowCount(), 3);
    // The preset period is dropped along with the bad date, so the first row is checked.
    QVERIFY(qobject_cast<QRadioButton *>(periods()->cellWidget(0, 0))->isChecked());
}

void TestScheduleDialog::presetPeriodNotOfferedStaysHeld()
{
    // Neither 20:00-22:00 nor id 99 is among the offered periods, yet 确定 still emits that held
    // preset.
    openPicker(day(openDay()), QStringLiteral("20:00-22:00"), QStringLiteral("99"));
    QTRY_COMPARE(periods()->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        QVERIFY(!qobject_cast<QRadioButton *>(periods()->cellWidget(row, 0))->isChecked());
    confirm();
    QCOMPARE(m_chosen.size(), 1);
    QCOMPARE(m_chosen.first().timeId, QStringLiteral("99"));
    QCOMPARE(m_chosen.first().timeTxt, QStringLiteral("20:00-22:00"));
    QCOMPARE(m_chosen.first().date, day(openDay()));
}

void TestScheduleDialog::dayClickHoldsNoPeriodUntilItsPeriodsArrive()
{
    openPicker();
    QTRY_COMPARE(periods()->rowCount(), 3);
    // Emitting clicked stands in for a mouse click on that day.
    emit calendar()->clicked(openDay());
    // The new day's periods are not in yet: no period of the day before may go with it.
    confirm();
    // The scripted boxes record the warning as "title|text" instead of showing it.
    QVERIFY(shownTexts(m_boxes->shown()).contains(QStringLiteral("警告|请选择档期时间段")));
    QVERIFY(m_chosen.isEmpty());
    // Once the new day's periods arrive, the first row is checked and 确定 succeeds.
    QTRY_COMPARE(periods()->rowCount(), 3);
    confirm();
    QCOMPARE(m_chosen.size(), 1);
    QCOMPARE(m_chosen.first().date, day(openDay()));
    QCOMPARE(m_chosen.first().timeId, QStringLiteral("41"));
    // The label shows the chosen day in the locale's long date format.
    QCOMPARE(m_picker->findChild<QLabel *>("dateLabel")->text(),
        QLocale().toString(openDay(), QLocale::LongFormat));
}

void TestScheduleDialog::onlyTheLatestDayIsShown()
{
    openPicker();
    QTRY_COMPARE(periods()->rowCount(), 3);
    for (int i = 0; i < 5; ++i) {
        emit calendar()->clicked(closedDay());
        emit calendar()->clicked(openDay());
    }
    // 1 request at opening plus 10 clicks gives 11 day requests.
    QTRY_COMPARE(dayRequests().size(), 11);
    QTRY_COMPARE(periods()->rowCount(), 3);
    // Replies to the closed day may arrive after the open day's: they are not applied.
    QTest::qWait(300);
    QCOMPARE(periods()->rowCount(), 3);
    confirm();
    QCOMPARE(m_chosen.size(), 1);
    QCOMPARE(m_chosen.first().date, day(openDay()));
    QCOMPARE(m_chosen.first().timeId, QStringLiteral("41"));
}

void TestScheduleDialog::closedDayOffersNoPeriod()
{
    openPicker();
    QTRY_COMPARE(periods()->rowCount(), 3);
    emit calendar()->clicked(closedDay());
    QTRY_COMPARE(dayRequests().size(), 2);
    // The wait lets the empty reply be applied before the table is checked.
    QTest::qWait(200);
    QCOMPARE(periods()->rowCount(), 0);
    // An empty day leaves the header of the fourth column unchanged.
    QCOMPARE(periods()->horizontalHeaderItem(3)->text(), QStringLiteral("最大看版量"));
    confirm();
    QVERIFY(shownTexts(m_boxes->shown()).contains(QStringLiteral("警告|请选择档期时间段")));
    QVERIFY(m_chosen.isEmpty());
}

void TestScheduleDialog::clearEmitsAnEmptySlotAndCloses()
{
    openPicker(day(openDay()), QStringLiteral("14:00-16:00"), QStringLiteral("42"));
    // Clearing emits one empty slot, and closing then deletes the dialog, so the guarded pointer
    // turns null.
    m_picker->findChild<QPushButton *>("clearButton")->click();
    QCOMPARE(m_chosen.size(), 1);
    QVERIFY(m_chosen.first().date.isEmpty() && m_chosen.first().timeTxt.isEmpty()
        && m_chosen.first().timeId.isEmpty());
    QTRY_VERIFY(!m_picker);
}

void TestScheduleDialog::narrowFormShowsOnlyTheCalendar()
{
    openPicker(QString(), QString(), QString(), false);
    QCOMPARE(m_picker->size(), QSize(500, 400));
    QVERIFY(calendar()->isVisible());
    QVERIFY(!periods()->isVisible());
    QVERIFY(!m_picker->findChild<QLabel *>("dateLabel")->isVisible());
    // The table is hidden in the narrow form but still fills, so 确定 emits its first period.
    QTRY_COMPARE(periods()->rowCount(), 3);
    confirm();
    QCOMPARE(m_chosen.size(), 1);
    QCOMPARE(m_chosen.first().timeId, QStringLiteral("41"));
}

namespace
{
// Kept at file scope because qInstallMessageHandler takes a plain function pointer and keepLine
// must reach the list.
QStringList loggedLines;
void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines.append(message);
}
} // namespace

void TestScheduleDialog::noLogLineCarriesTheToken()
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QSKIP("the environment decides which lines are logged");
    // Both schedule addresses carry the token in their query.
    QLoggingCategory::setFilterRules(QStringLiteral("xuanpian.*=true"));
    loggedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    openPicker();
    // qWaitFor is used instead of QTRY so that the handler and the rules are restored before any
    // check can return early.
    const bool answered = QTest::qWaitFor([this] { return periods()->rowCount() == 3; });
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(answered);
    // Exactly one line logs the month address.
    QVERIFY(loggedLines.filter(QStringLiteral("monthUrl==")).size() == 1);
    QVERIFY(loggedLines.filter(QStringLiteral("get_kanban_day")).size() >= 1);
    // No logged line contains the token, even though both addresses carry it.
    QCOMPARE(loggedLines.filter(Config::token), QStringList());
}

// A month that fails to come after the picker closed raises no box.
void TestScheduleDialog::failureAfterThePickerClosedShowsNothing()
{
    const ShortTransferTimeout timeout(1500);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    // The month address now reaches a server that never answers, so the request is still pending
    // when the dialog closes.
    Config::url_query_kanban_monthSchedule = silent.url();
    openPicker();
    QTRY_COMPARE(silent.arrived(), 1);
    // Closing succeeds, and the dialog deletes itself while its month request is still waiting.
    QVERIFY(m_picker->close());
    QTRY_VERIFY(m_picker.isNull());
    // The wait runs past the 1500 limit, so a failure raised after the close would have time to
    // show a box.
    expectNothingMore(3000);
    QVERIFY(m_boxes->shown().isEmpty());
}

QTEST_MAIN(TestScheduleDialog)
#include "tst_scheduledialog.moc"
