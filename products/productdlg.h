#pragma once

#include "photos/product.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QStandardItem;
class QStandardItemModel;

namespace Ui
{
class ProductDlg;
}

// The product panel of the selection window: the order's goods lines in a 17-column table. It
// asks the server for the goods when it is built and whenever a change is reported back; every
// answer replaces ProductData::m_products. The selection window is the only one that connects it.
class ProductDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ProductDlg(QWidget *parent = nullptr);
    ~ProductDlg() override;

    void setLocked();
    void refreshList();
    void setPicNames(QStringList &names);
    void addToProduct1();
    void refreshProduct(int type);
    void queryProducts();
    void refreshTabel(QList<Product> list);

    QStandardItemModel *model() const { return goodsModel; }

signals:
    void getPicNamelist();
    void showImage();
    void updateImage(QStringList imgNameList);
    void sendSetLocked();
    void changeView();

public slots:
    void queryCallBack(QNetworkReply *reply);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<QStandardItem *> rowOf(const Product &line) const;

    QStringList picNames;
    QStandardItemModel *goodsModel = nullptr;
    Ui::ProductDlg *ui;
    QNetworkAccessManager *manager = nullptr;
};
