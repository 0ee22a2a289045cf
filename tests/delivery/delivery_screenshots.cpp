// Screenshots of the delivery windows with the stand-in's demo order, for a look by eye:
//   xvfb-run -a -s "-screen 0 1920x1080x24" delivery-screenshots <output folder>

#include "core/messagebox.h"
#include "delivery/setexpressaddress.h"
#include "delivery/setproexpress.h"
#include "delivery/settingemsdialog.h"
#include "deliverytestutils.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>

#include <cstdio>
#include <functional>

namespace
{
// Spins the event loop in 20 ms slices until ready() holds or ms milliseconds pass, then asks
// ready() once more, so a condition met during the last slice still counts as success.
bool waitFor(const std::function<bool()> &ready, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return ready();
}

// Waits a fixed ms by giving waitFor a condition that is never met, which lets pending layout and
// paint events run meanwhile.
void settle(int ms = 300)
{
    waitFor([] { return false; }, ms);
}

// Settles first so late repaints are in the picture, reports the outcome on stdout and returns
// whether the file was written; a failed save does not stop the run.
bool save(QWidget *window, const QString &file)
{
    settle();
    const bool saved = window->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}
} // namespace

// Writes four PNGs into the folder given as the first argument, or the current folder: the
// per-product window with two rows picked, the address book with one picked, the editor of an
// existing address, and a new address after a phone lookup. A table that never fills ends the run
// with 1.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    // Without the server nothing would load, so the run stops with 1 before any window opens.
    StandinProcess server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "delivery-screenshots: the stand-in server did not start\n");
        return 1;
    }
    // Config is pointed at the server and the demo order is set before the first window is
    // created, so every window built below uses them.
    server.useForConfig();
    useDeliveryDemoOrder();
    // Success notices would stop the run; they are answered at once.
    MessageBox::setScript([](const MessageBox::Request &request) { return request.defaultButton; });

    auto *goods = new SetProExpress(nullptr);
    goods->resize(1760, 520);
    goods->move(0, 0);
    goods->show();
    if (!waitFor([goods] { return tableModel(goods)->rowCount() > 0; }))
        return 1;
    // Rows 6 and 1 are picked one after the other through column 2, so the shot shows the window
    // after both picks.
    for (int row : { 6, 1 })
        goods->tabSelectRow(tableModel(goods)->index(row, 2));
    save(goods, out + QStringLiteral("/delivery-per-product.png"));

    // The handler is called directly; the address book it creates is then found as a child of the
    // goods window.
    goods->on_pb_express_clicked();
    SetExpressAddress *book = goods->findChild<SetExpressAddress *>();
    book->move(60, 60);
    if (!waitFor([book] { return tableModel(book)->rowCount() > 0; }))
        return 1;
    book->tabSelectRow(tableModel(book)->index(1, 2));
    save(book, out + QStringLiteral("/delivery-address-book.png"));

    // Column 6 of the address table is its edit cell, so picking it opens the SettingEMSDialog
    // that findChild takes next.
    book->tabSelectRow(tableModel(book)->index(1, 6));
    SettingEMSDialog *editor = book->findChild<SettingEMSDialog *>();
    editor->move(120, 120);
    // The editor counts as ready once its region combo has left index 0; the wait's result is
    // ignored, so a slow load still gets a screenshot.
    waitFor(
        [editor] { return editor->findChild<QComboBox *>(QStringLiteral("combRegi"))->currentIndex() > 0; });
    save(editor, out + QStringLiteral("/delivery-address-editor-edit.png"));
    editor->close();

    // A new address filled in from the customer's phone.
    auto *lookup = new SettingEMSDialog(nullptr);
    lookup->setAttribute(Qt::WA_DeleteOnClose);
    lookup->move(180, 180);
    lookup->show();
    // More than one province means the list has loaded beyond its first entry.
    waitFor([lookup] { return lookup->findChild<QComboBox *>(QStringLiteral("combProv"))->count() > 1; });
    lookup->findChild<QLineEdit *>(QStringLiteral("lineEdit_receiver"))->setText(QStringLiteral("林雨桐"));
    lookup->findChild<QLineEdit *>(QStringLiteral("lineEdit_photonumber"))
        ->setText(QStringLiteral("13800007919"));
    // Calls the focus-out handler as leaving the phone field would, which starts the lookup that
    // fills the region combos waited for next.
    lookup->phoneLineQEditfocusOutEvent();
    waitFor(
        [lookup] { return lookup->findChild<QComboBox *>(QStringLiteral("combRegi"))->currentIndex() > 0; });
    save(lookup, out + QStringLiteral("/delivery-address-editor-lookup.png"));

    MessageBox::clearScript();
    return 0;
}
