#include "submit/thumbnailviewwindow.h"

#include "core/config.h"
#include "photos/imagedata.h"
#include "submit/sheetdownload.h"
#include "ui_thumbnailviewwindow.h"

#include <QDateTime>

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
    barcodeUrl = Config::url_getbarcode + QStringLiteral("&order_photo_id=") + Config::order_id
        + QStringLiteral("&shopid=") + Config::shop_id + QStringLiteral("&superid=") + Config::super_id
        + QStringLiteral("&order_sample_infoid=") + Config::order_sample_infoid + QStringLiteral("&token=")
        + Config::token;
    makeSheetFolder();
    startThumbnailJob();
}

ThumbnailViewWindow::~ThumbnailViewWindow()
{
    delete ui;
}

void ThumbnailViewWindow::iniData()
{
    static_cast<ThumbnailSheetFields &>(*this) = ThumbnailSheetFields();
    ImageData *library = ImageData::getInstance();
    photoCounts = QStringLiteral("毛底") + QString::number(library->getRawImageNum()) + QStringLiteral("/成品")
        + QString::number(library->getFinalImageNum());
}

void ThumbnailViewWindow::setProducts(QList<Product> list)
{
    products = list;
}

void ThumbnailViewWindow::onFinishSaveThumb()
{
    if (!pictureFolderReady(missingBarcode))
        return;
    barcodePath = sheetFolder() + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".jpg");
    download(barcodeUrl, barcodePath);
}

void ThumbnailViewWindow::download(QString url, QString savePath)
{
    if (!barcodeDownload) {
        barcodeDownload = new SheetDownload(this);
        connect(barcodeDownload, &SheetDownload::finished, this,
            [this](bool stored) { pictureArrived(stored, missingBarcode); });
    }
    barcodeDownload->start(url, savePath);
}

QString ThumbnailViewWindow::getHTMLString()
{
    return ThumbnailSheetPage::build(*this, sheetFolder(), ImageData::getInstance()->GetSeletedImages());
}
