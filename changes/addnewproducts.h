#pragma once

#include "core/unconfirmedchanges.h"
#include "photos/product.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QShortcut;

namespace Ui
{
class AddNewProducts;
}

// "新增产品": the studio's goods catalogue page by page, narrowed by goods type; each 添加 adds one
// catalogue item to the open order. Closing only hides the window and asks the change window to
// read the order's goods again.
class AddNewProducts : public QWidget
{
    Q_OBJECT
public:
    explicit AddNewProducts(QWidget *parent = nullptr);
    ~AddNewProducts() override;

signals:
    void refreshNewProducts();

public slots:
    void clickSearch();
    void clickSubmit();
    void queryCallBack(QNetworkReply *reply);
    void submitQueryCallBack(QNetworkReply *reply);
    void goodsCheckCallBack(QNetworkReply *reply);
    void on_pb_firstpage_clicked();
    void on_pb_prepage_clicked();
    void on_pb_nextpage_clicked();
    void on_pb_lastpage_clicked();
    void on_addbutton_clicked();
    void typeItemClicked(QModelIndex index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void postDataFunc(QByteArray &body);
    void refreshTable();
    void clearTable();
    void rebuildTypeStrip(const QJsonArray &types);
    void submitPostData(QString &ids);
    void submitpostDataFunc(QByteArray &body);
    void goToPage(int page);
    // 添加 of an item: the window's own checks, then the lookup a lost add calls for (skipped when the
    // employee chose to add anyway), then the add.
    void pressAdd(const QString &itemId, const QString &itemName, bool lookUpFirst);
    // The lost add to look up before adding the item: its own still unknown, else another item's (one
    // read of the order's goods tells of them all), else one of the item that another window's lookup
    // settled.
    std::optional<UnconfirmedChanges::Change> lostAddToTell(const QString &itemId) const;
    void sendAdd(const QString &itemId, const QString &itemName);
    void lookUpLostAdd(const UnconfirmedChanges::Change &change);
    void showLostAddUnknown(const QString &itemName);
    int shownPage() const;

    Ui::AddNewProducts *ui;
    QList<Product> goodsList;
    QString goodTypeId;
    QStringList goodTypeIds;
    // Until a search reply says otherwise, stock does not limit adding and there are no pages.
    bool isStock = false;
    int totalPage = 0;
    QString addingName;
    QString addingId;
    // The body of the add on its way.
    QByteArray addBody;
    // The item the last 添加 asked for, sent when the employee adds it anyway.
    QString pressedId;
    QString pressedName;
    // The stamp of the order's goods read on its way after a lost add; 0 when none is.
    quint64 checkStamp = 0;
    QPointer<QNetworkAccessManager> manager;
    QShortcut *returnShortcut;
};
