#pragma once

#include "photos/product.h"
#include "submit/productionsheetpage.h"
#include "submit/sheetwindow.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class SheetDownload;

namespace Ui
{
class WebViewWindow;
}

// The production sheet "明细制作单" of the opened order. Made by the submission window after an
// accepted selection result, which fills the public fields; it then asks for the retouch marks
// (or a ready page), writes the page's pictures, fetches the order's barcode and the shop's
// payment QR picture and shows the page, which the employee prints or saves.
class WebViewWindow : public SheetWindow, public ProductionSheetFields
{
    Q_OBJECT
public:
    explicit WebViewWindow(QWidget *parent = nullptr);
    ~WebViewWindow() override;

    void setProducts(QList<Product> products);
    // The order detail's "servicetime" array as JSON text; anything else leaves it empty.
    void setServicetimepros(const QString &json);
    void iniData();
    void httpPicMarks();
    QString getHTMLString() override;
    void download(QString url, QString savePath);
    void download1(QString url, QString savePath);

    QList<Product> products;
    QString barcodeUrl;

public slots:
    void onFinishSaveThumb() override;
    void replyPicMarkHttp(QJsonObject jsonInfo);

private:
    Ui::WebViewWindow *ui;
    SheetDownload *barcodeDownload = nullptr;
    SheetDownload *qrcodeDownload = nullptr;
};
