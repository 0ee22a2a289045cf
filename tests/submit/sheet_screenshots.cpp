// The three sheets of the stand-in's demo order, for a look by eye: each shown as the employee
// sees it (PNG) and saved as PDF; render the PDF pages with pdftoppm to look at them.
//   xvfb-run -a -s "-screen 0 1920x1080x24" sheet-screenshots <output folder> <demo share>

#include "core/config.h"
#include "core/dirserver.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "submit/printemsinfo.h"
#include "submit/resultbody.h"
#include "submit/sheethandover.h"
#include "submit/thumbnailviewwindow.h"
#include "submit/webviewwindow.h"
#include "testutils.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>

#include <cstdio>
#include <functional>

namespace
{
bool waitFor(const std::function<bool()> &ready, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return ready();
}

QJsonObject readJson(const QString &name)
{
    QFile file(QStringLiteral(STANDIN_DATA_DIR) + QLatin1Char('/') + name);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The goods as the per-product delivery window leaves them: sub-items after their package line.
void loadGoods()
{
    ProductData::m_products = Product::orderGoodsLines(readJson(QStringLiteral("ordergoods.json"))
                                                           .value(QStringLiteral("5001"))
                                                           .toObject()
                                                           .value(QStringLiteral("ordergoods3"))
                                                           .toArray());
    ProductData::refillPrintProducts();
}

// The demo order's delivery as the per-product delivery window leaves it after the customer asked
// for the oil frame to go to her parents and the urgent crystal stand to come home with the album.
void sendSomeGoodsByExpress()
{
    OrderAddress parents;
    parents.id = QStringLiteral("9002");
    parents.name = QStringLiteral("林建国");
    parents.phone = QStringLiteral("13600012345");
    parents.postcode = QStringLiteral("350001");
    parents.province = QStringLiteral("福建省");
    parents.city = QStringLiteral("福州市");
    parents.county = QStringLiteral("鼓楼区");
    parents.address = QStringLiteral("五四路158号环球广场9楼");
    OrderAddress home;
    for (const Product &line : qAsConst(ProductData::m_products)) {
        if (line.isems)
            home = line.orderaddress;
    }
    for (Product &line : ProductData::m_products) {
        if (line.goodname == QStringLiteral("36寸油画框")) {
            line.isems = true;
            line.orderaddress = parents;
        } else if (line.goodname == QStringLiteral("12寸水晶摆台")) {
            line.isems = true;
            line.orderaddress = home;
        }
    }
}

// The annotation editor's mark picture of a photo, drawn from the stand-in's marks.
void drawMarkPicture(const QString &name, const QJsonArray &marks)
{
    const QString target = DirServer::getMarkerPath() + name;
    if (QFile::exists(target))
        return;
    QDir().mkpath(DirServer::getMarkerPath());
    QImage photo(DirServer::getFineImagePath() + name);
    if (photo.isNull())
        return;
    photo = photo.scaled(1000, 1000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&photo);
    for (const QJsonValue &mark : marks) {
        const QStringList fields = mark.toString().split('-');
        const QStringList rect = fields.value(0).split(',');
        painter.setPen(QPen(QColor(fields.value(3)), 4));
        const QRect frame(
            rect.value(0).toInt(), rect.value(1).toInt(), rect.value(2).toInt(), rect.value(3).toInt());
        if (fields.value(1) == QLatin1String("1"))
            painter.drawEllipse(frame);
        else
            painter.drawRect(frame);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 28, QFont::Bold));
        painter.drawText(frame.topLeft() + QPoint(6, 34), fields.value(2));
    }
    painter.end();
    photo.save(target, "JPG", 90);
}

// A post to the stand-in and its JSON answer, waited for.
QJsonObject ask(const QString &url)
{
    QJsonObject answer;
    HttpRequest *request = HttpRequest::startNetRequest(url, ResultBody::orderQuery());
    QObject::connect(request, &HttpRequest::netSuccessInfo, [&answer](QJsonObject reply) { answer = reply; });
    waitFor([&answer] { return !answer.isEmpty(); });
    return answer;
}

bool show(SheetWindow *sheet, int pages, const QString &out, const QString &name)
{
    QSignalSpy shown(sheet, &SheetWindow::pageShown);
    sheet->resize(1600, 1000);
    sheet->show();
    if (!waitFor([&] { return shown.count() >= pages; })) {
        std::fprintf(stderr, "%s: the page was not shown\n", qPrintable(name));
        return false;
    }
    waitFor([] { return false; }, 800);
    const bool png = sheet->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    const bool pdf = sheet->saveAsPDF(out + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    std::printf("%s %s.png and .pdf\n", png && pdf ? "wrote" : "could not write", qPrintable(name));
    return png && pdf;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sheet-screenshots <output folder> <demo share>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString share = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    StandinProcess server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "sheet-screenshots: the stand-in server did not start\n");
        return 1;
    }
    server.useForConfig();
    MessageBox::setScript([](const MessageBox::Request &request) {
        std::printf("box: %s\n", qPrintable(request.text));
        return request.defaultButton;
    });
    useDemoOrder();
    Config::manager_id = "2001";
    Config::orderpayforkey = "XP100001";
    Config::orderServNum = "1";
    Config::order_photodate = QDate::currentDate().addDays(-10).toString("yyyy-MM-dd");
    Config::order_tiaose = "孙调色";
    Config::order_chuxiu = "郑初修";
    Config::order_jingxiu = "吴精修";
    Config::order_sheji = "冯设计";
    Config::order_cameraman = "刘摄影";
    Config::order_dresser = "周化妆";
    Config::url_two_barpath = server.baseUrl() + "/index.php?g=QvzplusKmo&m=shop&a=paycode";
    DirServer::setOrderPath(QDir(share).absoluteFilePath("photos/orders/XP100001") + "/");

    const QJsonArray described = readJson("selection.json")
                                     .value("orders")
                                     .toObject()
                                     .value("5001")
                                     .toObject()
                                     .value("orderpicdescr")
                                     .toArray();
    for (const QJsonValue &photo : described) {
        const QJsonArray marks = photo.toObject().value("mark").toArray();
        if (!marks.isEmpty())
            drawMarkPicture(photo.toObject().value("picname").toString(), marks);
    }
    ImageData *library = ImageData::getInstance();
    library->importImage(PHOTO_FINE);
    QList<Image> &finished = library->GetSeletedImages();
    const QStringList needs = { "皮肤提亮，去除痘印", "", "背景杂物去除", "", "", "头发碎发整理" };
    for (int i = 0; i < finished.size() && i < needs.size(); ++i)
        finished[i].SetStrneed(needs.at(i));
    loadGoods();
    ProductData::all_product_requirement
        = "整体风格清新自然，肤色通透。\n所有照片统一暖色调，外景照片天空加蓝。";

    const QJsonObject detail = ask(Config::url_query_printinfo);
    QString urgentDate = detail.value("order").toObject().value("isurgenttime").toString();
    // The demo order's urgent goods have no pick-up day until the urgency window gives them one.
    if (urgentDate.isEmpty())
        urgentDate = QDate::currentDate().addDays(5).toString("yyyy-MM-dd");
    const SheetHandOver::FormChoices choices { urgentDate, true, true };

    auto *production = new WebViewWindow(nullptr);
    SheetHandOver::fillProductionSheet(production, detail, QString(), choices);
    bool ok = show(production, 2, out, QStringLiteral("production-sheet"));

    sendSomeGoodsByExpress();
    auto *express = new PrintEmsInfo(nullptr);
    SheetHandOver::fillEmsForm(express, ask(Config::url_query_printproductinfo), urgentDate);
    ok = show(express, 1, out, QStringLiteral("express-form")) && ok;

    auto *thumbnails = new ThumbnailViewWindow(nullptr);
    SheetHandOver::fillThumbnailSheet(thumbnails, detail, choices);
    ok = show(thumbnails, 1, out, QStringLiteral("thumbnail-sheet")) && ok;

    delete production;
    delete express;
    delete thumbnails;
    return ok ? 0 : 1;
}
