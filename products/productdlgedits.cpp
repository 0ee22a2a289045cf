// Edits of a goods line (quantity, P count, added P count, sheet count, requirement) and of the
// order's requirement, each stored on the server by a post of its own, and the stock update.

#include "products/productdlg.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/plaintooltip.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"
#include "products/productslogging.h"
#include "products/settingnumber.h"
#include "products/settingpage.h"
#include "products/settingzhangshu.h"

#include <QCursor>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>

#include <utility>

namespace
{
// Lines whose goodtypeid equals this are the only ones whose P count, added P count and sheet
// count may be edited.
const QString kCountCategory = QStringLiteral("33");

// How one value of a line is shown, stored and posted. The posts differ in their field names
// and in where "companyid" stands, and the server expects each exactly so.
struct LineValueRoute {
    // Column of the goods table that shows the value; openLineEditor maps a double-clicked column
    // back to its value through it.
    int column;
    // Member of Product that holds the value's text; applyCount writes through it as line->*field.
    QString Product::*field;
    // Points at the Config string, so the URL is read when each post is built.
    QString *url;
    // Form field of the value: P count and added P count both send "pnumber" and differ only by
    // URL.
    const char *valueField;
    bool companyBeforeUid;
    // Put before the server's message when the post is refused.
    const char *failurePrefix;
    // Request name for the post, for holding it while an earlier one is unconfirmed, and for the
    // reply's log line.
    const char *label;
    void (ProductDlg::*replySlot)(QNetworkReply *);
    // Name of the value in the refusal that editableLine shows.
    const char *valueName;
};

// The value indexes the table directly, so the rows must stand in the order of the LineValue
// enumerators, and a value outside them reads past the array.
const LineValueRoute &routeOf(ProductDlg::LineValue value)
{
    static const LineValueRoute routes[] = {
        { 4, &Product::goodamount, &Config::url_post_number, "number", true, "提交数量错误：",
            "updateordergoodnumber", &ProductDlg::queryPostNumberCallBack, "数量" },
        { 6, &Product::goodpnumber, &Config::url_post_page, "pnumber", false, "上传P数错误：",
            "updateordergoodpnumber", &ProductDlg::queryPostPageCallBack, "P数" },
        { 7, &Product::p_num, &Config::url_post_addpage, "pnumber", false, "上传P数错误：",
            "updateordergoodpnumber2", &ProductDlg::queryPostAddPageCallBack, "加P数" },
        { 8, &Product::goodpagenumber, &Config::url_post_zhangshu, "page", false, "提交张数错误：",
            "updateordergoodpage", &ProductDlg::queryPostZhangshuCallBack, "张数" },
        { 9, &Product::descr, &Config::url_post_productreq, "descr", false, "提交制作要求错误：",
            "updategooddescr", &ProductDlg::queryPostReqCallBack, "制作要求" },
    };
    return routes[value];
}

// Every refusal and notice of this file goes through this parentless box.
void tell(const QString &text)
{
    MessageBox::information(nullptr, QStringLiteral("提示"), text);
}

// What the order's text post or read carries to its reply, on its network manager.
const char kSentBody[] = "sentBody";
const char kForEditor[] = "forEditor";
const char kTextWhenSent[] = "textWhenSent";
// The order's text is tracked as one unconfirmed change for the whole order, with no line id.
const UnconfirmedChanges::Kind kOrderText = UnconfirmedChanges::Kind::OrderText;
} // namespace

// --- opening ------------------------------------------------------------------------------------

void ProductDlg::openLineEditor(int row, int column)
{
    // A row with no goods line behind it opens nothing.
    const Product *line = lineOfRow(row);
    if (!line)
        return;
    std::optional<LineValue> value;
    // Columns are distinct across the routes, so at most one candidate matches; for example column
    // 7 gives AddPage, and column 13 gives none.
    for (LineValue candidate : { Number, Page, AddPage, Zhangshu, Requirement }) {
        if (routeOf(candidate).column == column)
            value = candidate;
    }
    if (!value || !isEditable(*line, *value))
        return;
    // The requirement window is filled from the line, and its result comes back through
    // on_ProductReq like one opened from the menu.
    if (*value == Requirement) {
        auto *window = new ProductRequirement(nullptr);
        window->setProData(ProductRequirement::LineMode, *line);
        openRequirementWindow(window);
        return;
    }
    // The dialog answers for the line it was opened on, whichever row is current by then.
    const QString lineId = line->id;
    // The lambda carries the id, not the pointer: the lines may be replaced while the dialog is
    // open, and applyCount looks the line up again.
    const auto apply = [this, lineId, value](const QString &text) { applyCount(*value, lineId, text); };
    QDialog *dialog = nullptr;
    if (*value == Number) {
        auto *number = new SettingNumber(nullptr);
        connect(number, &SettingNumber::sendNumber, this, apply);
        settingNumber = number;
        dialog = number;
    } else if (*value == Zhangshu) {
        auto *sheets = new SettingZhangshu(nullptr);
        connect(sheets, &SettingZhangshu::sendZhangshu, this, apply);
        settingZhangshu = sheets;
        dialog = sheets;
    } else {
        auto *pages = new SettingPage(nullptr);
        if (*value == AddPage) {
            connect(pages, &SettingPage::sendAddPage, this, apply);
            // The same page dialog serves the added P count once switched here and connected to
            // sendAddPage.
            pages->setAddPageInfo();
        } else {
            connect(pages, &SettingPage::sendPage, this, apply);
        }
        settingPage = pages;
        dialog = pages;
    }
    openCountDialog(dialog);
}

void ProductDlg::openCountDialog(QDialog *dialog)
{
    // A count dialog only hides when it is done; nothing else would free it.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    keepEditor(dialog);
    // The dialog opens at the mouse, near the cell that was double-clicked.
    dialog->move(QCursor::pos());
    dialog->show();
}

void ProductDlg::keepEditor(QWidget *editor)
{
    // A QPointer turns null once its widget is deleted; those entries are dropped so the list does
    // not grow with each editor opened.
    openEditors.removeAll(QPointer<QWidget>());
    openEditors.append(editor);
}

void ProductDlg::openRequirementWindow(ProductRequirement *window)
{
    connect(window, &ProductRequirement::productReq, this, &ProductDlg::on_ProductReq);
    keepEditor(window);
    window->show();
}

void ProductDlg::onrequire_menu_Triggered(QAction *action)
{
    // The order's text is read from the server first; the editor opens from the read's reply.
    if (action == allReqAction) {
        queryAllReq();
        return;
    }
    if (action != productReqAction)
        return;
    selectRow = currentRow();
    const Product *line = lineOfRow(selectRow);
    if (!line) {
        MessageBox::information(nullptr, QString(), QStringLiteral("请选择一项产品"));
        return;
    }
    // A sent line is refused here as well as when the window answers, since editableLine checks
    // again.
    if (line->isSent) {
        MessageBox::information(nullptr, QString(), QStringLiteral("该产品已发件，无法添加制作要求"));
        return;
    }
    auto *window = new ProductRequirement(nullptr);
    // The window gets the line's current counts too, since its result may carry counts besides the
    // requirement.
    window->setData(ProductRequirement::LineMode, line->descr, line->goodpnumber, line->goodamount,
        line->goodpagenumber, line->goodtypeid, line->p_num, line->isexist, line->isChild, line->id);
    openRequirementWindow(window);
}

// --- applying -----------------------------------------------------------------------------------

bool ProductDlg::isEditable(const Product &line, LineValue value)
{
    const bool counted = line.goodtypeid == kCountCategory;
    switch (value) {
    case Number:
        // The quantity rule ignores the category: only a line that is neither isexist nor isChild
        // takes it.
        return !line.isexist && !line.isChild;
    case Page:
        // The P count needs both the category and Config::isPnumEdit; the added P count needs the
        // category alone.
        return counted && Config::isPnumEdit;
    case AddPage:
    case Zhangshu:
        return counted;
    case Requirement:
        return true;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

Product *ProductDlg::editableLine(const QString &lineId, std::optional<LineValue> value)
{
    // The dialog was open for a while: the order may have been locked, the line reloaded away,
    // sent to the factory or changed so that the value no longer applies.
    if (Config::isLocked) {
        tell(QStringLiteral("该订单已锁定，修改未保存"));
        return nullptr;
    }
    // The line is looked up by id in ProductData::m_products; -1 means it is no longer among the
    // lines.
    const int index = indexOfLine(lineId);
    if (index < 0) {
        tell(QStringLiteral("该产品已不在订单中，修改未保存"));
        return nullptr;
    }
    Product &line = ProductData::m_products[index];
    if (line.isSent) {
        tell(QStringLiteral("产品已发件，不可修改"));
        return nullptr;
    }
    // With no value given, as from on_ProductReq, only the lock, presence and sent checks apply.
    if (value && !isEditable(line, *value)) {
        tell(QStringLiteral("该产品的") + QString::fromUtf8(routeOf(*value).valueName)
            + QStringLiteral("不可修改，修改未保存"));
        return nullptr;
    }
    // The pointer is into m_products and holds only until the lines are replaced, so callers use
    // it at once.
    return &line;
}

void ProductDlg::setCountCell(int row, int column, const QString &text)
{
    // A line that is no longer on show gives row -1, and the model is left alone.
    if (row < 0 || row >= goodsModel->rowCount())
        return;
    auto *cell = new QStandardItem(text);
    cell->setTextAlignment(Qt::AlignCenter);
    // Only the requirement cell gets a tooltip, and only when it has text.
    if (column == routeOf(Requirement).column && !text.isEmpty())
        cell->setToolTip(plainToolTip(text));
    // The requirement keeps the red of an urgent line.
    if (const QStandardItem *old = goodsModel->item(row, column))
        cell->setForeground(old->foreground());
    // setItem deletes the item it replaces, so the old item's colour is read before this.
    goodsModel->setItem(row, column, cell);
}

void ProductDlg::applyCount(LineValue value, const QString &lineId, const QString &text)
{
    Product *line = editableLine(lineId, value);
    if (!line)
        return;
    const LineValueRoute &route = routeOf(value);
    // The value is stored in the line and shown before the post goes; the reply does not write it
    // back.
    line->*route.field = text;
    // selectRow follows the line by id, since the current row may have moved while the dialog was
    // open.
    selectRow = rowOfLine(lineId);
    setCountCell(selectRow, route.column, text);
    postLineValue(value, lineId, text);
}

void ProductDlg::on_ProductReq(ProductRequirementResult result)
{
    // A window opened for an earlier order may answer after the desk moved on; its result is
    // dropped.
    if (result.orderId != Config::order_id) {
        qCWarning(lcProducts) << "requirement of another order dropped";
        return;
    }
    // The whole order's text is checked only for the lock, then goes through sendOrderText's hold.
    if (result.target == ProductRequirementResult::WholeOrder) {
        if (Config::isLocked) {
            tell(QStringLiteral("该订单已锁定，修改未保存"));
            return;
        }
        sendOrderText(result.requirement);
        return;
    }
    // No single value is checked: the requirement is editable on every line, and each count is
    // filtered below.
    Product *line = editableLine(result.lineId, std::nullopt);
    if (!line)
        return;
    // A count is taken only where the line takes it now.
    if (!isEditable(*line, Page))
        result.page.reset();
    if (!isEditable(*line, AddPage))
        result.addPage.reset();
    if (!isEditable(*line, Number))
        result.number.reset();
    if (!isEditable(*line, Zhangshu))
        result.zhangshu.reset();
    // The result is applied to the line only after the counts the line no longer takes have been
    // cleared.
    result.applyTo(*line);

    selectRow = rowOfLine(result.lineId);
    setCountCell(selectRow, routeOf(Requirement).column, result.requirement);
    // The pairs refer to the result's optionals, so the counts reset above read as empty here.
    const std::pair<LineValue, const std::optional<QString> &> counts[] = {
        { Page, result.page },
        { AddPage, result.addPage },
        { Number, result.number },
        { Zhangshu, result.zhangshu },
    };
    for (const auto &count : counts) {
        if (count.second)
            setCountCell(selectRow, routeOf(count.first).column, *count.second);
    }
    // The requirement goes first, then each count left in the result, each as a post of its own
    // with its own reply.
    postProReq(result.lineId, result.requirement);
    for (const auto &count : counts) {
        if (count.second)
            postLineValue(count.first, result.lineId, *count.second);
    }
}

// --- posts --------------------------------------------------------------------------------------

void ProductDlg::postLineValue(LineValue value, const QString &lineId, const QString &text)
{
    const LineValueRoute &route = routeOf(value);
    const QString request = QString::fromUtf8(route.label);
    // When an earlier post of this line and request is still unconfirmed, nothing goes now: the
    // lambda repeats this call with the same value later.
    if (holdWhileUnconfirmed(
            lineId, request, [this, value, lineId, text] { postLineValue(value, lineId, text); }))
        return;
    // The fields go in the order the route sets; only the quantity post puts companyid before uid.
    FormBody body = FormBody::withToken();
    body.add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("id", lineId)
        .add(route.valueField, text);
    if (route.companyBeforeUid)
        body.add("companyid", Config::super_id).add("uid", Config::manager_id);
    else
        body.add("uid", Config::manager_id).add("companyid", Config::super_id);
    body.add("order_sample_infoid", Config::order_sample_infoid);
    // Line id, value and body stay with the manager so the reply can resend the post or report a
    // lost answer.
    keepLinePost(postFromWindow(this, *route.url, body, request, route.replySlot), { lineId, text, body });
}

// Each of these named posts is one route of postLineValue.
void ProductDlg::postNumber(const QString &lineId, const QString &number)
{
    postLineValue(Number, lineId, number);
}

void ProductDlg::postPage(const QString &lineId, const QString &page)
{
    postLineValue(Page, lineId, page);
}

void ProductDlg::postAddPage(const QString &lineId, const QString &page)
{
    postLineValue(AddPage, lineId, page);
}

void ProductDlg::postZhangshu(const QString &lineId, const QString &zhangshu)
{
    postLineValue(Zhangshu, lineId, zhangshu);
}

void ProductDlg::postProReq(const QString &lineId, const QString &descr)
{
    postLineValue(Requirement, lineId, descr);
}

void ProductDlg::queryAllReq()
{
    readOrderText(true);
}

void ProductDlg::readOrderText(bool forEditor)
{
    // The read carries the order's fields only; its reply lands in queryAllReqCallBack.
    QNetworkAccessManager *reader = postFromWindow(this, Config::url_query_orderdescr, orderFields(),
        QStringLiteral("getorderdescr"), &ProductDlg::queryAllReqCallBack);
    // Only the reply of the newest read may ask the user; older reads answer silently.
    latestOrderTextRead = UnconfirmedChanges::stampLookup(reader);
    reader->setProperty(kForEditor, forEditor);
    // The local text at the time of reading lets the reply tell whether the text changed while the
    // read was out.
    reader->setProperty(kTextWhenSent, ProductData::all_product_requirement);
}

void ProductDlg::sendOrderText(const QString &text)
{
    // The last text may be on the server already: the text is read before another goes.
    if (UnconfirmedChanges::isOpen(kOrderText)) {
        orderTextOnHold = text;
        readOrderText(false);
        return;
    }
    // The local text is set before the post, whose body is built from it.
    ProductData::all_product_requirement = text;
    postAllProductReq();
}

void ProductDlg::postAllProductReq()
{
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("orderdescr", ProductData::all_product_requirement)
                                .add("companyid", Config::super_id)
                                .add("uid", Config::manager_id)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    QNetworkAccessManager *poster = postFromWindow(this, Config::url_post_allproductreq, body,
        QStringLiteral("updateorderdescr"), &ProductDlg::queryPostAllProdReqCallBack);
    // The body sent is kept so afterAnswer can compare it with what a lost answer leaves open.
    poster->setProperty(kSentBody, body);
    // The order's text counts as unconfirmed from here until afterAnswer settles it.
    UnconfirmedChanges::goingOut(kOrderText);
}

void ProductDlg::postModifyStock()
{
    postFromWindow(this, Config::url_post_modifystock, orderFields(), QStringLiteral("updatestock"),
        &ProductDlg::queryModifyStockCallBack);
}

// --- replies ------------------------------------------------------------------------------------

void ProductDlg::lineValueReplied(QNetworkReply *reply, LineValue value)
{
    // Reads what keepLinePost stored with the reply's manager.
    const LinePost post = linePostOf(reply);
    const LineValueRoute &route = routeOf(value);
    const FormPost::Reply judged = FormPost::judge(reply, QString::fromUtf8(route.failurePrefix),
        QString::fromUtf8(route.label) + QStringLiteral(" reply:"));
    // A count may or may not have been stored: the server's stock and goods are taken again. The
    // requirement is taken again only when it may have been stored.
    const bool count = value != Requirement;
    // A transfer error on any count post refreshes the stock, whether or not the answer was lost.
    if (count && judged.outcome == FormPost::Outcome::TransferError)
        postModifyStock();
    if (judged.answerLost) {
        lineAnswerLost(post.lineId, QString::fromUtf8(route.label), post.body,
            [this, value, post] { postLineValue(value, post.lineId, post.value); });
    } else if (count && judged.outcome == FormPost::Outcome::TransferError) {
        takeGoodsAgain();
    }
}

// Each reply slot names its value for lineValueReplied; the slots themselves are what the route
// table points at.
void ProductDlg::queryPostNumberCallBack(QNetworkReply *reply)
{
    lineValueReplied(reply, Number);
}

void ProductDlg::queryPostPageCallBack(QNetworkReply *reply)
{
    lineValueReplied(reply, Page);
}

void ProductDlg::queryPostAddPageCallBack(QNetworkReply *reply)
{
    lineValueReplied(reply, AddPage);
}

void ProductDlg::queryPostZhangshuCallBack(QNetworkReply *reply)
{
    lineValueReplied(reply, Zhangshu);
}

void ProductDlg::queryPostReqCallBack(QNetworkReply *reply)
{
    lineValueReplied(reply, Requirement);
}

void ProductDlg::queryPostAllProdReqCallBack(QNetworkReply *reply)
{
    const QByteArray sent = reply->manager()->property(kSentBody).toByteArray();
    // The sent body was read from the manager before the reply is judged.
    const FormPost::Reply judged = FormPost::judge(
        reply, QStringLiteral("提交总体要求错误："), QStringLiteral("updateorderdescr reply:"));
    // The sheets print the order's text: after a lost answer it is the one the server holds.
    if (UnconfirmedChanges::afterAnswer(judged, kOrderText, sent))
        readOrderText(false);
}

void ProductDlg::queryAllReqCallBack(QNetworkReply *reply)
{
    // Both properties were set by readOrderText on this manager.
    const QNetworkAccessManager *reader = reply->manager();
    const quint64 stamp = UnconfirmedChanges::stampOf(reply);
    const bool forEditor = reader->property(kForEditor).toBool();
    const QString textWhenSent = reader->property(kTextWhenSent).toString();
    const FormPost::Reply judged = FormPost::judge(
        reply, QStringLiteral("查询总体要求错误："), QStringLiteral("getorderdescr reply:"));
    // No text is awaiting confirmation: this is a plain read, and only a successful one opens the
    // editor.
    if (!UnconfirmedChanges::isOpen(kOrderText)) {
        if (forEditor && judged.ok())
            openOrderTextEditor(FormPost::text(judged.object, QStringLiteral("orderdescr")));
        return;
    }
    // Only a reply that carries the text tells, and only for a text lost before it was asked for.
    const QJsonValue held = judged.object.value(QStringLiteral("orderdescr"));
    // A failed read, a reply without a string orderdescr, or a stamp that settle does not accept
    // leaves the question open.
    if (!judged.ok() || !held.isString() || !UnconfirmedChanges::settle(kOrderText, stamp)) {
        if (stamp == latestOrderTextRead)
            askAboutOrderText(forEditor);
        return;
    }
    // A text confirmed meanwhile has a post of its own, whose answer decides.
    if (ProductData::all_product_requirement == textWhenSent)
        ProductData::all_product_requirement = held.toString();
    // The held text is taken and cleared in one step, so it is never sent twice.
    const std::optional<QString> onHold = std::exchange(orderTextOnHold, std::nullopt);
    // A held text that differs from the server's is not sent: the user checks it in the editor and
    // confirms again; an equal one needs no post.
    if (onHold && *onHold != held.toString()) {
        tell(QStringLiteral("已从服务器重新读取订单备注，刚才的修改未发送，请核对后再次确认。"));
        openOrderTextEditor(*onHold);
    } else if (forEditor) {
        openOrderTextEditor(held.toString());
    }
}

void ProductDlg::askAboutOrderText(bool forEditor)
{
    // The first action reads again; the second goes on without knowing, sending any held text or
    // else the local text again.
    askCannotTellOnce(
        askingAboutOrderText, QStringLiteral("订单备注"), [this, forEditor] { readOrderText(forEditor); },
        [this, forEditor] {
            // Taken and cleared, so a later read finds nothing held.
            const std::optional<QString> onHold = std::exchange(orderTextOnHold, std::nullopt);
            if (onHold) {
                ProductData::all_product_requirement = *onHold;
                postAllProductReq();
            }
            // 总体制作要求 opens on the text the employee confirmed last; nothing goes out until it is
            // confirmed, and that press looks the server up first.
            if (forEditor)
                openOrderTextEditor(ProductData::all_product_requirement);
            else if (!onHold)
                postAllProductReq();
        });
}

void ProductDlg::openOrderTextEditor(const QString &text)
{
    // In order mode the window gets only the text; every line field is empty.
    auto *window = new ProductRequirement(nullptr);
    window->setData(ProductRequirement::OrderMode, text, QString(), QString(), QString(), QString(),
        QString(), false, false, QString());
    openRequirementWindow(window);
}

void ProductDlg::queryModifyStockCallBack(QNetworkReply *reply)
{
    // Queued first, so the reply is freed on each return path below.
    reply->deleteLater();
    // A refused stock update is not the user's business; only a failed transfer is told.
    if (reply->error() == QNetworkReply::NoError)
        return;
    // Whether the answer may be lost is read before the error box is shown.
    const bool lost = FormPost::answerMayBeLost(reply);
    FormPost::showTransferError(reply);
    // Whether the stock changed is unknown: the goods show the server's stock again.
    if (lost)
        takeGoodsAgain();
}
