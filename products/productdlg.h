#pragma once

#include "core/formpost.h"
#include "core/unconfirmedchanges.h"
#include "photos/product.h"
#include "products/productrequirement.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class ChangeProducts;
class DropListWidget;
class QAction;
class QListWidgetItem;
class QMenu;
class QModelIndex;
class QNetworkAccessManager;
class QNetworkReply;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class SetUrgency;
class SettingNumber;
class SettingPage;
class SettingZhangshu;
class SubmitandPrint;
class UploadPhotoListDialog;

namespace Ui
{
class ProductDlg;
}

// The product panel of the selection window: the order's goods lines in a 17-column table, the
// photos of one line below it, the edits of a line's counts and requirement, the express flag
// and the hand-off to submission. Every goods reply replaces ProductData::m_products; in between
// the panel edits those lines in place. A value that comes back from a dialog belongs to the line
// the dialog was opened for, found again by its id. The selection window is the only one that
// connects the panel.
class ProductDlg : public QDialog
{
    Q_OBJECT
public:
    // The five values of a line that the panel edits and posts one by one.
    enum LineValue { Number, Page, AddPage, Zhangshu, Requirement };

    explicit ProductDlg(QWidget *parent = nullptr);
    ~ProductDlg() override;

    // The selection window's calls.
    void setLocked();
    void refreshList();
    void setPicNames(QStringList &picNames);
    void addToProduct1();
    void refreshProduct(int type);
    // In a window as small as a studio laptop's screen the goods table shows all its columns: they
    // give up their usual widths, and the table asks the panel for its whole width.
    void showWholeTable(bool whole);
    // How many goods columns, from the first, the panel shows whole when it is that wide and the
    // columns keep their usual widths.
    int goodsColumnsShownIn(int panelWidth) const;

    // Goods table.
    void queryProducts();
    void refreshTabel(QList<Product> list);

    // Photos of a line.
    void refreshList(int row);
    void refreshList(int row, QStringList added);
    bool addToProductDuge();
    void addToProductStart();
    QStringList excludeExistedPics(QStringList names);
    void showDefaultThumb(QStringList names);
    QStringList getSelectedItems() const;
    // Posts the line's whole photo list; one post per line at a time, only the latest list waits.
    void postProPic(const QString &lineId);

    // Line edits: each posts one value of the line with that id.
    void postNumber(const QString &lineId, const QString &number);
    void postPage(const QString &lineId, const QString &page);
    void postAddPage(const QString &lineId, const QString &page);
    void postZhangshu(const QString &lineId, const QString &zhangshu);
    void postProReq(const QString &lineId, const QString &descr);
    void queryAllReq();
    void postAllProductReq();
    void postModifyStock();
    void postDataFunc(QByteArray &body);

    // Stock check before submission.
    void queryCheckStock();

    // Answers of the windows the panel opens. Plain members, not slots: the form's by-name
    // connection would look for children called "newProducts", "ProductReq" and "newUrgency".
    void on_newProducts(QList<Product> all_Product);
    void on_ProductReq(ProductRequirementResult result);
    void on_newUrgency();

    QStandardItemModel *model() const { return goodsModel; }
    DropListWidget *photoList() const { return picList; }
    // The line the photo list shows; empty when it shows none.
    QString shownLineId() const { return listLineId; }

signals:
    void getPicNamelist();
    void showImage();
    void updateImage(QStringList imgNameList);
    void sendSetLocked();
    void changeView();

public slots:
    void addToProduct();
    void selectRowR(const QModelIndex &index);
    void doubleClickTable(const QModelIndex &index);
    void deletePhoto();
    void cutImgAction();
    void tbCopyAction();
    void showMouseRightButton(const QPoint &pos);
    void showTableMouseRightButton(const QPoint &pos);
    void selectItem(QListWidgetItem *item);
    void on_pushButton_clicked();
    void queryPostAllProdReqCallBack(QNetworkReply *reply);
    void queryPostPageCallBack(QNetworkReply *reply);
    void queryPostAddPageCallBack(QNetworkReply *reply);
    void queryPostNumberCallBack(QNetworkReply *reply);
    void queryPostZhangshuCallBack(QNetworkReply *reply);
    void onrequire_menu_Triggered(QAction *action);
    void queryCallBack(QNetworkReply *reply);
    void queryPostReqCallBack(QNetworkReply *reply);
    // The judged answer: the list stored, refused, or its answer lost on the way.
    FormPost::Reply queryPostPicCallBack(QNetworkReply *reply);
    void queryAllReqCallBack(QNetworkReply *reply);
    void queryConsumRemarkCallBack(QNetworkReply *reply);
    void handleSingleClickTable();
    void on_submitButton_clicked();
    void on_urgentButton_clicked();
    void updateThumbIcon(int currentRow, int index, QPixmap pic, int type);
    void onSetLocked();
    void uploadSuccessedSlot();
    void partEmsProduct(QString productID, QString isChceked);
    void queryPostIsPartCallBack(QNetworkReply *reply);
    void queryCheckStockCallBack(QNetworkReply *reply);
    void queryModifyStockCallBack(QNetworkReply *reply);
    void on_pb_xfsm_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // One photo-list post per line in flight; the list of a later change waits, replacing any
    // list that waited before it, so the server's last word is the newest list.
    struct PhotoListPost {
        bool inFlight = false;
        std::optional<QString> waiting;
    };

    // Rows and lines. A table row names its line by id: the lines may have been replaced by
    // another window since the table was built, and a row past the list names no line.
    int lineIndexOfRow(int row) const;
    Product *lineOfRow(int row);
    int indexOfLine(const QString &id) const;
    int rowOfLine(const QString &id) const;
    int currentRow() const;
    // Every read of the goods goes out stamped: it tells what became of a line's change whose
    // answer was lost only when it went out after the loss. A read made to learn what the server
    // holds shows the photo list's line anew as well.
    void readGoods(const QByteArray &body, bool lookup);
    // After a post that may or may not have been stored: the table and the photo list show what the
    // server holds.
    void takeGoodsAgain();
    // Settles the lines whose change the read stamped so tells; true when a change the employee
    // asked for meanwhile was dropped with them, unsent.
    bool settleLines(quint64 read);
    // The latest read could not tell what became of the lines' changes: the employee chooses.
    void askAboutUnconfirmedLines();
    // The one question, one at a time for each kind: a read that cannot tell while it is up asks
    // nothing more.
    void askCannotTellOnce(bool &asking, const QString &what, const std::function<void()> &lookAgain,
        const std::function<void()> &sendAnyway);
    // A change of a line whose earlier answer was lost waits for a read of the goods instead of
    // going, and goes only if the employee sends it anyway; true when it waits.
    bool holdWhileUnconfirmed(const QString &lineId, const QString &request, std::function<void()> send);
    void lineAnswerLost(const QString &lineId, const QString &request, const QByteArray &sent,
        std::function<void()> sendAgain);
    // What a post of a line carries to its reply slot, which takes only the reply: kept on the
    // post's own network manager. Kept as the post goes out, so it also ends what was unknown of the
    // line's earlier change.
    struct LinePost {
        QString lineId;
        QString value;
        QByteArray body;
    };
    static void keepLinePost(QNetworkAccessManager *poster, const LinePost &post);
    static LinePost linePostOf(QNetworkReply *reply);
    QList<QStandardItem *> rowOf(const Product &line) const;
    static QStandardItem *tickCell(bool ticked);
    void setNameCell(int row);
    void setCountCell(int row, int column, const QString &text);
    void keepTableWhole();

    // Photos.
    void setupPhotoList();
    QListWidgetItem *photoItem(const QString &name, int heightWithName) const;
    void startThumbnail(const QString &name, int index);
    void addNamesTo(const QString &lineId, const QStringList &names);
    void sendPhotoList(const QString &lineId, const QString &joined);
    // Sends the list that waited, if any; true when one did.
    bool photoListPostDone(const QString &lineId);
    // After the server refused the list, or it never reached the server: the line gets back the
    // photos the server holds, and the user is told.
    void restoreHeldPhotos(const QString &lineId);
    void clearPhotoList();
    // The line at that row when its photos may change; otherwise tells why not and gives null.
    Product *lineTakingPhotos(int row);

    // Edits.
    void openLineEditor(int row, int column);
    void openCountDialog(QDialog *dialog);
    void openRequirementWindow(ProductRequirement *window);
    void keepEditor(QWidget *editor);
    // Keeps a window that posts changes of this order (增删改, 设置加急, 消费说明) with the panel.
    void keepOrderWindow(QWidget *window);
    void applyCount(LineValue value, const QString &lineId, const QString &text);
    Product *editableLine(const QString &lineId, std::optional<LineValue> value);
    static bool isEditable(const Product &line, LineValue value);
    void postLineValue(LineValue value, const QString &lineId, const QString &text);
    void lineValueReplied(QNetworkReply *reply, LineValue value);
    // The order's text: sent, or held while the last one's answer is unconfirmed.
    void sendOrderText(const QString &text);
    // A stamped read of the order's text, for the editor of 总体制作要求 or to learn what became of
    // the text whose answer was lost.
    void readOrderText(bool forEditor);
    void askAboutOrderText(bool forEditor);
    void openOrderTextEditor(const QString &text);

    // Express flag and hand-off.
    void toggleExpress(int row);
    void openSubmitWindow();
    bool raiseHandOffWindow();

    QPointer<UploadPhotoListDialog> uploadDialog;
    QTimer *clickTimer = nullptr;
    QPointer<SetUrgency> urgencyDialog;
    QPointer<ChangeProducts> changeWindow;
    DropListWidget *picList = nullptr;
    QStringList picNames;
    QStringList copiedPics;
    int selectRow = -1;
    int selectColumn = -1;
    QMenu *require_menu = nullptr;
    QAction *productReqAction = nullptr;
    QAction *allReqAction = nullptr;
    QStandardItemModel *goodsModel = nullptr;
    Ui::ProductDlg *ui;
    QPointer<SettingPage> settingPage;
    QPointer<SettingNumber> settingNumber;
    QPointer<SettingZhangshu> settingZhangshu;
    QAction *deleteAction = nullptr;
    QAction *cutAction = nullptr;
    QAction *pasteAction = nullptr;
    QMenu *picMenu = nullptr;
    QMenu *tableMenu = nullptr;
    QString emsProductID;
    QString emsTypeId;
    bool isQueryingRemark = false;

    // The line whose photos the list shows, and the row it had when the list was filled.
    QString listLineId;
    int listRow = -1;
    QMap<QString, PhotoListPost> photoPosts;
    // The photos each line has on the server as far as the panel knows: those of the last goods
    // reply, then those of each photo-list post the server stored.
    QMap<QString, QStringList> heldPhotos;
    bool isCheckingStock = false;
    QPointer<QWidget> submitWindow;
    // What the employee asked to send for a line whose earlier answer is unconfirmed, and what to
    // send again for a change whose answer was lost, by line and request: sent if the employee
    // chooses to send anyway, dropped once a read tells what the server holds.
    struct HeldChange {
        std::function<void()> send;
        bool pressed = false; // asked for after the loss: never sent
    };
    QMap<QString, QMap<QString, HeldChange>> changesToSendAnyway;
    // The line whose held changes go out now because the employee chose to send them anyway.
    std::optional<QString> lineSentAnyway;
    quint64 latestGoodsRead = 0;
    QSet<quint64> goodsReadsOnTheirWay;
    bool askingAboutLines = false;
    quint64 latestOrderTextRead = 0;
    // The order's text confirmed while the last one's answer was unconfirmed.
    std::optional<QString> orderTextOnHold;
    bool askingAboutOrderText = false;
    // Dialogs and windows opened for this order's lines; they go when the panel goes.
    QList<QPointer<QWidget>> openEditors;
    bool tableShownWhole = false;
};
