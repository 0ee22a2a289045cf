#pragma once

#include "core/formbody.h"
#include "core/formpost.h"
#include "signin/order.h"
#include "signin/shops.h"

#include <QByteArray>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

class N8thread;
class QModelIndex;
class QNetworkAccessManager;
class QNetworkReply;
class QStandardItemModel;

namespace Ui
{
class SearchOrder;
}

// The order desk: choose a shop, search its orders, lock or unlock one, open one for selection,
// and start the N8 staff and product export.
class SearchOrder : public QDialog
{
    Q_OBJECT
public:
    explicit SearchOrder(QWidget *parent = nullptr);
    ~SearchOrder() override;

    // After a sign-in: records the user's shops in Config and shows a desk for them.
    static SearchOrder *openAfterSignIn(const QList<Shops> &shops);
    // Column widths of the order table for a table of the given width; -1 keeps a column's width.
    static QVector<int> columnWidths(int tableWidth, int columnCount);

    void ReloadTableView();
    void postDataFunc(QByteArray &body);
    void refreshOrderList();
    void queryOrderByOrderId(QString orderNumber);
    void queryOrderByName(QString name);
    void queryOrderByPhotoNumber(QString phone);
    void queryOrderByPhotoDate(QString date);
    void queryOrderBySelectPhotoDate(QString date);
    void queryOrderByAppointmentDate(QString date);
    void queryOrderByFetchPhotoDate(QString date);
    void postQueryOrderDoLock(bool locked, QString orderPhotoId);
    void req_syncToN8Path();

    QList<order> orderList;
    QByteArray lastQueryBody;
    bool repeatLastQuery = false;

public slots:
    void clickCancel();
    void clickSearch();
    void queryCallBack(QNetworkReply *reply);
    void queryLockedInfoCallBack(QNetworkReply *reply);
    void queryPersonCallBack(QNetworkReply *reply);
    void selectRowR(const QModelIndex &index);
    void on_tableView_doubleClicked(const QModelIndex &index);
    void on_selectPathButton_clicked();
    void calenderAction();
    void on_comboBox_shops_currentIndexChanged(int index);
    void on_comboBox_currentIndexChanged(int index);
    void on_comboBox_activated(int index);
    void on_comboBox_editTextChanged(const QString &text);
    void on_comboBox_highlighted(int index);
    void on_comboBox_shops_activated(int index);
    void on_pb_n8sync_clicked();
    void query_storesn8paths(QNetworkReply *reply);
    void slt_n8stores(QJsonArray storeables, QString msg);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void post(const QString &url, const QByteArray &body, const QString &request,
        void (SearchOrder::*handler)(QNetworkReply *));
    bool startSearch();
    bool runOrderSearch();
    void endSearch();
    void takeOrders(const QJsonObject &reply);
    void postSearch(const OrderSearchKind &kind, const QString &value);
    void setSearching(bool searching);
    void postLock(bool locked, const QString &orderPhotoId, const QString &shopId);
    void searchAfterLockChange();
    void endLockChange();
    QString lockCellText(const order &row) const;
    void showLockCell(const QString &orderPhotoId);
    static QStringList headers(bool withComboName, bool withComboPrice);

    QStringList shopNames;
    QStringList shopIds;
    Ui::SearchOrder *ui;
    QStandardItemModel *model = nullptr;
    QPointer<QNetworkAccessManager> manager;
    QString localPath;
    QJsonObject lastReply;
    bool n8Busy = false;
    QPointer<N8thread> storesWorker;

    // One search at a time, from its settings request to its orders' answer. The shop it is for and
    // that shop's settings come into force only with the shop's orders: until then the list shown,
    // the shop and the settings stay those of the last search that succeeded.
    bool searchBusy = false;
    QString searchShop;
    QJsonObject searchSettings;
    QPointer<QNetworkAccessManager> settingsPost;
    QPointer<QNetworkAccessManager> searchPost;
    // One lock change at a time, under way until the list has been taken again after it.
    QString lockingOrder;
    bool lockingTo = false;
    QPointer<QNetworkAccessManager> lockPost;
    enum class SearchAfterLock { None, Due, Running };
    SearchAfterLock searchAfterLock = SearchAfterLock::None;
};
