#pragma once

#include "delivery/deliverytable.h"
#include "photos/product.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class HttpRequest;
class QModelIndex;
class QNetworkAccessManager;
class QNetworkReply;
class QStandardItemModel;

namespace Ui
{
class SetProExpress;
}

// Express or self pickup, goods line by goods line: lists the order's goods with their sub-items,
// sends ticked lines to self pickup or, through the address book, to an express address, and
// rewrites the order's goods state with every load.
class SetProExpress : public QDialog
{
    Q_OBJECT
public:
    explicit SetProExpress(QWidget *parent);
    ~SetProExpress() override;

    void initData();
    void initTabHeader();
    void getProDatas();
    void refreshTabData();

public slots:
    void queryProDatasCallBack(QNetworkReply *reply);
    void tabSelectRow(const QModelIndex &index);
    void on_pb_express_clicked();
    void slt_proReload();
    void on_pb_oneself_clicked();
    void setOneselfPickUpCallBack(QJsonObject obj);
    void on_pb_all_sel_clicked();
    void on_pb_cancel_allsel_clicked();

private:
    bool isTickable(int row) const;
    void setTick(int row, bool ticked);
    void sendPickup(const QStringList &ids);
    void askAboutPickup();

    QStandardItemModel *model = nullptr;
    ColumnDefinitions columns;
    // Row numbers as decimal text, in the order they were ticked.
    QList<QString> tickedRows;
    QPointer<QNetworkAccessManager> manager;
    // One line per table row: each package line followed by its sub-items.
    QList<Product> products;
    Ui::SetProExpress *ui;
    quint64 latestQueryStamp = 0;
    // The self pickup on its way; its button waits for the answer.
    QPointer<HttpRequest> pickupPost;
    // The goods lines the last press of 设为自取 asked for, sent anyway when the employee says so.
    QStringList askedPickup;
};
