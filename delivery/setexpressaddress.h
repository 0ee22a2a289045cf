#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class HttpRequest;
class QModelIndex;
class QNetworkAccessManager;
class QNetworkReply;
class QStandardItemModel;

namespace Ui
{
class SetExpressAddress;
}

// The open order's address book: lists the delivery addresses the server keeps, adds, edits,
// deletes and sets the default, and assigns the picked address to the goods lines it was opened
// for. A successful assignment emits emit_reloadpro() and closes the window.
class SetExpressAddress : public QDialog
{
    Q_OBJECT
public:
    explicit SetExpressAddress(QWidget *parent);
    ~SetExpressAddress() override;

    // The goods lines to assign, set by the opener before setData(): names for the heading,
    // ids for the assignment, in the same order.
    QStringList goodsNames;
    QStringList goodsIds;

    void initData();
    void setTabHeader();
    void setData();
    void getProvinceInfo();
    void refreshExpList();
    void setAddressDefault();

signals:
    void emit_reloadpro();

public slots:
    void on_pb_addexp_clicked();
    void on_pb_submit_clicked();
    void getProvinceCallBack(QNetworkReply *reply);
    void setAddressDefaultCallBack(QJsonObject obj);
    void tabSelectRow(const QModelIndex &index);
    void netErrorInfo(QString errStr);
    void setProExpAddress(QJsonObject obj);
    void deleteAddressCallBack(QJsonObject obj);
    void refreshExpData();

private:
    void fitWindowToTable();
    void redrawPickColumn();
    void redrawDefaultColumn();
    // Sends a post whose answer ends the busy state, however it ends.
    HttpRequest *postWhileBusy(
        const QString &url, const QByteArray &body, void (SetExpressAddress::*slot)(QJsonObject));
    void endBusy();
    void showNotice(const QString &title, const QString &text);

    Ui::SetExpressAddress *ui;
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *latestLoad = nullptr;
    // The load on its way was asked for after a post's answer was lost.
    bool loadAfterLostAnswer = false;
    QStandardItemModel *model = nullptr;
    QList<QMap<QString, QString>> columns;
    // The addresses of the last load, row n showing record n.
    QList<QMap<QString, QString>> expDatas;
    bool isBusy = false;
    QObject *busyRequest = nullptr;
    // The assignment on its way, if any.
    QObject *assignmentRequest = nullptr;
    // The row "确定" assigns, -1 for none; always the row whose "选择" box is checked.
    int selectRow = -1;
    // The picked address survives reloads by its id, not by its row.
    QString selectedAddressId;
    // The address whose "设为默认" cell was clicked last, bound at the click.
    QString defaultAddressId;
};
