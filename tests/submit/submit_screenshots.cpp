// Screenshots of the submission window filled from the stand-in's demo orders, for a look by eye:
//   xvfb-run -a -s "-screen 0 1920x1080x24" submit-screenshots <output folder>

#include "core/config.h"
#include "core/dirserver.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "submit/submitandprint.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

namespace
{
// The demo order's goods lines, each followed by its sub-items, as the goods query leaves them.
QList<Product> demoGoods(const QString &orderId)
{
    // The lines come from the JSON object keyed by the order id, then its "ordergoods3" array; an
    // id the file lacks gives an empty array and so an empty goods list.
    QFile file(QStringLiteral(STANDIN_DATA_DIR "/ordergoods.json"));
    file.open(QIODevice::ReadOnly);
    const QJsonArray lines = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(orderId)
                                 .toObject()
                                 .value(QStringLiteral("ordergoods3"))
                                 .toArray();
    QList<Product> goods;
    for (const QJsonValue &value : lines) {
        Product line;
        line.analysis_goods3(value.toObject());
        goods.append(line);
        // Appending childProducts right after its line gives one flat list in which a package is
        // followed by its sub-items, the shape ProductData::m_products holds.
        goods.append(line.childProducts);
    }
    return goods;
}

// `order` ends with "/", so album names are joined to it directly. For 照片 the loop writes
// IMG_4001.JPG through IMG_4048.JPG; 成品 ends at IMG_4032.JPG and 汰片 at IMG_4016.JPG, each file
// holding the bytes "jpg".
void makeOrderFolder(const QString &order)
{
    const struct {
        const char *album;
        int count;
    } albums[] = { { "照片/", 48 }, { "成品/", 32 }, { "汰片/", 16 } };
    for (const auto &album : albums) {
        QDir().mkpath(order + QString::fromUtf8(album.album));
        for (int i = 1; i <= album.count; ++i)
            writeTestFile(
                order + QString::fromUtf8(album.album) + QStringLiteral("IMG_%1.JPG").arg(4000 + i), "jpg");
    }
}

// The Config globals and the goods list are set before the window is built, so it reads this
// order's state when it opens.
bool shoot(const QString &orderId, const QString &sampleInfoId, bool locked, const QString &file)
{
    Config::order_id = orderId;
    Config::order_sample_infoid = sampleInfoId;
    Config::isLocked = locked;
    ProductData::m_products = demoGoods(orderId);
    auto *window = new SubmitandPrint(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    auto *submit = window->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    // pushButton_2 turns enabled once the order detail has filled the form; that is the only sign
    // waited for, up to 10 s.
    const bool filled = QTest::qWaitFor([submit] { return submit->isEnabled(); }, 10000);
    // A short pause lets the filled form paint before the grab. The picture is saved even after a
    // timeout, and only `filled` decides the result.
    QTest::qWait(300);
    window->grab().save(file);
    // WA_DeleteOnClose makes close() delete the window, so no window outlives its shot.
    window->close();
    return filled;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: submit-screenshots <output folder>");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    TestSandbox sandbox;
    StandinProcess server;
    if (!server.isRunning()) {
        qWarning("the stand-in did not start");
        return 1;
    }
    server.useForConfig();
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
    Config::manager_id = QStringLiteral("1001");
    // Each of these show settings is set to "1" before any window is opened.
    for (QString *shown : { &Config::showkjxway, &Config::showiskxg, &Config::showgoodtype,
             &Config::showbuyjx, &Config::showbuymd, &Config::showdbpxz, &Config::showdesign,
             &Config::showgivejx, &Config::showwzf, &Config::showidphoto, &Config::showsupport })
        *shown = QStringLiteral("1");
    // One order folder serves every shot; the library is loaded from its 照片 album as raw photos
    // once, before all four windows.
    const QString order = sandbox.filePath(QStringLiteral("share/XP100001/"));
    makeOrderFolder(order);
    DirServer::setOrderPath(order);
    ImageData::getInstance()->importImage(PHOTO_RAW);

    // Each shot is called before `&& ok`, so every screenshot is still taken after an earlier one
    // fails.
    bool ok = shoot(QStringLiteral("5001"), QStringLiteral("8001"), false,
        out + QStringLiteral("/submit-some-urgent.png"));
    ok = shoot(QStringLiteral("5002"), QStringLiteral("8002"), false,
             out + QStringLiteral("/submit-none-urgent.png"))
        && ok;
    ok = shoot(QStringLiteral("5005"), QStringLiteral("8005"), false,
             out + QStringLiteral("/submit-all-urgent.png"))
        && ok;
    // Only 5004 is opened with isLocked set to true.
    ok = shoot(
             QStringLiteral("5004"), QStringLiteral("8004"), true, out + QStringLiteral("/submit-locked.png"))
        && ok;
    return ok ? 0 : 1;
}
