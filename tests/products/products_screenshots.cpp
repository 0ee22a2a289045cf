// Screenshots of the count dialogs, the requirement window in both modes and the consumption
// statement window for a look by eye, with the demo order's goods and the stand-in's statement:
//   xvfb-run -a -s "-screen 0 1920x1080x24" products-screenshots <output folder>

#include "core/config.h"
#include "core/formpost.h"
#include "demogoods.h"
#include "products/consumptionremark.h"
#include "products/productrequirement.h"
#include "products/settingnumber.h"
#include "products/settingpage.h"
#include "products/settingzhangshu.h"
#include "testutils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace
{
// Spins the event loop in slices of at most 20 ms until ms of wall-clock time have passed, so
// layout, painting and network events run before a grab.
void settle(int ms = 200)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window is shown and activated, then given 200 ms to paint before grab renders it to the PNG
// file.
void shoot(QWidget *window, const QString &file)
{
    window->show();
    window->activateWindow();
    settle();
    window->grab().save(file);
}

// Looks up the dialog's field by the object name "lineEdit".
void shootCount(QDialog *dialog, const QString &value, const QString &file)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    dialog->show();
    dialog->activateWindow();
    // Focus goes to the field before typing, so the keys land in it.
    field->setFocus();
    // Typed, as the user would: the masked fields show their digits only while being edited.
    QTest::keyClicks(field, value);
    shoot(dialog, file);
    // Hidden rather than closed; the dialog lives on the stack of main until it returns.
    dialog->hide();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The first argument is the output folder, and the working folder is used when none is given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    ScriptedMessageBoxes boxes;
    StandinProcess server;
    if (!server.isRunning()) {
        qCritical("the stand-in server did not start");
        return 1;
    }
    // The ids below form the order that the statement query is built from.
    server.useForConfig();
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
    Config::order_id = QStringLiteral("5001");
    Config::order_sample_infoid = QStringLiteral("8001");
    Config::isPnumEdit = true;

    SettingPage page(nullptr);
    shootCount(&page, QStringLiteral("30"), out + QStringLiteral("/count-page.png"));
    SettingPage addPage(nullptr);
    // setAddPageInfo turns this SettingPage into its add-page variant, so the same class gives a
    // second screenshot.
    addPage.setAddPageInfo();
    shootCount(&addPage, QStringLiteral("4"), out + QStringLiteral("/count-addpage.png"));
    SettingNumber number(nullptr);
    shootCount(&number, QStringLiteral("2"), out + QStringLiteral("/count-number.png"));
    SettingZhangshu zhangshu(nullptr);
    shootCount(&zhangshu, QStringLiteral("15"), out + QStringLiteral("/count-zhangshu.png"));

    auto *album = new ProductRequirement(nullptr);
    Product albumLine = DemoGoods::albumLine();
    // Replaces the demo line's description with a longer one that holds a newline.
    albumLine.descr = QStringLiteral("封面选用IMG_1001，内页按拍摄顺序排版；\n第12页换成IMG_1009的全景。");
    album->setProData(ProductRequirement::LineMode, albumLine);
    shoot(album, out + QStringLiteral("/requirement-album.png"));
    album->close();

    auto *stand = new ProductRequirement(nullptr);
    stand->setProData(ProductRequirement::LineMode, DemoGoods::standLine());
    shoot(stand, out + QStringLiteral("/requirement-subitem.png"));
    stand->close();

    auto *whole = new ProductRequirement(nullptr);
    // OrderMode takes the whole order's requirement text, and every other field is empty or false.
    whole->setData(ProductRequirement::OrderMode,
        QStringLiteral("整体色调偏暖，皮肤通透自然；全家福请保留背景道具。"), QString(), QString(), QString(),
        QString(), QString(), false, false, QString());
    shoot(whole, out + QStringLiteral("/requirement-order.png"));
    whole->close();

    QNetworkAccessManager manager;
    QNetworkReply *reply = FormPost::send(
        &manager, Config::url_consumremark_req, ConsumptionRemark::queryBody(), QStringLiteral("screenshot"));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait's result is not checked; openFromReply returning null is what stops the run with
    // status 1.
    finished.wait(5000);
    ConsumptionRemark *statement = ConsumptionRemark::openFromReply(reply);
    if (!statement) {
        qCritical("the statement query failed");
        return 1;
    }
    shoot(statement, out + QStringLiteral("/consumption-statement.png"));
    statement->close();
    // Lets the closes above be handled before the application exits.
    settle();
    return 0;
}
