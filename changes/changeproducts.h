#pragma once

#include "core/formpost.h"
#include "photos/product.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class AddNewProducts;
class QFrame;
class QGridLayout;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;

namespace Ui
{
class ChangeProducts;
}

// "增删改": the goods of the open order's package, the package goods taken out of it and the goods
// added to the order, with the order's information and payment records beside them. Every change
// is posted at once and the three lists are read again from the server afterwards.
class ChangeProducts : public QWidget
{
    Q_OBJECT
public:
    // One payment record of the order, as the server's "payfor" array holds it.
    struct PayInfoModelStu {
        QString type;
        QString paymentname;
        QString payfor;
        QString paytype;
        QString createtime;
        QString servicetimes;
    };

    explicit ChangeProducts(QWidget *parent = nullptr);
    ~ChangeProducts() override;

signals:
    void changeAllProducts(QList<Product> all_Product);

public slots:
    void on_tableWidget_itemClicked(QTableWidgetItem *item);
    void queryCallBack(QNetworkReply *reply);
    void queryChangeProdCallBack(QNetworkReply *reply);
    void on_tableWidget_del_itemClicked(QTableWidgetItem *item);
    void on_newProducts();
    void on_newItemButton_clicked();
    void on_tableWidget_new_itemClicked(QTableWidgetItem *item);
    void on_confirmButton_clicked();
    void servNumChgAction(QString num);
    void prodNewMarkAction(QString text);
    void changeServNumAction(int row, int column);
    void replyOrderPay(QJsonObject jsonInfo);
    void replyAddNewMark(QJsonObject jsonInfo);
    void replyChgServNum(QJsonObject jsonInfo);

private:
    void addPostData();
    void postDataFunc(QByteArray &body);
    void showGoods(const QJsonObject &order);
    void refreshTable();
    void refreshOriRow(int row);
    void setActionCells(int row, bool entitled);
    void postDelOriProdFunc();
    void postRecoverDelProdFunc();
    void postDelNewProdFunc();
    QByteArray takeOutOrPutBackBody(const QString &lineId, const char *type) const;
    void postChange(const QString &url, const QByteArray &body, const QString &label, const QString &lineId);
    // A goods change or an add of the order whose answer was lost is yet to be told.
    static bool goodsUnknown();
    // The tables may not be what the server holds: a change is yet to be told, or this window has
    // not listed the goods in a read sent after every loss it has known of.
    bool tablesInDoubt() const;
    // The tables may not show the changes yet to be told, whatever tells them.
    void noteUntoldLosses();
    // A read that tells what the server holds settles what it can tell of: only one sent after
    // the change was lost does.
    void settleGoods(quint64 stamp, const FormPost::Reply &answer);
    // A change press: acts at once, or, while the tables may not be what the server holds, reads
    // the goods again instead of acting on a line that may be gone.
    void act(const std::function<void()> &press);
    bool readGoodsFirst(const std::function<void()> &press);
    // An answer to the question: reads first, keeping the press if there is one, or, the tables up
    // to date already, says so.
    void readFirstOrSay(const std::function<void()> &press);
    void askAboutPress();
    void showGoodsNotice(const QString &text);
    void changeServiceCount(const QString &lineId, const QString &num, const QString &shown);
    void openReplaceDialog(const Product &line, int replaceType);
    void openRemarkEditor(int row, int column);

    void fitPanesToWindow();
    void initLeftFrame();
    void initOrderInfo();
    void httpOrderPayInfo();
    void refreshPayTable();

    QGridLayout *orderInfoGrid = nullptr;
    QPointer<AddNewProducts> addDialog;
    // Every catalogue add and replace dialog this window made (closing an add dialog only hides
    // it): they edit this window's order and go with it.
    QList<QPointer<QWidget>> dialogs;
    Ui::ChangeProducts *ui;
    QPointer<QNetworkAccessManager> manager;
    QList<Product> oriProducts;
    QList<Product> delProducts;
    QList<Product> newProducts;
    QList<Product> allProducts;
    QStringList servNumList;
    Product curOriProduct;
    Product curDelProduct;
    Product curNewProduct;
    int curOriRow = 0;
    int curDelRow = 0;
    int curNewRow = 0;
    QList<PayInfoModelStu> payInfoList;
    QFrame *orderInfoFrame = nullptr;
    QLabel *orderInfoTitle = nullptr;
    QTableWidget *payTable = nullptr;
    QLabel *payRecordTitle = nullptr;
    QVBoxLayout *leftFrameLayout = nullptr;
    // The 26 value labels of the information grid, in caption order.
    QVector<QLabel *> orderInfoValues;
    QPointer<QWidget> markEditor;
    int markRow = -1;
    int markColumn = -1;
    // The added line the open remark editor was opened for.
    QString markLineId;
    bool isPosting = false;
    // The body and line of the take-out, put-back or deletion on its way.
    QByteArray changeBody;
    QString changeLineId;
    // The stamps of the goods read sent last and of the one a press waits for (0: none).
    quint64 latestRead = 0;
    quint64 pressLookup = 0;
    // What that press does once the employee chooses to go on without the server's goods.
    std::function<void()> pendingPress;
    // The newest loss the tables may not show, once a read of this window's own has gone out or
    // ended while a change was yet to be told (0: none). Another window's read may tell the change,
    // but only a listing of this window's own, sent after the loss, brings the tables up to date.
    quint64 behindLoss = 0;
    // Counts the listings the tables were rebuilt from, so that an answer can tell they changed under it.
    int listingsShown = 0;
    // The order panel's least width as the form gives it, kept where the window has room.
    int formPanelWidth = 0;
};
