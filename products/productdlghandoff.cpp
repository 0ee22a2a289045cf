// The ways out of the panel: the express flag of a line, the change and urgency windows, the
// stock check with the hand-off to the uploader and the submission window, and the order's
// consumption statement.

#include "products/productdlg.h"

#include "changes/changeproducts.h"
#include "changes/seturgency.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/postguard.h"
#include "core/tablesetup.h"
#include "delivery/uploadphotolistdialog.h"
#include "photos/productdata.h"
#include "products/consumptionremark.h"
#include "products/productslogging.h"
#include "submit/submitandprint.h"

#include <QNetworkReply>
#include <QStandardItemModel>

namespace
{
// A window already open for the order comes to the front instead of a second one.
void showAgain(QWidget *window)
{
    window->raise();
    window->activateWindow();
}

const QString kExpressPost = QStringLiteral("updateisems");
} // namespace

// --- express flag -------------------------------------------------------------------------------

void ProductDlg::toggleExpress(int row)
{
    Product *line = lineOfRow(row);
    if (Config::isLocked || !line || line->isChild || line->isSent)
        return;
    line->isems = !line->isems;
    emsTypeId = line->isems ? QStringLiteral("1") : QStringLiteral("2");
    emsProductID = line->id;
    partEmsProduct(emsProductID, emsTypeId);
    goodsModel->setItem(row, 13, tickCell(line->isems));
}

void ProductDlg::partEmsProduct(QString productID, QString isChceked)
{
    // The line's last flag may be on the server already: the goods are read before another goes.
    if (holdWhileUnconfirmed(
            productID, kExpressPost, [this, productID, isChceked] { partEmsProduct(productID, isChceked); }))
        return;
    const QByteArray body = FormBody::withToken()
                                .add("ordergoodid", productID)
                                .add("typeid", isChceked)
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    keepLinePost(postFromWindow(this, Config::url_query_ispartems, body, kExpressPost,
                     &ProductDlg::queryPostIsPartCallBack),
        { productID, isChceked, body });
}

void ProductDlg::queryPostIsPartCallBack(QNetworkReply *reply)
{
    const LinePost post = linePostOf(reply);
    const FormPost::Reply judged
        = FormPost::judge(reply, QStringLiteral("修改快递状态错误："), QStringLiteral("updateisems reply:"));
    // Whether the flag was stored is unknown: show the server's flags again.
    if (judged.answerLost)
        lineAnswerLost(
            post.lineId, kExpressPost, post.body, [this, post] { partEmsProduct(post.lineId, post.value); });
    else if (judged.outcome == FormPost::Outcome::TransferError)
        takeGoodsAgain();
}

// --- change and urgency windows -----------------------------------------------------------------

void ProductDlg::keepOrderWindow(QWidget *window)
{
    // A window that changes this order goes with the panel, so that it never posts for the next
    // order the desk opens; the panel's window stays while that window waits for an answer.
    keepEditor(window);
    PostGuard::hold(this, PostGuard::of(window));
}

void ProductDlg::on_pushButton_clicked()
{
    // One change window per order, shown again on a second press.
    if (changeWindow) {
        changeWindow->showNormal();
        showAgain(changeWindow);
        return;
    }
    changeWindow = new ChangeProducts(nullptr);
    connect(changeWindow, &ChangeProducts::changeAllProducts, this, &ProductDlg::on_newProducts);
    changeWindow->setAttribute(Qt::WA_DeleteOnClose);
    keepOrderWindow(changeWindow);
    changeWindow->showNormal();
}

void ProductDlg::on_urgentButton_clicked()
{
    // One urgency window at a time: each one loads the goods into the shared lines and stores
    // the whole order's urgency, so a second would only contradict the first.
    if (urgencyDialog) {
        showAgain(urgencyDialog);
        return;
    }
    urgencyDialog = new SetUrgency(nullptr);
    connect(urgencyDialog, &SetUrgency::refreshOriTable, this, &ProductDlg::on_newUrgency);
    urgencyDialog->setAttribute(Qt::WA_DeleteOnClose);
    keepOrderWindow(urgencyDialog);
    urgencyDialog->show();
}

// --- stock check and hand-off -------------------------------------------------------------------

void ProductDlg::on_submitButton_clicked()
{
    queryCheckStock();
}

void ProductDlg::queryCheckStock()
{
    // One check at a time, and none while its window is open: two quick presses open one
    // submission.
    if (isCheckingStock || raiseHandOffWindow())
        return;
    isCheckingStock = true;
    postFromWindow(this, Config::url_post_promptstock, orderFields(), QStringLiteral("checkstock"),
        &ProductDlg::queryCheckStockCallBack);
}

void ProductDlg::queryCheckStockCallBack(QNetworkReply *reply)
{
    isCheckingStock = false;
    // The refusal is the server's message alone.
    const FormPost::Reply judged = FormPost::judge(reply, QString(), QStringLiteral("check stock info:"));
    if (!judged.ok())
        return;
    // A window already open keeps the printed lines it was opened with.
    if (raiseHandOffWindow())
        return;
    ProductData::refillPrintProducts();
    if (Config::isLocked || !Config::isUpOss) {
        openSubmitWindow();
        return;
    }
    uploadDialog = new UploadPhotoListDialog(nullptr);
    connect(uploadDialog, &UploadPhotoListDialog::upLoadSuccess, this, &ProductDlg::uploadSuccessedSlot);
    uploadDialog->setModal(true);
    uploadDialog->setAttribute(Qt::WA_DeleteOnClose);
    uploadDialog->show();
}

bool ProductDlg::raiseHandOffWindow()
{
    for (QWidget *open : { submitWindow.data(), static_cast<QWidget *>(uploadDialog.data()) }) {
        if (open && open->isVisible()) {
            showAgain(open);
            return true;
        }
    }
    return false;
}

void ProductDlg::uploadSuccessedSlot()
{
    openSubmitWindow();
}

void ProductDlg::openSubmitWindow()
{
    // One submission window per order: a second would submit the same selection twice.
    if (submitWindow && submitWindow->isVisible()) {
        showAgain(submitWindow);
        return;
    }
    auto *window = new SubmitandPrint(nullptr);
    const QSize size(scaledPixels(1200), scaledPixels(300));
    window->setMinimumSize(size);
    window->setMaximumSize(size);
    connect(window, &SubmitandPrint::sendSetLocked, this, &ProductDlg::onSetLocked);
    window->setModal(true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    submitWindow = window;
    window->show();
}

// --- consumption statement ----------------------------------------------------------------------

void ProductDlg::on_pb_xfsm_clicked()
{
    if (isQueryingRemark)
        return;
    isQueryingRemark = true;
    postFromWindow(this, Config::url_consumremark_req, ConsumptionRemark::queryBody(),
        QStringLiteral("getconsumption_statement"), &ProductDlg::queryConsumRemarkCallBack);
}

void ProductDlg::queryConsumRemarkCallBack(QNetworkReply *reply)
{
    isQueryingRemark = false;
    if (ConsumptionRemark *window = ConsumptionRemark::openFromReply(reply))
        keepOrderWindow(window);
}
