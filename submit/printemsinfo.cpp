#include "submit/printemsinfo.h"

#include "photos/productdata.h"
#include "submit/sheetdownload.h"
#include "ui_printemsinfo.h"

PrintEmsInfo::PrintEmsInfo(QWidget *parent)
    : SheetWindow(QStringLiteral("快递服务收费单"), QStringLiteral("快递服务收费单"), parent)
    , ui(new Ui::PrintEmsInfo)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog);
    initFrame(ui->webView);
    iniData();
    barcodeUrl = barcodeAddress(false);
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
    barcodePath = stampedPath(QStringLiteral(".jpg"));
    download(barcodeUrl, barcodePath);
}

void PrintEmsInfo::download(QString url, QString savePath)
{
    if (!barcodeDownload)
        barcodeDownload = pictureDownload(QString());
    barcodeDownload->start(url, savePath);
}

QString PrintEmsInfo::getHTMLString()
{
    return EmsChargePage::build(*this, ProductData::m_products);
}
