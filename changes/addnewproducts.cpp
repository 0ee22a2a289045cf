#include "changes/addnewproducts.h"

#include "changes/changeslogging.h"
#include "changes/tablecells.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/unconfirmedchanges.h"
#include "ui_addnewproducts.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPushButton>
#include <QScroller>
#include <QShortcut>
#include <QVariantMap>

#include <utility>

namespace
{
const QString busyText = QStringLiteral("提交中...");
const UnconfirmedChanges::Kind added = UnconfirmedChanges::Kind::ProductAdded;

const QStringList &headings()
{
    static const QStringList labels { QStringLiteral("编号"), QStringLiteral("产品名称"),
        QStringLiteral("产品类别"), QStringLiteral("工厂编号"), QStringLiteral("库存量"),
        QStringLiteral("操作") };
    return labels;
}

enum Column { Number, Name, Type, Factory, Stock, Action };

// The catalogue item a lost add was for, as its dialog kept it with the change.
QString itemOf(const UnconfirmedChanges::Change &change)
{
    return change.seen.toMap().value(QStringLiteral("id")).toString();
}

QString nameOf(const UnconfirmedChanges::Change &change)
{
    return change.seen.toMap().value(QStringLiteral("name")).toString();
}

// The item's lost add that a lookup settled and that no dialog has shown the employee yet.
std::optional<UnconfirmedChanges::Change> unshownAddOf(const QString &itemId)
{
    std::optional<UnconfirmedChanges::Change> found;
    for (const UnconfirmedChanges::Change &change : UnconfirmedChanges::settledUnshown(added)) {
        if (itemOf(change) == itemId)
            found = change;
    }
    return found;
}

void forgetUnshownAddsOf(const QString &itemId)
{
    for (const UnconfirmedChanges::Change &change : UnconfirmedChanges::settledUnshown(added)) {
        if (itemOf(change) == itemId)
            UnconfirmedChanges::shown(change);
    }
}
} // namespace

AddNewProducts::AddNewProducts(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AddNewProducts)
    , manager(new QNetworkAccessManager(this))
    , returnShortcut(new QShortcut(QKeySequence(Qt::Key_Return), this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("新增产品"));
    ui->lb_allpage->setText(QStringLiteral("/"));
    ui->le_numpage->setValidator(new QIntValidator(ui->le_numpage));
    QScroller::grabGesture(ui->typeListWidget, QScroller::TouchGesture);

    QTableWidget *table = ui->tableWidget;
    setUpTable(table, headings(), { 100, 150, 100, 150, 80, 80 }, 0);

    returnShortcut->setContext(Qt::WindowShortcut);
    connect(ui->searchButton, &QPushButton::clicked, this, &AddNewProducts::clickSearch);
    connect(ui->submitButton, &QPushButton::clicked, this, &AddNewProducts::clickSubmit);
    connect(returnShortcut, &QShortcut::activated, this, &AddNewProducts::clickSearch);
    connect(ui->typeListWidget, &QListWidget::clicked, this, &AddNewProducts::typeItemClicked);
    goodTypeId.clear();
    ui->le_numpage->setText(QStringLiteral("1"));
    // An add of the order whose answer was lost, in a dialog closed since: said from the start, also
    // when another window's lookup has settled it, for this dialog has yet to show what it found.
    if (const QList<UnconfirmedChanges::Change> open = UnconfirmedChanges::ofKind(added); !open.isEmpty())
        showLostAddUnknown(nameOf(open.last()));
    else if (const QList<UnconfirmedChanges::Change> unshown = UnconfirmedChanges::settledUnshown(added);
             !unshown.isEmpty())
        showLostAddUnknown(nameOf(unshown.last()));
    clickSearch();
}

AddNewProducts::~AddNewProducts()
{
    // The touch recogniser registered for the strip stays with the application unless let go.
    QScroller::ungrabGesture(ui->typeListWidget);
    delete ui;
}

void AddNewProducts::clickSearch()
{
    QByteArray body = FormBody::withToken()
                          .add("shopid", Config::shop_id)
                          .add("companyid", Config::super_id)
                          .add("page", ui->le_numpage->text())
                          .add("page_number", QStringLiteral("20"))
                          .add("goodtypeid", goodTypeId)
                          .add("order_photo_id", Config::order_id)
                          .add("orderid", Config::orderOneId)
                          .add("searchtype",
                              ui->comboBox->currentIndex() == 1 ? QStringLiteral("2") : QStringLiteral("1"))
                          .add("keyword", ui->lineEdit->text());
    postDataFunc(body);
}

void AddNewProducts::postDataFunc(QByteArray &body)
{
    manager = postFromWindow(this, Config::url_query_product, body, QStringLiteral("search new prod"),
        &AddNewProducts::queryCallBack);
}

void AddNewProducts::clickSubmit()
{
    close();
}

void AddNewProducts::queryCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询错误："), QStringLiteral("search new prod"));
    if (!answer.ok())
        return;
    const QJsonObject &object = answer.object;
    const QString stockSwitch = FormPost::text(object, QStringLiteral("isstock"));
    if (stockSwitch == QLatin1String("1"))
        isStock = true;
    else if (stockSwitch == QLatin1String("0"))
        isStock = false;
    const QJsonValue pages = object.value(QStringLiteral("total_page"));
    totalPage = pages.isDouble() ? pages.toInt() : 0;
    ui->lb_allpage->setText(QStringLiteral("/") + QString::number(totalPage));
    rebuildTypeStrip(object.value(QStringLiteral("goodtype")).toArray());

    const QJsonArray goods = object.value(QStringLiteral("goods")).toArray();
    if (goods.isEmpty()) {
        // The rows stay, blank and without buttons; the lines of the last page can no longer be added.
        clearTable();
        MessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("没有查询到任何产品"));
        return;
    }
    goodsList.clear();
    for (const QJsonValue &value : goods) {
        Product line;
        line.searchGoods(value.toObject());
        goodsList.append(line);
        if (!line.isexist)
            continue;
        for (const QJsonValue &son : qAsConst(line.son_good)) {
            Product child;
            child.searchGoods(son.toObject());
            child.isChild = true;
            goodsList.append(child);
        }
    }
    refreshTable();
}

void AddNewProducts::rebuildTypeStrip(const QJsonArray &types)
{
    QListWidget *strip = ui->typeListWidget;
    goodTypeIds.clear();
    strip->clear();
    const auto addEntry = [this, strip](const QString &name, const QString &id) {
        strip->addItem(name);
        goodTypeIds.append(id);
        if (id == goodTypeId) {
            strip->setCurrentRow(strip->count() - 1);
            strip->item(strip->count() - 1)->setSelected(true);
        }
    };
    addEntry(QStringLiteral("全部"), QString());
    for (const QJsonValue &value : types) {
        const QJsonObject type = value.toObject();
        addEntry(FormPost::text(type, QStringLiteral("name")), FormPost::text(type, QStringLiteral("id")));
    }
}

void AddNewProducts::clearTable()
{
    QTableWidget *table = ui->tableWidget;
    for (int row = 0; row < table->rowCount(); ++row)
        table->removeCellWidget(row, Action);
    table->clear();
    table->setHorizontalHeaderLabels(headings());
}

void AddNewProducts::refreshTable()
{
    QTableWidget *table = ui->tableWidget;
    clearTable();
    table->setRowCount(goodsList.size());
    for (int row = 0; row < goodsList.size(); ++row) {
        const Product &line = goodsList.at(row);
        fillRow(table, row, Number,
            { line.number, line.isChild ? QStringLiteral("-->") + line.goodname : line.goodname,
                line.goodtype, line.factorykeyx, line.stock });
        // With the stock switch on, an item out of stock cannot be added; sub-items always can.
        if (!line.isChild && isStock && table->item(row, Stock)->text() == QLatin1String("0"))
            continue;
        auto *add = new QPushButton(QStringLiteral("添加"));
        add->setProperty("itemid", line.goodid);
        add->setProperty("itemname", line.goodname);
        connect(add, &QPushButton::clicked, this, &AddNewProducts::on_addbutton_clicked);
        table->setCellWidget(row, Action, add);
    }
}

void AddNewProducts::on_addbutton_clicked()
{
    const QObject *button = sender();
    if (!button)
        return;
    pressAdd(button->property("itemid").toString(), button->property("itemname").toString(), true);
}

void AddNewProducts::pressAdd(const QString &itemId, const QString &itemName, bool lookUpFirst)
{
    if (ui->lb_message->text() == busyText || checkStamp != 0)
        return;
    pressedId = itemId;
    pressedName = itemName;
    // An add whose answer was lost, from this dialog or one before it, may be on the server: the
    // order's goods are looked up, never added to blind. Settled by another window's lookup, the
    // item's count is still shown here before the item is added again.
    const std::optional<UnconfirmedChanges::Change> lostAdd
        = lookUpFirst ? lostAddToTell(itemId) : std::nullopt;
    if (lostAdd) {
        lookUpLostAdd(*lostAdd);
        return;
    }
    sendAdd(itemId, itemName);
}

std::optional<UnconfirmedChanges::Change> AddNewProducts::lostAddToTell(const QString &itemId) const
{
    if (std::optional<UnconfirmedChanges::Change> own = UnconfirmedChanges::find(added, itemId))
        return own;
    if (const QList<UnconfirmedChanges::Change> open = UnconfirmedChanges::ofKind(added); !open.isEmpty())
        return open.first();
    return unshownAddOf(itemId);
}

void AddNewProducts::sendAdd(const QString &itemId, const QString &itemName)
{
    qCDebug(lcChanges) << "add prod id:" << itemId;
    QString ids = QString::fromUtf8(QJsonDocument(QJsonArray { itemId }).toJson(QJsonDocument::Compact));
    addingName = itemName;
    addingId = itemId;
    ui->lb_message->setText(busyText);
    submitPostData(ids);
}

void AddNewProducts::submitPostData(QString &ids)
{
    QByteArray body = FormBody::withToken()
                          .add("order_photo_id", Config::order_id)
                          .add("order_sample_infoid", Config::order_sample_infoid)
                          .add("uid", Config::manager_id)
                          .add("shopid", Config::shop_id)
                          .add("ids", ids)
                          .add("companyid", Config::super_id)
                          .add("ispage", QStringLiteral("1"));
    submitpostDataFunc(body);
}

void AddNewProducts::submitpostDataFunc(QByteArray &body)
{
    addBody = body;
    // What was unknown of an earlier add of the item is for this one's answer to tell; adding the
    // item again without its count is the employee's own choice, with nothing left to show of it.
    // Another item's lost add is not sent here and stays unknown.
    UnconfirmedChanges::goingOut(added, addingId);
    forgetUnshownAddsOf(addingId);
    manager = postFromWindow(this, Config::url_submit_new_product, body, QStringLiteral("add prod"),
        &AddNewProducts::submitQueryCallBack);
    PostGuard::hold(this, manager);
}

void AddNewProducts::submitQueryCallBack(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError && !FormPost::answerMayBeLost(reply))
        ui->lb_message->setText(addingName + QStringLiteral(" 提交失败..."));
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("提交错误："), QStringLiteral("add prod"));
    // The server may have stored a lost add: what the catalogue item is goes with it, for the lookup
    // of any dialog of the order.
    if (UnconfirmedChanges::afterAnswer(answer, added, addBody, addingId,
            QVariantMap { { QStringLiteral("id"), addingId }, { QStringLiteral("name"), addingName } })) {
        if (const std::optional<UnconfirmedChanges::Change> change
            = UnconfirmedChanges::find(added, addingId))
            lookUpLostAdd(*change);
        return;
    }
    switch (answer.outcome) {
    case FormPost::Outcome::Success:
        ui->lb_message->setText(addingName + QStringLiteral(" 提交成功..."));
        break;
    case FormPost::Outcome::Failed:
        ui->lb_message->setText(
            addingName + QStringLiteral("  ") + FormPost::text(answer.object, QStringLiteral("message")));
        break;
    case FormPost::Outcome::NotAnObject:
        // An unreadable reply must not leave the window refusing every later add.
        ui->lb_message->setText(addingName + QStringLiteral(" 提交失败..."));
        break;
    case FormPost::Outcome::TransferError:
        break;
    }
}

void AddNewProducts::lookUpLostAdd(const UnconfirmedChanges::Change &change)
{
    addingId = itemOf(change);
    addingName = nameOf(change);
    ui->lb_message->setText(addingName + QStringLiteral(" 未收到答复，正在查询订单产品..."));
    manager = postFromWindow(this, Config::url_query_order_allproduct, orderFields(),
        QStringLiteral("url_query_order_allproduct"), &AddNewProducts::goodsCheckCallBack);
    checkStamp = UnconfirmedChanges::stampLookup(manager);
}

void AddNewProducts::showLostAddUnknown(const QString &itemName)
{
    ui->lb_message->setText(itemName + QStringLiteral(" 未收到答复，添加前将先查询订单产品"));
}

void AddNewProducts::goodsCheckCallBack(QNetworkReply *reply)
{
    const quint64 stamp = std::exchange(checkStamp, 0);
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询错误："), QStringLiteral("obj"));
    const std::optional<QJsonArray> lines
        = answer.listAt({ QStringLiteral("order"), QStringLiteral("ordergoods2") });
    // The order's goods tell of every add lost before the read, not only of the one it was sent for.
    if (lines)
        UnconfirmedChanges::settleEvery(added, stamp);
    if (!lines || UnconfirmedChanges::isOpen(added, addingId)) {
        showLostAddUnknown(addingName);
        // Not now, the next 添加 looks the goods up again before it adds anything.
        UnconfirmedChanges::askCannotTell(
            this, QStringLiteral("新增产品"),
            [this] {
                if (const std::optional<UnconfirmedChanges::Change> change = lostAddToTell(addingId))
                    lookUpLostAdd(*change);
            },
            [this] { pressAdd(pressedId, pressedName, false); });
        return;
    }
    int held = 0;
    for (const QJsonValue &value : *lines) {
        // The catalogue's id, as text or as a number.
        if (FormPost::textOrNumber(value.toObject(), QStringLiteral("goodid")) == addingId)
            ++held;
    }
    ui->lb_message->setText(
        addingName + QStringLiteral(" 未收到答复，新增加产品中现有此产品 %1 件").arg(held));
    forgetUnshownAddsOf(addingId);
    // The change window shows the added goods as the server holds them.
    emit refreshNewProducts();
}

int AddNewProducts::shownPage() const
{
    return ui->le_numpage->text().toInt();
}

void AddNewProducts::goToPage(int page)
{
    ui->le_numpage->setText(QString::number(page));
    clickSearch();
}

void AddNewProducts::on_pb_firstpage_clicked()
{
    goToPage(1);
}

void AddNewProducts::on_pb_prepage_clicked()
{
    const int page = shownPage() - 1;
    goToPage(page <= 0 ? 1 : page);
}

void AddNewProducts::on_pb_nextpage_clicked()
{
    const int page = shownPage() + 1;
    goToPage(page > totalPage ? 1 : page);
}

void AddNewProducts::on_pb_lastpage_clicked()
{
    goToPage(totalPage);
}

void AddNewProducts::typeItemClicked(QModelIndex index)
{
    if (index.row() < 0 || index.row() >= goodTypeIds.size())
        return;
    goodTypeId = goodTypeIds.at(index.row());
    clickSearch();
}

void AddNewProducts::closeEvent(QCloseEvent *event)
{
    emit refreshNewProducts();
    event->accept();
}
