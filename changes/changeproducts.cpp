#include "changes/changeproducts.h"

#include "changes/addnewproducts.h"
#include "changes/changeslogging.h"
#include "changes/goodslookup.h"
#include "changes/remarkeditor.h"
#include "changes/replaceoldproduct.h"
#include "changes/tablecells.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "core/mycombobox.h"
#include "core/plaintooltip.h"
#include "core/postguard.h"
#include "core/sizefit.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"
#include "ui_changeproducts.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace
{
QTableWidgetItem *actionItem(const QString &text)
{
    QTableWidgetItem *item = centredItem(text);
    item->setForeground(QColor(139, 183, 218));
    return item;
}

// Sets the cell anew, or empties it, so that nothing of an earlier rebuild stays behind.
void putCell(QTableWidget *table, int row, int column, QTableWidgetItem *item)
{
    if (item)
        table->setItem(row, column, item);
    else
        delete table->takeItem(row, column);
}

QString shownName(const Product &line)
{
    return line.isChild ? QStringLiteral("-->") + line.goodname : line.goodname;
}

QTableWidgetItem *numberItem(const Product &line)
{
    QTableWidgetItem *item = centredItem(line.number);
    item->setToolTip(plainToolTip(line.goodid));
    return item;
}

// Number, name, type and factory number: the first four columns of the taken-out and added tables.
void putGoodsCells(QTableWidget *table, int row, const Product &line)
{
    putCell(table, row, 0, numberItem(line));
    putCell(table, row, 1, centredItem(shownName(line)));
    putCell(table, row, 2, centredItem(line.goodtype));
    putCell(table, row, 3, centredItem(line.factorykeyx));
}

// A line followed directly by its sub-items, each marked as one.
QList<Product> flattenedLines(const QJsonArray &array, void (Product::*parse)(QJsonObject))
{
    QList<Product> lines;
    for (const QJsonValue &value : array) {
        Product line;
        (line.*parse)(value.toObject());
        lines.append(line);
        if (!line.isexist)
            continue;
        for (const QJsonValue &son : qAsConst(line.son_good)) {
            Product child;
            child.analysis_goods0(son.toObject());
            child.isChild = true;
            lines.append(child);
        }
    }
    return lines;
}

const QString readingNotice = QStringLiteral("正在重新读取订单产品，表格更新后请再操作。");
const QString unconfirmedNotice = QStringLiteral(
    "服务器未及时应答，且未能重新读取订单产品：下表可能与服务器上的产品不一致，下次操作前将先重新读取。");

// The order's goods changes and adds whose answer was lost and is yet to be told.
QList<UnconfirmedChanges::Change> untoldGoodsChanges()
{
    return UnconfirmedChanges::ofKind(UnconfirmedChanges::Kind::Goods)
        + UnconfirmedChanges::ofKind(UnconfirmedChanges::Kind::ProductAdded);
}

// Some of these changes have been told since (or sent again): no longer as unknown as they were.
bool anyToldSince(const QList<UnconfirmedChanges::Change> &untold)
{
    return std::any_of(untold.cbegin(), untold.cend(), [](const UnconfirmedChanges::Change &change) {
        const std::optional<UnconfirmedChanges::Change> open
            = UnconfirmedChanges::find(change.kind, change.subject);
        return !open || open->lostAt != change.lostAt;
    });
}

// The row of the line with that goods-line id, -1 when it is no longer listed.
int rowOf(const QList<Product> &lines, const QString &id)
{
    for (int row = 0; row < lines.size(); ++row) {
        if (!id.isEmpty() && lines.at(row).id == id)
            return row;
    }
    return -1;
}

// What a remark or a service count post sets: one value of a line, not the line itself, so that a
// post of one leaves a lost post of another, or the line's taking out, as unknown as it was.
QString lineValue(const QString &lineId, const char *field)
{
    return lineId + QLatin1Char(' ') + QLatin1String(field);
}

enum OriColumn { OriNumber, OriServiceTime, OriName, OriType, OriFactory, OriDelete, OriReplace };
enum DelColumn { DelRecover = 4 };
enum NewColumn { NewDelete = 4, NewReplace, NewRemark };
} // namespace

ChangeProducts::ChangeProducts(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ChangeProducts)
{
    ui->setupUi(this);
    ui->goodsNotice->hide();
    setWindowFlags(Qt::Dialog);
    resize(static_cast<int>(0.85 * Config::ScreenWidth), static_cast<int>(0.8 * Config::ScreenHeight));

    // Four empty rows until the first goods reply; they hold no item, so no click can act on them.
    setUpTable(ui->tableWidget,
        { QStringLiteral("编号"), QStringLiteral("服务次数"), QStringLiteral("产品名称"),
            QStringLiteral("产品类别"), QStringLiteral("工厂编号"), QStringLiteral("操作"),
            QStringLiteral("更改") },
        { 80, 80, 150, 100, 100, 80, 80 }, 4);
    connect(ui->tableWidget, &QTableWidget::cellClicked, this, &ChangeProducts::changeServNumAction);
    ProductData::m_changedPhotos.clear();
    setUpTable(ui->tableWidget_del,
        { QStringLiteral("编号"), QStringLiteral("产品名称"), QStringLiteral("产品类别"),
            QStringLiteral("工厂编号"), QStringLiteral("操作") },
        { 80, 150, 100, 100, 80 }, 0);

    // Made at once so that its first catalogue search is under way; shown by nothing.
    addDialog = new AddNewProducts(nullptr);
    dialogs.append(addDialog.data());
    connect(addDialog, &AddNewProducts::refreshNewProducts, this, &ChangeProducts::on_newProducts);

    setUpTable(ui->tableWidget_new,
        { QStringLiteral("编号"), QStringLiteral("产品名称"), QStringLiteral("产品类别"),
            QStringLiteral("工厂编号"), QStringLiteral("操作"), QStringLiteral("更改"),
            QStringLiteral("备注") },
        { 80, 150, 100, 100, 80, 80, 150 }, 0);

    manager = new QNetworkAccessManager(this);
    setWindowTitle(QStringLiteral("增删改"));
    // Opened while a change of the order is yet to be told, the window says so from the start; its
    // first read is the lookup that may tell.
    addPostData();
    if (goodsUnknown())
        showGoodsNotice(readingNotice);
    initLeftFrame();
    httpOrderPayInfo();
    // On a studio laptop's screen the tables' columns give up their usual widths, so that the order
    // panel beside them shows every field and every column of the payments.
    if (isSmallScreen(Config::ScreenWidth)) {
        for (QTableWidget *table : { ui->tableWidget, ui->tableWidget_del, ui->tableWidget_new, payTable })
            letColumnsGiveWay(table);
    }
    formPanelWidth = ui->leftFrame->minimumWidth();
    fitPanesToWindow();
    // Columns grow to texts that arrive later (lines, service counts): the panes follow each growth.
    auto *refit = new QTimer(this);
    refit->setSingleShot(true);
    refit->setInterval(0);
    connect(refit, &QTimer::timeout, this, &ChangeProducts::fitPanesToWindow);
    connect(ui->tableWidget->horizontalHeader(), &QHeaderView::sectionResized, refit,
        qOverload<>(&QTimer::start));
    // The package has the most lines; few are taken out or added.
    ui->verticalLayout->setStretchFactor(ui->tableWidget, 5);
    ui->verticalLayout->setStretchFactor(ui->tableWidget_del, 2);
    ui->verticalLayout->setStretchFactor(ui->tableWidget_new, 2);
}

void ChangeProducts::fitPanesToWindow()
{
    // The package table shows all its columns, 删除 and 替换 among them, beside the order panel:
    // the panel keeps its 600 pixels as its least width only where the window has room for both.
    const int tables = wholeTableWidth(ui->tableWidget);
    for (QTableWidget *table : { ui->tableWidget, ui->tableWidget_del, ui->tableWidget_new })
        table->setMinimumWidth(tables);
    const QMargins margins = ui->horizontalLayout_4->contentsMargins();
    const int room = width() - tables - margins.left() - margins.right() - ui->horizontalLayout_4->spacing();
    const int leastPanel = 120;
    ui->leftFrame->setMinimumWidth(qBound(leastPanel, room, formPanelWidth));
}

ChangeProducts::~ChangeProducts()
{
    qCDebug(lcChanges) << "changeProducts delete";
    for (const QPointer<QWidget> &dialog : qAsConst(dialogs))
        delete dialog.data();
    delete ui;
}

void ChangeProducts::addPostData()
{
    QByteArray body = orderFields();
    postDataFunc(body);
}

void ChangeProducts::postDataFunc(QByteArray &body)
{
    manager = postFromWindow(this, Config::url_query_order_allproduct, body,
        QStringLiteral("url_query_order_allproduct"), &ChangeProducts::queryCallBack);
    latestRead = UnconfirmedChanges::stampLookup(manager);
    // Told elsewhere before this read comes back, a loss is still one these tables do not show.
    noteUntoldLosses();
}

void ChangeProducts::on_newProducts()
{
    addPostData();
}

void ChangeProducts::queryCallBack(QNetworkReply *reply)
{
    isPosting = false;
    const quint64 stamp = UnconfirmedChanges::stampOf(reply);
    const bool forPress = pressLookup != 0 && stamp == pressLookup;
    if (forPress)
        pressLookup = 0;
    const bool unknownBefore = goodsUnknown();
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询错误："), QStringLiteral("obj"));
    // After a lost answer only a reply with the package lines shows what the server holds.
    const bool listed = GoodsLookup::listsPackage(answer);
    if (listed)
        settleGoods(stamp, answer);
    if (listed || (answer.ok() && !unknownBefore))
        showGoods(answer.object.value(QStringLiteral("order")).toObject());
    // Only a listing sent after the losses the tables fell behind for brings them up to date; one on
    // its way before may not show what became of them.
    noteUntoldLosses();
    if (!goodsUnknown() && listed && stamp > behindLoss)
        behindLoss = 0;
    if (!tablesInDoubt()) {
        ui->goodsNotice->hide();
        if (forPress)
            pendingPress = nullptr;
        return;
    }
    showGoodsNotice(unconfirmedNotice);
    if (!forPress)
        return;
    // With every change told, or no press kept, there is nothing to ask about: the press waits for
    // tables it can act on.
    if (goodsUnknown() && pendingPress)
        askAboutPress();
    else
        pendingPress = nullptr;
}

void ChangeProducts::showGoods(const QJsonObject &order)
{
    servNumList.clear();
    const QJsonArray visits = order.value(QStringLiteral("order_photo_array")).toArray();
    for (const QJsonValue &visit : visits)
        servNumList.append(FormPost::text(visit.toObject(), QStringLiteral("servicetimes")));
    oriProducts
        = flattenedLines(order.value(QStringLiteral("ordergoods0")).toArray(), &Product::analysis_goods0);
    delProducts
        = flattenedLines(order.value(QStringLiteral("ordergoods1")).toArray(), &Product::analysis_goods1);
    newProducts
        = flattenedLines(order.value(QStringLiteral("ordergoods2")).toArray(), &Product::analysis_goods2);
    ++listingsShown;
    refreshTable();
    // After the columns have grown to the new lines' texts.
    QTimer::singleShot(0, this, &ChangeProducts::fitPanesToWindow);
}

void ChangeProducts::refreshTable()
{
    ui->tableWidget->setRowCount(oriProducts.size());
    for (int row = 0; row < oriProducts.size(); ++row)
        refreshOriRow(row);

    QTableWidget *taken = ui->tableWidget_del;
    taken->setRowCount(delProducts.size());
    for (int row = 0; row < delProducts.size(); ++row) {
        const Product &line = delProducts.at(row);
        putGoodsCells(taken, row, line);
        putCell(taken, row, DelRecover, line.isChild ? nullptr : actionItem(QStringLiteral("恢复")));
    }

    QTableWidget *added = ui->tableWidget_new;
    added->setRowCount(newProducts.size());
    for (int row = 0; row < newProducts.size(); ++row) {
        const Product &line = newProducts.at(row);
        putGoodsCells(added, row, line);
        putCell(added, row, NewDelete, line.isChild ? nullptr : actionItem(QStringLiteral("删除")));
        putCell(added, row, NewReplace, line.isChild ? nullptr : actionItem(QStringLiteral("替换")));
        // Every line has a remark cell, an empty one too, so that a first remark can be written.
        putCell(added, row, NewRemark, new QTableWidgetItem(line.remarks));
    }
}

void ChangeProducts::refreshOriRow(int row)
{
    QTableWidget *table = ui->tableWidget;
    const Product &line = oriProducts.at(row);
    putCell(table, row, OriNumber, numberItem(line));
    putCell(table, row, OriServiceTime, line.isChild ? nullptr : centredItem(line.servicetime));
    putCell(table, row, OriName, centredItem(shownName(line)));
    putCell(table, row, OriType, centredItem(line.goodtype));
    putCell(table, row, OriFactory, centredItem(line.factorykeyx));
    setActionCells(row, !line.isChild && line.servicetime == Config::orderServNum);

    // The table owns the editor and deletes it when the cell is set again or the row goes.
    table->removeCellWidget(row, OriServiceTime);
    if (line.isChild || servNumList.isEmpty())
        return;
    auto *editor = new myComboBox(nullptr);
    editor->addItems(servNumList);
    int current = servNumList.indexOf(line.servicetime);
    if (current < 0 && !line.servicetime.isEmpty()) {
        editor->insertItem(0, line.servicetime);
        current = 0;
    }
    editor->setCurrentIndex(qMax(current, 0));
    editor->setProperty("tbRow", row);
    editor->setProperty("lineId", line.id);
    connect(editor, &QComboBox::textActivated, this, &ChangeProducts::servNumChgAction);
    table->setCellWidget(row, OriServiceTime, editor);
}

void ChangeProducts::setActionCells(int row, bool entitled)
{
    putCell(ui->tableWidget, row, OriDelete, entitled ? actionItem(QStringLiteral("删除")) : nullptr);
    putCell(ui->tableWidget, row, OriReplace, entitled ? actionItem(QStringLiteral("替换")) : nullptr);
}

void ChangeProducts::on_tableWidget_itemClicked(QTableWidgetItem *item)
{
    const int row = item->row();
    if (row < 0 || row >= oriProducts.size())
        return;
    const Product line = oriProducts.at(row);
    if (line.isChild)
        return;
    curOriRow = row;
    if (item->column() == OriDelete) {
        act([this, line] {
            curOriProduct = line;
            ProductData::m_changedPhotos.append(line.picpath);
            postDelOriProdFunc();
        });
    } else if (item->column() == OriReplace) {
        act([this, line] { openReplaceDialog(line, 0); });
    }
}

void ChangeProducts::on_tableWidget_del_itemClicked(QTableWidgetItem *item)
{
    const int row = item->row();
    if (row < 0 || row >= delProducts.size())
        return;
    curDelRow = row;
    if (item->column() != DelRecover)
        return;
    const Product line = delProducts.at(row);
    act([this, line] {
        curDelProduct = line;
        ProductData::m_changedPhotos.append(line.picpath);
        postRecoverDelProdFunc();
    });
}

void ChangeProducts::on_tableWidget_new_itemClicked(QTableWidgetItem *item)
{
    const int row = item->row();
    if (row < 0 || row >= newProducts.size())
        return;
    curNewRow = row;
    const Product line = newProducts.at(row);
    const int column = item->column();
    switch (column) {
    case NewDelete:
        act([this, line] {
            curNewProduct = line;
            ProductData::m_changedPhotos.append(line.picpath);
            postDelNewProdFunc();
        });
        break;
    case NewReplace:
        act([this, line] { openReplaceDialog(line, 1); });
        break;
    case NewRemark:
        // The table may be read again first: the editor opens for the line, wherever it then stands.
        act([this, line, column] {
            const int at = rowOf(newProducts, line.id);
            if (at >= 0)
                openRemarkEditor(at, column);
        });
        break;
    default:
        break;
    }
}

void ChangeProducts::changeServNumAction(int row, int column)
{
    qCDebug(lcChanges) << "change serv num" << row << column;
    // The empty rows shown before the first goods reply have no line.
    if (row < 0 || row >= oriProducts.size())
        return;
    const Product &line = oriProducts.at(row);
    qCDebug(lcChanges) << line.goodname << line.isChild << line.parentid;
}

void ChangeProducts::openReplaceDialog(const Product &line, int replaceType)
{
    ProductData::oid = line.id;
    ProductData::replaceType = replaceType;
    auto *dialog = new ReplaceOldProduct(nullptr);
    dialogs.removeAll(QPointer<QWidget>());
    dialogs.append(dialog);
    connect(dialog, &ReplaceOldProduct::refreshNewProducts, this, &ChangeProducts::on_newProducts);
    PostGuard::hold(this, PostGuard::of(dialog));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
}

void ChangeProducts::openRemarkEditor(int row, int column)
{
    markRow = row;
    markColumn = column;
    markLineId = newProducts.at(row).id;
    const QTableWidgetItem *cell = ui->tableWidget_new->item(row, column);
    const QString text = cell ? cell->text() : QString();
    const QPointer<ChangeProducts> self(this);
    markEditor = RemarkEditor::open(text, [self](const QString &edited) {
        if (self)
            self->prodNewMarkAction(edited);
    });
}

void ChangeProducts::prodNewMarkAction(QString text)
{
    // The table may have been rebuilt while the editor was open: the remark goes to the line it
    // was opened for, wherever that line now stands, and nowhere when it is gone.
    int row = -1;
    for (int i = 0; i < newProducts.size(); ++i) {
        if (newProducts.at(i).id == markLineId && !markLineId.isEmpty()) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        qCDebug(lcChanges) << "remark dropped: its goods line is no longer listed" << markLineId;
        return;
    }
    markRow = row;
    putCell(ui->tableWidget_new, markRow, markColumn, new QTableWidgetItem(text));
    const QByteArray body = FormBody()
                                .add("order_photo_id", Config::order_id)
                                .add("id", markLineId)
                                .add("remarks", text)
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_add_newMark, body, false, this);
    connect(request, &HttpRequest::netSuccessInfo, this, &ChangeProducts::replyAddNewMark);
    // The server may have stored the remark and its answer got lost: the lists show what it holds.
    UnconfirmedChanges::track(this, request, UnconfirmedChanges::Kind::Goods, body,
        lineValue(markLineId, "remarks"), QVariant(), [this] { addPostData(); });
    PostGuard::hold(this, request);
}

void ChangeProducts::replyAddNewMark(QJsonObject jsonInfo)
{
    if (!FormPost::isSuccess(jsonInfo))
        MessageBox::information(this, QStringLiteral("提交失败"),
            QStringLiteral("添加备注失败，请重新尝试！"), QMessageBox::Ok, QMessageBox::Ok);
}

void ChangeProducts::servNumChgAction(QString num)
{
    auto *editor = qobject_cast<QComboBox *>(sender());
    if (!editor)
        return;
    const int row = editor->property("tbRow").toInt();
    const QString lineId = editor->property("lineId").toString();
    if (row < 0 || row >= oriProducts.size() || oriProducts.at(row).id != lineId)
        return;
    const QString shown = editor->currentText();
    act([this, lineId, num, shown] { changeServiceCount(lineId, num, shown); });
}

void ChangeProducts::changeServiceCount(const QString &lineId, const QString &num, const QString &shown)
{
    const int row = rowOf(oriProducts, lineId);
    if (row < 0)
        return;
    setActionCells(row, shown == Config::orderServNum);
    const QByteArray body = FormBody()
                                .add("order_photo_id", Config::order_id)
                                .add("id", lineId)
                                .add("servicetime", num)
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    if (num.toInt() <= 0) {
        MessageBox::information(this, QStringLiteral("提醒"), QStringLiteral("服务次数不能为0！"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_chg_prodServNum, body, false, this);
    connect(request, &HttpRequest::netSuccessInfo, this, &ChangeProducts::replyChgServNum);
    UnconfirmedChanges::track(this, request, UnconfirmedChanges::Kind::Goods, body,
        lineValue(lineId, "servicetime"), QVariant(), [this] { addPostData(); });
    PostGuard::hold(this, request);
}

bool ChangeProducts::goodsUnknown()
{
    return !untoldGoodsChanges().isEmpty();
}

void ChangeProducts::settleGoods(quint64 stamp, const FormPost::Reply &answer)
{
    if (GoodsLookup::listsGoods(answer))
        UnconfirmedChanges::settleEvery(UnconfirmedChanges::Kind::Goods, stamp);
    if (GoodsLookup::listsAdded(answer))
        UnconfirmedChanges::settleEvery(UnconfirmedChanges::Kind::ProductAdded, stamp);
}

void ChangeProducts::act(const std::function<void()> &press)
{
    if (!readGoodsFirst(press))
        press();
}

void ChangeProducts::noteUntoldLosses()
{
    for (const UnconfirmedChanges::Change &change : untoldGoodsChanges())
        behindLoss = std::max(behindLoss, change.lostAt);
}

bool ChangeProducts::tablesInDoubt() const
{
    return behindLoss != 0 || goodsUnknown();
}

bool ChangeProducts::readGoodsFirst(const std::function<void()> &press)
{
    if (!tablesInDoubt())
        return false;
    pendingPress = press;
    showGoodsNotice(readingNotice);
    // A read already on its way for a press is waited for.
    if (pressLookup == 0) {
        addPostData();
        pressLookup = latestRead;
    }
    return true;
}

void ChangeProducts::askAboutPress()
{
    // The box speaks of this window's own changes first, else of an add.
    const bool goods = UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Goods);
    const std::function<void()> press = std::exchange(pendingPress, nullptr);
    const QList<UnconfirmedChanges::Change> asked = untoldGoodsChanges();
    const int drawnBefore = listingsShown;
    // Redrawn under the question, the tables the press was made on are gone: it is not kept for a
    // later question to send, the employee presses again on what they show.
    const auto stillMeant
        = [this, press, drawnBefore] { return listingsShown == drawnBefore ? press : nullptr; };
    // Not now, the next press reads the goods again before it acts. Sending anyway acts without the
    // read: what the press sends is forgotten where it is sent, the other changes (a lost add, another
    // line's change) stay unknown, and so does everything when the window's own checks refuse it.
    UnconfirmedChanges::askCannotTell(
        this, goods ? QStringLiteral("产品修改") : QStringLiteral("新增产品"),
        [this, stillMeant] { readFirstOrSay(stillMeant()); },
        [this, asked, stillMeant] {
            // Told by a read while the question was up, or redrawn under it, the change is not
            // acted past blind: the tables are read first, or, up to date already, looked at again.
            const std::function<void()> meant = stillMeant();
            if (!meant || anyToldSince(asked))
                readFirstOrSay(meant);
            else
                meant();
            if (!tablesInDoubt())
                ui->goodsNotice->hide();
        });
}

void ChangeProducts::readFirstOrSay(const std::function<void()> &press)
{
    if (readGoodsFirst(press))
        return;
    // A read of this window's own brought the tables up to date under the question: the press was
    // made on tables that have changed since, and going without a word would read as done.
    MessageBox::information(nullptr, QStringLiteral("提示"),
        QStringLiteral("服务器未及时应答，已重新读取订单产品，请核对后再操作。"));
}

void ChangeProducts::showGoodsNotice(const QString &text)
{
    ui->goodsNotice->setText(text);
    ui->goodsNotice->show();
}

void ChangeProducts::replyChgServNum(QJsonObject jsonInfo)
{
    if (FormPost::isSuccess(jsonInfo))
        MessageBox::information(this, QStringLiteral("提交成功"), QStringLiteral("修改产品服务次数成功"),
            QMessageBox::Ok, QMessageBox::Ok);
    else
        MessageBox::information(this, QStringLiteral("提交失败"),
            QStringLiteral("修改服务次数失败，请重新尝试！"), QMessageBox::Ok, QMessageBox::Ok);
}

QByteArray ChangeProducts::takeOutOrPutBackBody(const QString &lineId, const char *type) const
{
    // The server reads these two with the sample record first and the token second.
    return FormBody()
        .add("order_sample_infoid", Config::order_sample_infoid)
        .addToken()
        .add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("uid", Config::manager_id)
        .add("ordergoodsid", lineId)
        .add("type", QString::fromLatin1(type))
        .add("companyid", Config::super_id);
}

void ChangeProducts::postDelOriProdFunc()
{
    postChange(Config::url_del_recover_product, takeOutOrPutBackBody(curOriProduct.id, "1"),
        QStringLiteral("del/replace prod"), curOriProduct.id);
}

void ChangeProducts::postRecoverDelProdFunc()
{
    postChange(Config::url_del_recover_product, takeOutOrPutBackBody(curDelProduct.id, "2"),
        QStringLiteral("del/replace prod1"), curDelProduct.id);
}

void ChangeProducts::postDelNewProdFunc()
{
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("uid", Config::manager_id)
                                .add("ordergoodsid", curNewProduct.id)
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    postChange(Config::url_del_new_product, body, QStringLiteral("del/replace prod2"), curNewProduct.id);
}

void ChangeProducts::postChange(
    const QString &url, const QByteArray &body, const QString &label, const QString &lineId)
{
    // One take-out, put-back or deletion at a time, with the re-query that follows it.
    if (isPosting)
        return;
    isPosting = true;
    changeBody = body;
    changeLineId = lineId;
    UnconfirmedChanges::goingOut(UnconfirmedChanges::Kind::Goods, lineId);
    manager = postFromWindow(this, url, body, label, &ChangeProducts::queryChangeProdCallBack);
    PostGuard::hold(this, manager);
}

void ChangeProducts::queryChangeProdCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("修改产品错误："), QStringLiteral("del prod Json111:"));
    // A lost answer may hide a change the server stored: the lists are read again before the next
    // change, as after an accepted one, so that it is neither sent twice nor sent for a line gone.
    const bool lost
        = UnconfirmedChanges::afterAnswer(answer, UnconfirmedChanges::Kind::Goods, changeBody, changeLineId);
    if (!answer.ok() && !lost) {
        isPosting = false;
        return;
    }
    // Still posting until the goods reply that follows has rebuilt the tables.
    addPostData();
}

void ChangeProducts::on_newItemButton_clicked()
{
    addDialog = new AddNewProducts(nullptr);
    dialogs.removeAll(QPointer<QWidget>());
    dialogs.append(addDialog.data());
    connect(addDialog, &AddNewProducts::refreshNewProducts, this, &ChangeProducts::on_newProducts);
    // This window takes the dialog with it when it goes: not while the dialog's add is on its way.
    PostGuard::hold(this, PostGuard::of(addDialog));
    addDialog->show();
}

void ChangeProducts::on_confirmButton_clicked()
{
    // The panel reads the goods again on this signal: not before every change has its answer.
    if (!PostGuard::of(this)->mayClose())
        return;
    allProducts.clear();
    allProducts += oriProducts;
    allProducts += newProducts;
    emit changeAllProducts(allProducts);
    close();
}
