/*
 * Shows the order's finished-product thumbnail sheet. The constructor resets the inherited sheet
 * fields, takes the barcode address, makes the sheet folder and starts the thumbnail job. When the
 * thumbnails are saved, onFinishSaveThumb fetches the order's barcode into the folder.
 * getHTMLString then builds the page from these fields and the selected images.
 */
#include "submit/thumbnailviewwindow.h"

#include "photos/imagedata.h"
#include "submit/sheetdownload.h"
#include "ui_thumbnailviewwindow.h"

namespace
{
const QString missingBarcode = QStringLiteral("条形码下载失败，缩略图单上没有条形码。");
} // namespace

ThumbnailViewWindow::ThumbnailViewWindow(QWidget *parent)
    : SheetWindow(QStringLiteral("成品缩略图"), QStringLiteral("成品缩略图"), parent)
    , ui(new Ui::ThumbnailViewWindow)
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    initFrame(ui->webView);
    iniData();
    barcodeUrl = barcodeAddress(false);
    makeSheetFolder();
    startThumbnailJob();
}

ThumbnailViewWindow::~ThumbnailViewWindow()
{
    delete ui;
}

void ThumbnailViewWindow::iniData()
{
    // Assigning a default-constructed ThumbnailSheetFields to the base part empties every text and
    // sets both print flags back to true.
    static_cast<ThumbnailSheetFields &>(*this) = ThumbnailSheetFields();
    ImageData *library = ImageData::getInstance();
    // With 30 raw and 12 finished images this gives "毛底30/成品12".
    photoCounts = QStringLiteral("毛底") + QString::number(library->getRawImageNum())
        + QStringLiteral("/成品") + QString::number(library->getFinalImageNum());
}

void ThumbnailViewWindow::setProducts(QList<Product> list)
{
    products = list;
}

void ThumbnailViewWindow::onFinishSaveThumb()
{
    if (!pictureFolderReady(missingBarcode))
        return;
    // The barcode path is stored in the field that the page reads.
    barcodePath = stampedPath(QStringLiteral(".jpg"));
    download(barcodeUrl, barcodePath);
}

void ThumbnailViewWindow::download(QString url, QString savePath)
{
    // The downloader is made on the first call and reused after that.
    if (!barcodeDownload)
        barcodeDownload = pictureDownload(missingBarcode);
    barcodeDownload->start(url, savePath);
}

QString ThumbnailViewWindow::getHTMLString()
{
    return ThumbnailSheetPage::build(*this, sheetFolder(), ImageData::getInstance()->GetSeletedImages());
}
