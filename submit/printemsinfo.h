#pragma once

#include "photos/product.h"
#include "submit/emschargepage.h"
#include "submit/sheetwindow.h"

#include <QList>
#include <QString>

class SheetDownload;

namespace Ui
{
class PrintEmsInfo;
}

// The express charge form "快递服务收费单" of the opened order, opened by the submission window's
// express path with the express print data in its public fields.
class PrintEmsInfo : public SheetWindow, public EmsChargeFields
{
    Q_OBJECT
public:
    explicit PrintEmsInfo(QWidget *parent = nullptr);
    ~PrintEmsInfo() override;

    void iniData();
    QString getHTMLString() override;
    void download(QString url, QString savePath);

    QList<Product> products;
    QString barcodeUrl;
    QString barcodePath;

public slots:
    void onFinishSaveThumb() override;
    void setProducts(QList<Product> products);

private:
    Ui::PrintEmsInfo *ui;
    SheetDownload *barcodeDownload = nullptr;
};
