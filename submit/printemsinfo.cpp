#include "submit/printemsinfo.h"

#include "core/config.h"
#include "photos/productdata.h"
#include "submit/sheetdownload.h"
#include "submit/submitlogging.h"
#include "ui_printemsinfo.h"

#include <QDateTime>

PrintEmsInfo::PrintEmsInfo(QWidget *parent)
    : SheetWindow(QStringLiteral("快递服务收费单"), QStringLiteral("快递服务收费单"), parent)
    , ui(new Ui::PrintEmsInfo)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog);
    initFrame(ui->webView);
    iniData();
    barcodeUrl = Config::url_getbarcode + QStringLiteral("&order_photo_id=") + Config::order_id
        + QStringLiteral("&shopid=") + Config::shop_id + QStringLiteral("&superid=") + Config::super_id
        + QStringLiteral("&order_sample_infoid=") + Config::order_sample_infoid + QStringLiteral("&token=")
        + Config::token;
    makeSheetFolder();
    // The form shows none of the job's pictures; its end, and then the barcode's, lead to the page.
    startThumbnailJob();
}

PrintEmsInfo::~PrintEmsInfo()
{
    delete ui;
}

void PrintEmsInfo::iniData()
{
    barcodePath.clear();
    emsdescr.clear();
    selectername.clear();
    selecterphon.clear();
    orderpayforkey.clear();
    comboname.clear();
}

void PrintEmsInfo::setProducts(QList<Product> list)
{
    products = list;
}

void PrintEmsInfo::onFinishSaveThumb()
{
    // The form prints no barcode: its download only decides when the page is first shown.
    if (!pictureFolderReady(QString()))
        return;
    barcodePath = sheetFolder() + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".jpg");
    download(barcodeUrl, barcodePath);
}

void PrintEmsInfo::download(QString url, QString savePath)
{
    if (!barcodeDownload) {
        barcodeDownload = new SheetDownload(this);
        connect(barcodeDownload, &SheetDownload::finished, this, [this](bool stored) {
            qCDebug(lcSubmit) << "barcode" << (stored ? barcodePath : QStringLiteral("not stored"));
            pictureArrived(stored, QString());
        });
    }
    barcodeDownload->start(url, savePath);
}

QString PrintEmsInfo::getHTMLString()
{
    return EmsChargePage::build(*this, ProductData::m_products);
}
