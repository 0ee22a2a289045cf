#include "changes/replaceoldproduct.h"

#include "changes/goodslookup.h"
#include "changes/tablecells.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"
#include "ui_replaceoldproduct.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QNetworkReply>
#include <QPushButton>
#include <QShortcut>

#include <utility>

ReplaceOldProduct::ReplaceOldProduct(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ReplaceOldProduct)
    , replacedLineId(ProductData::oid)
    , manager(new QNetworkAccessManager(this))
    , returnShortcut(new QShortcut(QKeySequence(Qt::Key_Return), this))
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("替换产品"));
    QTableWidget *table = ui->tableWidget;
    const QStringList headings { QStringLiteral("编号"), QStringLiteral("产品名称"),
        QStringLiteral("产品类别"), QStringLiteral("后期工厂"), QStringLiteral("尺寸") };
    setUpTable(table, headings, { 50, 150, 80, 80, 90 }, 0);
    // One whole row at a time is chosen for the replacement.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);

    returnShortcut->setContext(Qt::WindowShortcut);
    connect(ui->searchButton, &QPushButton::clicked, this, &ReplaceOldProduct::clickSearch);
    connect(ui->submitButton, &QPushButton::clicked, this, &ReplaceOldProduct::clickSubmit);
    connect(returnShortcut, &QShortcut::activated, this, &ReplaceOldProduct::clickSearch);
}

ReplaceOldProduct::~ReplaceOldProduct()
{
    delete ui;
}

void ReplaceOldProduct::clickSearch()
{
    if (ui->lineEdit->text().isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("请输入搜索条件"));
        return;
    }
    QByteArray body = FormBody::withToken()
                          .add("shopid", Config::shop_id)
                          .add("companyid", Config::super_id)
                          .add("order_photo_id", Config::order_id)
                          .add("orderid", Config::orderOneId)
                          .add("searchtype",
                              ui->comboBox->currentIndex() == 1 ? QStringLiteral("2") : QStringLiteral("1"))
                          .add("keyword", ui->lineEdit->text());
    postDataFunc(body);
}

void ReplaceOldProduct::postDataFunc(QByteArray &body)
{
    manager = postFromWindow(this, Config::url_query_product, body, QStringLiteral("search prods"),
        &ReplaceOldProduct::queryCallBack);
}

void ReplaceOldProduct::queryCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询错误："), QStringLiteral("search prods"));
    if (!answer.ok())
        return;
    const QJsonArray goods = answer.object.value(QStringLiteral("goods")).toArray();
    if (goods.isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("没有查询到任何产品"));
        return;
    }
    goodsList.clear();
    for (const QJsonValue &value : goods) {
        // One row per catalogue item; a package's sub-items are not offered for a replacement.
        Product line;
        line.searchGoods(value.toObject());
        goodsList.append(line);
    }
    refreshTable();
}

void ReplaceOldProduct::refreshTable()
{
    QTableWidget *table = ui->tableWidget;
    table->setRowCount(goodsList.size());
    for (int row = 0; row < goodsList.size(); ++row) {
        const Product &line = goodsList.at(row);
        fillRow(table, row, 0,
            { line.number, line.goodname, line.goodtype, line.factoryname, line.goodsizename }, { 4 });
    }
}

void ReplaceOldProduct::clickSubmit()
{
    // One replacement at a time: a second would be stored too, and the line would end as whichever
    // the server handled last.
    if (isSubmitting)
        return;
    const QTableWidgetItem *current = ui->tableWidget->currentItem();
    const int row = current ? current->row() : -1;
    if (!current || !current->isSelected() || row >= goodsList.size()) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("请选择要替换的产品！"));
        return;
    }
    chosenGoodId = goodsList.at(row).goodid;
    replaceWith(chosenGoodId, true);
}

void ReplaceOldProduct::replaceWith(QString goodId, bool lookUpFirst)
{
    if (isSubmitting)
        return;
    // Told by another window's read, the change this dialog looked up is shown, never sent again,
    // whatever the press and whatever a further read would find.
    if (lostChangeTold()) {
        handOverToldChange();
        return;
    }
    // A change of this line whose answer was lost, from any window of the order, may be on the
    // server: the order's goods are looked up, the line is not replaced blind.
    if (lookUpFirst && UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Goods, replacedLineId)) {
        lookUpLostReplacement();
        return;
    }
    submitPostData(goodId);
}

void ReplaceOldProduct::submitPostData(QString &goodId)
{
    QByteArray body = FormBody::withToken()
                          .add("order_photo_id", Config::order_id)
                          .add("shopid", Config::shop_id)
                          .add("goodid", goodId)
                          .add("oid", replacedLineId)
                          .add("uid", Config::manager_id)
                          .add("companyid", Config::super_id)
                          .add("order_sample_infoid", Config::order_sample_infoid);
    submitpostDataFunc(body);
}

void ReplaceOldProduct::submitpostDataFunc(QByteArray &body)
{
    isSubmitting = true;
    replaceBody = body;
    lostAtHand.reset();
    UnconfirmedChanges::goingOut(UnconfirmedChanges::Kind::Goods, replacedLineId);
    manager = postFromWindow(this, Config::url_post_replacepro, body, QStringLiteral("submit replace prod"),
        &ReplaceOldProduct::submitQueryCallBack);
    PostGuard::hold(this, manager);
}

void ReplaceOldProduct::submitQueryCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(
        reply, QStringLiteral("提交替换产品错误："), QStringLiteral("submit replace prod Json:"));
    isSubmitting = false;
    // After a lost answer the line may have been replaced all the same: the change window reads the
    // goods again and shows what the server holds, rather than this dialog inviting a second post.
    const bool lost = UnconfirmedChanges::afterAnswer(
        answer, UnconfirmedChanges::Kind::Goods, replaceBody, replacedLineId);
    if (!answer.ok() && !lost)
        return;
    emit refreshNewProducts();
    close();
}

void ReplaceOldProduct::lookUpLostReplacement()
{
    isSubmitting = true;
    if (const std::optional<UnconfirmedChanges::Change> change
        = UnconfirmedChanges::find(UnconfirmedChanges::Kind::Goods, replacedLineId))
        lostAtHand = change;
    manager = postFromWindow(this, Config::url_query_order_allproduct, orderFields(),
        QStringLiteral("url_query_order_allproduct"), &ReplaceOldProduct::goodsCheckCallBack);
    UnconfirmedChanges::stampLookup(manager);
}

void ReplaceOldProduct::goodsCheckCallBack(QNetworkReply *reply)
{
    isSubmitting = false;
    const quint64 stamp = UnconfirmedChanges::stampOf(reply);
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询错误："), QStringLiteral("obj"));
    if (GoodsLookup::listsGoods(answer)
        && UnconfirmedChanges::settle(UnconfirmedChanges::Kind::Goods, stamp, replacedLineId)) {
        handOverToldChange();
        return;
    }
    // Sending anyway replaces without the lookup; the line's change is forgotten only as the
    // replacement goes out. Told by another window's read while the question was up, it is shown
    // instead of looked up or sent (after 稍后, on the next 提交).
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("产品修改"),
        [this] {
            if (lostChangeTold())
                handOverToldChange();
            else
                lookUpLostReplacement();
        },
        [this] { replaceWith(chosenGoodId, false); });
}

bool ReplaceOldProduct::lostChangeTold() const
{
    return lostAtHand && UnconfirmedChanges::isSettledUnshown(*lostAtHand);
}

void ReplaceOldProduct::handOverToldChange()
{
    if (lostAtHand)
        UnconfirmedChanges::shown(*std::exchange(lostAtHand, std::nullopt));
    emit refreshNewProducts();
    // Going without a word would read as a replacement that went through, whether the server holds
    // it or never stored it.
    MessageBox::information(
        nullptr, QStringLiteral("提示"), QStringLiteral("服务器未及时应答，已重新读取订单产品，请核对。"));
    close();
}
