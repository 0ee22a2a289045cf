/*
 * Shows the order's production sheet. The constructor sets the print flags and the requirement
 * text, takes the barcode address and calls httpPicMarks. httpPicMarks makes the sheet folder,
 * fixes both picture paths and posts the order fields with the selected and design image names.
 * The reply stores each marked picture's marks and the server's page text, then starts the
 * thumbnail job. After the thumbnails are saved, onFinishSaveThumb fetches the barcode and, when
 * one is configured, the payment QR picture. getHTMLString builds the page from all of this.
 */
#include "submit/webviewwindow.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "submit/sheetdownload.h"
#include "submit/sheethtml.h"
#include "submit/submitlogging.h"
#include "ui_webviewwindow.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace
{
const QString missingBarcode = QStringLiteral("条形码下载失败，制作单上没有条形码。");

QString namesJoined(const QList<Image> &photos)
{
    QStringList names;
    for (const Image &photo : photos)
        names << photo.GetImageName();
    // Names are joined with a full-width comma, so "a.jpg" and "b.jpg" give "a.jpg，b.jpg". An
    // empty list gives an empty text.
    return names.join(QStringLiteral("，"));
}
} // namespace

WebViewWindow::WebViewWindow(QWidget *parent)
    : SheetWindow(QStringLiteral("明细制作单"), QStringLiteral("明细制作单"), parent)
    , ui(new Ui::WebViewWindow)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog);
    initFrame(ui->webView);
    iniData();
    barcodeUrl = barcodeAddress(true);
    httpPicMarks();
}

WebViewWindow::~WebViewWindow()
{
    delete ui;
}

void WebViewWindow::iniData()
{
    isPrintThumbnails = true;
    isPrintFinishedArea = true;
    allreq = SheetHtml::text(ProductData::all_product_requirement);
}

void WebViewWindow::setProducts(QList<Product> list)
{
    products = list;
}

void WebViewWindow::setServicetimepros(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    // Invalid text or a JSON object leaves servicetime as an empty array.
    servicetime = document.isArray() ? document.array() : QJsonArray();
}

void WebViewWindow::httpPicMarks()
{
    makeSheetFolder();
    // Both files share one millisecond stamp, so stamp 123 gives "…qrcode//123.jpg" and
    // "…qrcode//123photoselect.png".
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    // The doubled separator is what the server has always been sent as "qrcodepath".
    barcodePath
        = sheetFolder() + QStringLiteral("qrcode/") + QLatin1Char('/') + stamp + QStringLiteral(".jpg");
    qrcodePath = sheetFolder() + QStringLiteral("qrcode/") + QLatin1Char('/') + stamp
        + QStringLiteral("photoselect.png");

    ImageData *library = ImageData::getInstance();
    const QByteArray body = orderFields()
                                .add("imgpath", sheetFolder())
                                .add("qrcodepath", barcodePath)
                                .add("cpimgs", namesJoined(library->GetSeletedImages()))
                                .add("sjimgs", namesJoined(library->GetDesignImages()))
                                .add("uid", Config::manager_id);
    FormPost::logRequest(QStringLiteral("url_query_picinfo"), Config::url_query_picinfo, body);
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_query_picinfo, body, false);
    // Closing the sheet first drops the request and its answer with it.
    request->setParent(this);
    // The thumbnail job is started from replyPicMarkHttp, so it waits for this success answer.
    connect(request, &HttpRequest::netSuccessInfo, this, &WebViewWindow::replyPicMarkHttp);
}

void WebViewWindow::replyPicMarkHttp(QJsonObject jsonInfo)
{
    const QJsonArray described = jsonInfo.value(QStringLiteral("orderpicdescr")).toArray();
    // Pictures with no marks are skipped. {"picname":"a","mark":["亮","瘦"]} becomes the entry
    // ["a","亮","瘦"], with the name first.
    for (const QJsonValue &element : described) {
        const QJsonObject picture = element.toObject();
        const QJsonArray marks = picture.value(QStringLiteral("mark")).toArray();
        if (marks.isEmpty())
            continue;
        QStringList entry { FormPost::text(picture, QStringLiteral("picname")) };
        for (const QJsonValue &mark : marks)
            entry << mark.toString();
        picMarks.append(entry);
    }
    samepleresulthtml = FormPost::text(jsonInfo, QStringLiteral("html"));
    // The job starts only after the marks and the page text are stored.
    startThumbnailJob();
}

void WebViewWindow::onFinishSaveThumb()
{
    if (!pictureFolderReady(missingBarcode))
        return;
    // Both save paths lie inside this folder, so it must exist before either download starts.
    FileOperation::makeDir(sheetFolder() + QStringLiteral("qrcode/"));
    download(barcodeUrl, barcodePath);
    // Without a payment code there is nothing to fetch: the page leaves the QR picture out.
    if (!Config::url_two_barpath.isEmpty())
        download1(Config::url_two_barpath, qrcodePath);
}

void WebViewWindow::download(QString url, QString savePath)
{
    if (!barcodeDownload)
        barcodeDownload = pictureDownload(missingBarcode);
    barcodeDownload->start(url, savePath);
}

// This is a separate downloader from the barcode's, so each keeps its own failure message.
void WebViewWindow::download1(QString url, QString savePath)
{
    if (!qrcodeDownload)
        qrcodeDownload = pictureDownload(QStringLiteral("付款二维码下载失败，制作单上没有付款二维码。"));
    qrcodeDownload->start(url, savePath);
}

QString WebViewWindow::getHTMLString()
{
    // The page is built from this object's ProductionSheetFields part, the sheet folder and the
    // selected images.
    return ProductionSheetPage(*this, sheetFolder(), ImageData::getInstance()->GetSeletedImages()).build();
}
