#include "delivery/setproexpress.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/unconfirmedchanges.h"
#include "delivery/setexpressaddress.h"
#include "photos/productdata.h"
#include "ui_setproexpress.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>

#include <utility>

namespace
{
const QColor red(255, 0, 0);

QStandardItem *redItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setForeground(red);
    return item;
}

QString nameText(const Product &line)
{
    QString text;
    if (line.isChild)
        text += QStringLiteral("-->");
    if (line.isSelectionProduct)
        text += QStringLiteral("选片产品--");
    return text + line.goodname + QLatin1Char('(') + QString::number(line.picpath.size()) + QLatin1Char(')');
}

// The cells of columns 1 to 19 of one goods line.
QList<QStandardItem *> lineCells(const Product &line)
{
    const bool express = line.isems;
    const bool album = line.goodtypeid == QLatin1String("33");
    const OrderAddress &to = line.orderaddress;
    QStandardItem *urgent = line.isChild      ? new QStandardItem(QString())
        : line.isurgent == QLatin1String("0") ? new QStandardItem(QStringLiteral("否"))
                                              : redItem(QStringLiteral("是"));
    QStandardItem *sent
        = line.isSent ? redItem(QStringLiteral("是")) : new QStandardItem(QStringLiteral("否"));
    return { new QStandardItem(line.number), new QStandardItem(nameText(line)),
        new QStandardItem(line.goodtype), new QStandardItem(line.factorykeyx),
        new QStandardItem(express ? QStringLiteral("快递") : QStringLiteral("自取")),
        new QStandardItem(express ? to.name : QString()), new QStandardItem(express ? to.phone : QString()),
        new QStandardItem(express ? to.postcode : QString()),
        new QStandardItem(express ? to.province + to.city + to.county + to.address : QString()),
        new QStandardItem(line.goodamount), new QStandardItem(line.stock),
        new QStandardItem(album ? line.goodpnumber : QString()),
        new QStandardItem(album ? line.p_num : QString()),
        new QStandardItem(album ? line.goodpagenumber : QString()), new QStandardItem(line.descr), urgent,
        sent, new QStandardItem(line.source_remarks), new QStandardItem(line.auth_remark) };
}
} // namespace

SetProExpress::SetProExpress(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SetProExpress)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    initData();
}

SetProExpress::~SetProExpress()
{
    // The requests are children that outlive this part of the object: none may reach it any more.
    const QList<HttpRequest *> requests = findChildren<HttpRequest *>(QString(), Qt::FindDirectChildrenOnly);
    for (HttpRequest *request : requests)
        request->disconnect(this);
    delete ui;
}

void SetProExpress::initData()
{
    initTabHeader();
    getProDatas();
}

void SetProExpress::initTabHeader()
{
    columns = columnDefinitions({ { "选择", 40 }, { "编号", 150 }, { "名称", 150 }, { "类别", 60 },
        { "工厂编号", 60 }, { "取件方式", 60 }, { "收件人姓名", 100 }, { "收件人电话", 100 },
        { "收件人邮编", 80 }, { "收件人地址", 150 }, { "数量", 40 }, { "库存", 40 }, { "P数", 40 },
        { "加P数", 40 }, { "张数", 40 }, { "制作要求", 150 }, { "加急", 40 }, { "发件", 40 },
        { "替换备注", 150 }, { "授权备注(对外)", 150 } });
    model = new QStandardItemModel(this);
    setUpTable(ui->tableView, model, columns);
    connect(ui->tableView, &QTableView::clicked, this, &SetProExpress::tabSelectRow);
}

void SetProExpress::getProDatas()
{
    // Every goods query reads what the server holds: one sent after a lost answer tells what
    // became of it.
    latestQueryStamp = UnconfirmedChanges::lookupStamp();
    manager = postFromWindow(this, Config::url_query_change_product, orderFields(),
        QStringLiteral("prod info"), &SetProExpress::queryProDatasCallBack);
}

void SetProExpress::slt_proReload()
{
    getProDatas();
}

void SetProExpress::queryProDatasCallBack(QNetworkReply *reply)
{
    // Only the latest query speaks for the server: an older one answering late is stale.
    if (sender() != manager) {
        reply->deleteLater();
        return;
    }
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询产品信息错误："), QStringLiteral("prod info:"));
    const std::optional<QJsonArray> held
        = answer.listAt({ QStringLiteral("order"), QStringLiteral("ordergoods3") });
    const bool checking = UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Pickup);
    bool told = false;
    if (held) {
        // The lines as the server holds them also show where an address book's assignment went.
        UnconfirmedChanges::settleEvery(UnconfirmedChanges::Kind::AddressAssignment, latestQueryStamp);
        told = UnconfirmedChanges::settleEvery(UnconfirmedChanges::Kind::Pickup, latestQueryStamp);
    }
    // A reply without the goods cannot tell what a lost self pickup left: the lines shown, and the
    // order's goods, stay.
    if (answer.ok() && (held || !checking)) {
        products = Product::orderGoodsLines(held.value_or(QJsonArray()));
        ProductData::m_products = products;
        ProductData::refillPrintProducts();
        refreshTabData();
    }
    if (checking && !told)
        askAboutPickup();
}

void SetProExpress::askAboutPickup()
{
    // Not now, the next 设为自取 reads the goods again before it sends anything.
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("产品的取件方式"), [this] { getProDatas(); },
        [this] {
            // Only what a press asked for goes, and not while one is on its way; when nothing goes,
            // the self pickup stays unknown.
            if (!askedPickup.isEmpty() && !pickupPost)
                sendPickup(std::exchange(askedPickup, QStringList()));
        });
}

void SetProExpress::refreshTabData()
{
    model->removeRows(0, model->rowCount());
    tickedRows.clear();
    model->setRowCount(products.size());
    for (int row = 0; row < products.size(); ++row) {
        const Product &line = products.at(row);
        if (!line.isChild)
            model->setItem(row, 0, markItem(false));
        const QList<QStandardItem *> cells = lineCells(line);
        for (int column = 0; column < cells.size(); ++column)
            model->setItem(row, column + 1, cells.at(column));
    }
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
}

bool SetProExpress::isTickable(int row) const
{
    return row >= 0 && row < products.size() && !products.at(row).isSent && !products.at(row).isChild;
}

void SetProExpress::setTick(int row, bool ticked)
{
    model->setItem(row, 0, markItem(ticked));
}

void SetProExpress::tabSelectRow(const QModelIndex &index)
{
    const int row = index.row();
    if (!isTickable(row))
        return;
    const QString key = QString::number(row);
    const bool ticked = !tickedRows.contains(key);
    if (ticked)
        tickedRows.append(key);
    else
        tickedRows.removeAll(key);
    setTick(row, ticked);
}

void SetProExpress::on_pb_all_sel_clicked()
{
    tickedRows.clear();
    for (int row = 0; row < products.size(); ++row) {
        if (!isTickable(row))
            continue;
        setTick(row, true);
        tickedRows.append(QString::number(row));
    }
}

void SetProExpress::on_pb_cancel_allsel_clicked()
{
    tickedRows.clear();
    for (int row = 0; row < products.size(); ++row) {
        if (isTickable(row))
            setTick(row, false);
    }
}

void SetProExpress::on_pb_express_clicked()
{
    if (tickedRows.isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("温馨提示"), QStringLiteral("请选择产品"));
        return;
    }
    QStringList names;
    QStringList ids;
    for (const QString &row : qAsConst(tickedRows)) {
        const Product &line = products.at(row.toInt());
        names.append(line.goodname);
        ids.append(line.id);
    }
    auto *book = new SetExpressAddress(this);
    connect(book, &SetExpressAddress::emit_reloadpro, this, &SetProExpress::slt_proReload);
    book->setAttribute(Qt::WA_DeleteOnClose);
    // The book, and its editors, go with this window: not while one of their posts is on its way.
    PostGuard::hold(this, PostGuard::of(book));
    book->goodsNames = names;
    book->goodsIds = ids;
    book->show();
    book->setData();
}

void SetProExpress::on_pb_oneself_clicked()
{
    // Nothing ticked, nothing to change: no post that the server would have to make sense of.
    if (tickedRows.isEmpty())
        return;
    QStringList ids;
    for (const QString &row : qAsConst(tickedRows))
        ids.append(products.at(row.toInt()).id);
    askedPickup = ids;
    // A self pickup whose answer was lost, sent from this window or one before it: the goods are
    // read first, never the change sent blind.
    if (UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Pickup)) {
        getProDatas();
        return;
    }
    sendPickup(ids);
}

void SetProExpress::sendPickup(const QStringList &ids)
{
    FormBody body = FormBody::withToken();
    body.add("shopid", Config::shop_id)
        .add("companyid", Config::super_id)
        .add("order_photo_id", Config::order_id)
        .add("orderid", Config::orderOneId)
        .add("ordergoodsids", ids.join(QLatin1Char(',')))
        .add("uid", Config::manager_id);
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_exp_oneselfpickuppost, body, false);
    request->setParent(this);
    PostGuard::hold(this, request);
    pickupPost = request;
    // One press, one post: the button comes back however the post ends.
    ui->pb_oneself->setEnabled(false);
    connect(request, &QObject::destroyed, this, [this] { ui->pb_oneself->setEnabled(!pickupPost); });
    // After a lost answer the lines may have gone to self pickup all the same: the table reads what
    // the server holds.
    // A self pickup of other lines whose answer was lost stays unknown.
    UnconfirmedChanges::track(this, request, UnconfirmedChanges::Kind::Pickup, body,
        ids.join(QLatin1Char(',')), QVariant(), [this] { getProDatas(); });
    connect(request, &HttpRequest::netSuccessInfo, this, &SetProExpress::setOneselfPickUpCallBack);
}

void SetProExpress::setOneselfPickUpCallBack(QJsonObject obj)
{
    const QString message = FormPost::text(obj, QStringLiteral("message"));
    if (!FormPost::isSuccess(obj)) {
        MessageBox::information(nullptr, QStringLiteral("警告"), message);
        return;
    }
    MessageBox::about(nullptr, QStringLiteral("成功"), message);
    getProDatas();
}
