// Pictures of the change and urgency windows against the stand-in, for a look by eye:
//   xvfb-run -a -s "-screen 0 1920x1080x24" changes-screenshots <output folder>

#include "changes/Calendar/schedulewidget.h"
#include "changes/addnewproducts.h"
#include "changes/changeproducts.h"
#include "changes/replaceoldproduct.h"
#include "changes/seturgency.h"
#include "changestest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstdio>
#include <functional>

namespace
{
// Runs the event loop until the condition holds (or a few seconds pass), then a little longer to paint.
void settleUntil(const std::function<bool()> &ready)
{
    QElapsedTimer clock;
    clock.start();
    // The loop checks the condition between 20 ms slices of event processing and gives up after
    // 8000 ms.
    while (!ready() && clock.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const qint64 done = clock.elapsed();
    // Painting gets 300 ms more in any case. A condition that is always false therefore acts as a
    // fixed pause of about 8.3 s.
    while (clock.elapsed() < done + 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(QWidget *window, const QString &path)
{
    // The grab is saved in the format given by the path's extension, and the path is printed so
    // the caller can find the file.
    window->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The studio's computers run in Chinese; the virtual display does not.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The first argument is the output folder. Without one the current folder is used, and mkpath
    // creates it if needed.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    TestSandbox sandbox;
    StandinProcess server;
    // Without the server nothing would load, so the program exits with code 1.
    if (!server.isRunning()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    server.useForConfig();
    openDemoOrder();
    // A fixed screen size keeps the window layouts the same as on a 1920x1080 desk.
    Config::ScreenWidth = 1920;
    Config::ScreenHeight = 1080;

    auto *change = new ChangeProducts(nullptr);
    // WA_DeleteOnClose makes close() free the window.
    change->setAttribute(Qt::WA_DeleteOnClose);
    change->show();
    auto *payments = change->findChild<QTableWidget *>(QStringLiteral("payTable"));
    auto *added = change->findChild<QTableWidget *>(QStringLiteral("tableWidget_new"));
    // The picture waits until the added-products table has rows and the payment table holds 3
    // rows.
    settleUntil([&] { return added->rowCount() > 0 && payments->rowCount() == 3; });
    save(change, out + QStringLiteral("/change-window.png"));

    change->findChild<QPushButton *>(QStringLiteral("newItemButton"))->click();
    // The last AddNewProducts is the default, but a visible one found in the loop is preferred.
    AddNewProducts *catalogue = topLevels<AddNewProducts>().last();
    for (AddNewProducts *candidate : topLevels<AddNewProducts>()) {
        if (candidate->isVisible())
            catalogue = candidate;
    }
    auto *goods = catalogue->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    settleUntil([&] { return goods->rowCount() > 0; });
    // Column 5 holds the add buttons, and row 1 is the item that is added.
    qobject_cast<QPushButton *>(goods->cellWidget(1, 5))->click();
    // The wait ends on a result message such as "… 提交成功...", not on the "提交中..." shown while the
    // add is in flight.
    settleUntil([&] {
        return catalogue->findChild<QLabel *>(QStringLiteral("lb_message"))
                   ->text()
                   .endsWith(QStringLiteral("..."))
            && !catalogue->findChild<QLabel *>(QStringLiteral("lb_message"))
                    ->text()
                    .startsWith(QStringLiteral("提交中"));
    });
    save(catalogue, out + QStringLiteral("/catalogue-add.png"));
    catalogue->close();
    // Closing the catalogue lets the change window read its goods again, which shows 2 added
    // lines.
    settleUntil([&] { return added->rowCount() == 2; });

    // The click on cell (5, 6) is emitted directly, and the replace dialog is then taken as the
    // first top-level ReplaceOldProduct.
    emit change->findChild<QTableWidget *>(QStringLiteral("tableWidget"))
        ->itemClicked(change->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->item(5, 6));
    ReplaceOldProduct *replace = topLevels<ReplaceOldProduct>().first();
    replace->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("相框"));
    replace->findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
    auto *found = replace->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    settleUntil([&] { return found->rowCount() > 0; });
    found->selectRow(1);
    // A fixed pause lets the row selection paint before the grab.
    settleUntil([] { return false; });
    save(replace, out + QStringLiteral("/replace-dialog.png"));
    replace->close();
    settleUntil([] { return false; });
    save(change, out + QStringLiteral("/change-window-after-add.png"));
    change->close();

    auto *urgency = new SetUrgency(nullptr);
    urgency->setAttribute(Qt::WA_DeleteOnClose);
    urgency->show();
    auto *confirm = urgency->findChild<QPushButton *>(QStringLiteral("confirmButton"));
    // The confirm button is enabled once the window has loaded, so its picture waits for that.
    settleUntil([&] { return confirm->isEnabled(); });
    save(urgency, out + QStringLiteral("/urgency-window.png"));

    urgency->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    ScheduleDialog *picker = topLevels<ScheduleDialog>().first();
    auto *calendar = picker->findChild<ScheCalendar *>(QStringLiteral("calendar"));
    auto *periods = picker->findChild<QTableWidget *>(QStringLiteral("timeTable"));
    // The picker is ready when the month's schedule list is filled and the period table has rows.
    settleUntil([&] { return !calendar->getMonthScheLst().isEmpty() && periods->rowCount() > 0; });
    save(picker, out + QStringLiteral("/urgency-calendar.png"));
    const QDate later = QDate::currentDate().addDays(5);
    calendar->setSelectedDate(later);
    // Emitting clicked mimics a click on a day five days ahead, so the periods are read for that
    // day.
    emit calendar->clicked(later);
    settleUntil([&] { return periods->rowCount() > 0; });
    picker->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    settleUntil([] { return false; });
    save(urgency, out + QStringLiteral("/urgency-window-slot-chosen.png"));
    urgency->close();

    // This calendar is built directly with the viewing-schedule addresses and its own title, not
    // from the urgency window.
    auto *viewing = new ScheduleDialog(true, Config::url_query_kanban_monthSchedule,
        Config::url_query_kanban_daySchedule, QString(), QString(), QString(), QStringLiteral("最大看版量"),
        nullptr);
    viewing->show();
    auto *viewingCalendar = viewing->findChild<ScheCalendar *>(QStringLiteral("calendar"));
    settleUntil([&] { return !viewingCalendar->getMonthScheLst().isEmpty(); });
    viewingCalendar->showNextMonth();
    // If the list still held the current month, the wait on it alone would end at once. The fixed
    // pause comes first so the next month's request can run.
    settleUntil([] { return false; });
    settleUntil([&] { return !viewingCalendar->getMonthScheLst().isEmpty(); });
    save(viewing, out + QStringLiteral("/proof-viewing-calendar-next-month.png"));
    viewing->close();
    // A last pause lets the closed window finish before the program returns.
    settleUntil([] { return false; });
    return 0;
}
