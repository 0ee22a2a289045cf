#pragma once

#include "photos/product.h"
#include "submit/sheetwindow.h"
#include "submit/thumbnailsheetpage.h"

#include <QList>
#include <QString>

class SheetDownload;

namespace Ui
{
class ThumbnailViewWindow;
}

// The finished-product thumbnail sheet "成品缩略图" of the opened order, opened by the submission
// window's thumbnail path with the order detail in its public fields.
class ThumbnailViewWindow : public SheetWindow, public ThumbnailSheetFields
{
    Q_OBJECT
public:
    explicit ThumbnailViewWindow(QWidget *parent = nullptr);
    ~ThumbnailViewWindow() override;

    void setProducts(QList<Product> products);
    void iniData();
    QString getHTMLString() override;
    void download(QString url, QString savePath);

    QList<Product> products;
    QString barcodeUrl;

public slots:
    void onFinishSaveThumb() override;

private:
    Ui::ThumbnailViewWindow *ui;
    SheetDownload *barcodeDownload = nullptr;
};
