#pragma once

#include "core/unconfirmedchanges.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class HttpRequest;
class QModelIndex;
class QNetworkAccessManager;
class QNetworkReply;
class QStandardItemModel;
class SettingEMSDialog;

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
    // A change of the book a press asked for: an address made the default, or deleted.
    struct BookChange {
        bool deletion = false;
        QString addressId;
    };

    // An address editor of this book, deleted on close, its posts held by the book.
    SettingEMSDialog *newEditor();
    void fitWindowToTable();
    void redrawPickColumn();
    void redrawDefaultColumn();
    // Sends the change, or, while one whose answer was lost is yet to be told, reads the addresses.
    void askForBookChange(const BookChange &change);
    void sendBookChange(const BookChange &change);
    void sendAssignment();
    // Sends a post that changes the order's delivery of the kind given. Any answer tells what
    // became of it; a lost one is kept with the order and looked up by `lookUp`.
    HttpRequest *sendChange(const QString &url, const QByteArray &body, UnconfirmedChanges::Kind kind,
        const QString &subject, void (SetExpressAddress::*slot)(QJsonObject),
        void (SetExpressAddress::*lookUp)());
    // The same for a post whose answer ends the busy state, however it ends.
    HttpRequest *postWhileBusy(const QString &url, const QByteArray &body, UnconfirmedChanges::Kind kind,
        const QString &subject, void (SetExpressAddress::*slot)(QJsonObject),
        void (SetExpressAddress::*lookUp)());
    // What a post of the book sets: the lines it assigns to, the order's default, or one address's
    // deletion. A post forgets only a lost change of its own subject.
    QString assignmentSubject() const;
    // The lost assignments of these lines that a read told, this book's or another window's, and that
    // no book has shown the employee yet.
    QList<UnconfirmedChanges::Change> toldAssignmentsOfTheseLines() const;
    // Those told assignments need showing no more: the book shows them, or posts the lines again.
    void endToldAssignmentsOfTheseLines();
    static QString bookChangeSubject(const BookChange &change);
    void endBusy();
    void showNotice(const QString &title, const QString &text);
    // While a default or an assignment is on its way the book takes no other change: says so.
    bool refusedWhileBusy();
    // The checks of 确定, shown as its refusals; true when the picked address may be assigned.
    bool mayAssign();
    void askAboutBookChange();
    // The goods lines as the server holds them tell where an assignment went.
    void lookUpAssignment();
    void assignmentLookupCallBack(QNetworkReply *reply);
    void askAboutAssignment();
    // A lost assignment of these lines, from this book or one before it, was told and is yet to be
    // shown: it is this book's own to show, never to send again from a read.
    bool ownAssignmentTold() const;
    // The lines show in the opener's goods, which it reads again; the book goes as after a success.
    void showOwnAssignmentTold();

    Ui::SetExpressAddress *ui;
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *latestLoad = nullptr;
    quint64 latestLoadStamp = 0;
    quint64 assignmentLookupStamp = 0;
    // This book's own lost assignment was unknown, or told elsewhere and not yet shown, as its goods
    // read went out: not only another book's.
    bool lookingUpOwnAssignment = false;
    QStandardItemModel *model = nullptr;
    QList<QMap<QString, QString>> columns;
    // The addresses of the last load, row n showing record n.
    QList<QMap<QString, QString>> expDatas;
    bool isBusy = false;
    QObject *busyRequest = nullptr;
    // The row "确定" assigns, -1 for none; always the row whose "选择" box is checked.
    int selectRow = -1;
    // The picked address survives reloads by its id, not by its row.
    QString selectedAddressId;
    // The address whose "设为默认" cell was clicked last, bound at the click.
    QString defaultAddressId;
    // What the last press of 设为默认 or 删除 asked for, sent anyway when the employee says so.
    std::optional<BookChange> askedBookChange;
};
