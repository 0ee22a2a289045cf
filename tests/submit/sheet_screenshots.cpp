// The three sheets of the stand-in's demo order, for a look by eye, made as the client makes them:
// the order opened as the desk opens it, its photo information, remark and goods read from the
// stand-in as the selection window reads them, the finished photos from the demo share, then the
// submission window's 快递单, 提交选片结果 and 成品缩略图. Each sheet is shown as the employee sees it
// (PNG) and saved as PDF; render the PDF pages with pdftoppm to look at them.
//   xvfb-run -a -s "-screen 0 1920x1080x24" sheet-screenshots <output folder> <demo share>

#include "core/config.h"
#include "core/dirserver.h"
#include "core/formbody.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "selection/photoinformation.h"
#include "signin/order.h"
#include "signin/personsettings.h"
#include "submit/printemsinfo.h"
#include "submit/resultbody.h"
#include "submit/submitandprint.h"
#include "submit/thumbnailviewwindow.h"
#include "submit/webviewwindow.h"
#include "testutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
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

// A post to the stand-in and its JSON answer, waited for.
QJsonObject ask(const QString &url, const QByteArray &body = ResultBody::orderQuery())
{
    QJsonObject answer;
    bool answered = false;
    HttpRequest *request = HttpRequest::startNetRequest(url, body);
    QObject::connect(request, &HttpRequest::netSuccessInfo, [&](QJsonObject reply) {
        answer = reply;
        answered = true;
    });
    waitFor([&answered] { return answered; });
    return answer;
}

// The demo employee's settings for the shop, as the desk asks for them before it searches; they
// give the payment QR picture the production sheet ends with.
void applyPersonSettings()
{
    PersonSettings::apply(ask(Config::url_query_person_data,
        FormBody::withToken().add("uid", Config::uid).add("shopid", Config::shop_id)));
}

// The order desk's search by order number and what its double click copies into the settings.
bool openOrder(const QString &orderNumber)
{
    const QJsonArray found = ask(Config::url_query_order,
        FormBody::withToken()
            .add("uid", Config::manager_id)
            .add("shopid", Config::shop_id)
            .add("type", QStringLiteral("1"))
            .add("orderpayforkey", orderNumber))
                                 .value(QStringLiteral("order"))
                                 .toArray();
    if (found.isEmpty())
        return false;
    const order row = order::fromReplyRow(found.first().toObject());
    row.becomeOpenedOrder();
    return true;
}

// What the selection window reads of the order before the submission: the photos' crops and
// retouch notes, the overall requirement, the albums of the order folder and the goods lines (the
// stock check then takes the printed ones).
void readOrder(const QString &orderFolder)
{
    ImageData::changedImages = PhotoInformation::fromReply(ask(Config::url_query_picinfo)).records;
    ProductData::all_product_requirement
        = ask(Config::url_query_orderdescr).value(QStringLiteral("orderdescr")).toString();
    DirServer::setOrderPath(orderFolder);
    // The album panel makes the finished photos' thumbnail folders when it opens the order.
    for (const QString &folder : { DirServer::getFineImageThumbPath100(),
             DirServer::getFineImageSmallThumbPath(), DirServer::getFineImageMidThumbPath() })
        QDir().mkpath(folder);
    ImageData::getInstance()->importImage(PHOTO_FINE);
    ProductData::m_products = Product::orderGoodsLines(ask(Config::url_query_change_product)
                                                           .value(QStringLiteral("order"))
                                                           .toObject()
                                                           .value(QStringLiteral("ordergoods3"))
                                                           .toArray());
    ProductData::refillPrintProducts();
}

// The submission window as the product panel opens it, once the order detail has filled it.
SubmitandPrint *openSubmission()
{
    auto *window = new SubmitandPrint(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    auto *selectors = window->findChild<QComboBox *>(QStringLiteral("comboBox_xps"));
    if (!waitFor([selectors] { return selectors->count() > 0; })) {
        std::fprintf(stderr, "sheet-screenshots: the order detail did not fill the submission window\n");
        delete window;
        return nullptr;
    }
    // The rejected photos stay on the demo share.
    window->findChild<QCheckBox *>(QStringLiteral("isdeletetpbtn"))->setChecked(false);
    return window;
}

template <typename Sheet> Sheet *openedSheet()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<Sheet *>(window))
            return sheet;
    }
    return nullptr;
}

// Presses a button of the submission window and waits for the sheet window it leads to; the sheet
// is watched from the moment it exists, before its pictures have come.
template <typename Sheet>
bool shoot(SubmitandPrint *submission, const char *button, int pages, const QString &out, const QString &name)
{
    if (!submission)
        return false;
    submission->findChild<QPushButton *>(QLatin1String(button))->click();
    Sheet *sheet = nullptr;
    if (!waitFor([&sheet] { return (sheet = openedSheet<Sheet>()) != nullptr; })) {
        std::fprintf(stderr, "%s: no sheet window opened\n", qPrintable(name));
        return false;
    }
    QSignalSpy shown(sheet, &SheetWindow::pageShown);
    if (!waitFor([&] { return shown.count() >= pages; })) {
        std::fprintf(stderr, "%s: the page was not shown\n", qPrintable(name));
        delete sheet;
        return false;
    }
    sheet->showNormal();
    sheet->resize(1600, 1000);
    waitFor([] { return false; }, 800);
    const bool png = sheet->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    const bool pdf = sheet->saveAsPDF(out + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    std::printf("%s %s.png and .pdf\n", png && pdf ? "wrote" : "could not write", qPrintable(name));
    delete sheet;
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
    // Every question is answered No, so the rejected photos are never deleted; other boxes take
    // their default answer.
    MessageBox::setScript([](const MessageBox::Request &request) {
        std::printf("box: %s\n", qPrintable(request.text));
        return request.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : request.defaultButton;
    });
    useDemoOrder();
    Config::uid = QStringLiteral("1001");
    applyPersonSettings();
    if (!openOrder(QStringLiteral("XP100001"))) {
        std::fprintf(stderr, "sheet-screenshots: the stand-in has no order XP100001\n");
        return 1;
    }
    readOrder(QDir(share).absoluteFilePath(QStringLiteral("photos/orders/XP100001")) + QLatin1Char('/'));

    // 快递单 first, as on the tour: the amounts typed, 快递 chosen; the result post locks the order.
    SubmitandPrint *submission = openSubmission();
    if (submission) {
        const struct {
            const char *edit;
            const char *amount;
        } amounts[]
            = { { "le_dxppirce", "1580.50" }, { "le_fgpirce", "0" }, { "bcxppirce_lineEdit", "1580.50" } };
        for (const auto &amount : amounts)
            submission->findChild<QLineEdit *>(QLatin1String(amount.edit))
                ->setText(QLatin1String(amount.amount));
        submission->findChild<QRadioButton *>(QStringLiteral("radioButton_isEMS"))->setChecked(true);
        Config::IsAllEms = true;
    }
    bool ok = shoot<PrintEmsInfo>(submission, "pushButtonEMS", 1, out, QStringLiteral("express-form"));
    ok = shoot<WebViewWindow>(openSubmission(), "pushButton_2", 2, out, QStringLiteral("production-sheet"))
        && ok;
    // The submission window keeps this button hidden; its click still takes the path it would.
    ok = shoot<ThumbnailViewWindow>(
             openSubmission(), "pushButton_thumbnail", 1, out, QStringLiteral("thumbnail-sheet"))
        && ok;
    return ok ? 0 : 1;
}
