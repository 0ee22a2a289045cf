#include "products/productdlg.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "photos/productdata.h"
#include "products/productslogging.h"

#include "ui_productdlg.h"

#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>

namespace
{

const QColor kRed(255, 0, 0);

QStandardItem *tickCell(bool ticked)
{
    auto *cell = new QStandardItem;
    cell->setTextAlignment(Qt::AlignCenter);
    cell->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    cell->setFlags(cell->flags() & ~Qt::ItemIsUserCheckable);
    return cell;
}

} // namespace

ProductDlg::ProductDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProductDlg)
{
    ui->setupUi(this);

    goodsModel = new QStandardItemModel(this);
    goodsModel->setHorizontalHeaderLabels({ QStringLiteral("编号"), QStringLiteral("名称"),
        QStringLiteral("类别"), QStringLiteral("工厂编号"), QStringLiteral("数量"), QStringLiteral("库存"),
        QStringLiteral("P数"), QStringLiteral("加P数"), QStringLiteral("张数"), QStringLiteral("制作要求"),
        QStringLiteral("加急"), QStringLiteral("打印"), QStringLiteral("缩略图"), QStringLiteral("快递"),
        QStringLiteral("发件"), QStringLiteral("替换备注"), QStringLiteral("授权备注(对外)") });
    ui->tableView->setModel(goodsModel);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[] = { 60, 200, 40, 60, 60, 40, 40, 40, 40, 150, 40, 40, 60, 40, 40, 150, 150 };
    for (int column = 0; column < 17; ++column)
        ui->tableView->setColumnWidth(column, static_cast<int>(widths[column] * Config::scaleDpi));
    // The goods table goes below the label, so the panel reads buttons, label, goods.
    ui->verticalLayout->addWidget(ui->tableView);

    queryProducts();
}

ProductDlg::~ProductDlg()
{
    delete ui;
}

void ProductDlg::queryProducts()
{
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    // Each request has its own manager, so several can be in flight and each reply finds its slot.
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ProductDlg::queryCallBack);
    FormPost::send(manager, Config::url_query_change_product, body, QStringLiteral("ordergoods"));
}

void ProductDlg::queryCallBack(QNetworkReply *reply)
{
    const FormPost::Reply judged
        = FormPost::judge(reply, QStringLiteral("查询产品信息错误："), QStringLiteral("ordergoods"));
    if (!judged.ok())
        return;
    const QJsonObject order = judged.object.value(QStringLiteral("order")).toObject();
    // Sub-items are lines of their own, right after their package line.
    refreshTabel(Product::orderGoodsLines(order.value(QStringLiteral("ordergoods3")).toArray()));
    setLocked();
}

QList<QStandardItem *> ProductDlg::rowOf(const Product &line) const
{
    QString name = line.goodname + QLatin1Char('(') + QString::number(line.picpath.size()) + QLatin1Char(')');
    if (line.isSelectionProduct)
        name.prepend(QStringLiteral("选片产品--"));
    if (line.isChild)
        name.prepend(QStringLiteral("-->"));
    const bool album = line.goodtypeid == QLatin1String("33");
    const bool urgent = line.isurgent != QLatin1String("0");

    QList<QStandardItem *> row;
    for (const QString &text : { line.number, name, line.goodtype, line.factorykeyx, line.goodamount,
             line.stock, album ? line.goodpnumber : QString(), album ? line.p_num : QString(),
             album ? line.goodpagenumber : QString(), line.descr })
        row.append(new QStandardItem(text));
    if (!line.isChild && urgent)
        row.at(9)->setForeground(kRed);
    row.append(
        new QStandardItem(line.isChild ? QString() : (urgent ? QStringLiteral("是") : QStringLiteral("否"))));
    if (line.isChild) {
        row << nullptr << nullptr << nullptr;
    } else {
        row << tickCell(line.isPrint) << tickCell(line.isThumbnail) << tickCell(line.isems);
    }
    auto *sent = new QStandardItem(line.isSent ? QStringLiteral("是") : QStringLiteral("否"));
    if (line.isSent)
        sent->setForeground(kRed);
    row << sent << new QStandardItem(line.source_remarks) << new QStandardItem(line.auth_remark);
    return row;
}

void ProductDlg::refreshTabel(QList<Product> list)
{
    ProductData::m_products = list;
    const QStringList changed = ProductData::takeChangedPhotos();
    if (!changed.isEmpty())
        emit updateImage(changed);
    goodsModel->removeRows(0, goodsModel->rowCount());
    goodsModel->setRowCount(list.size());
    for (int r = 0; r < list.size(); ++r) {
        const QList<QStandardItem *> cells = rowOf(list.at(r));
        for (int column = 0; column < cells.size(); ++column) {
            if (cells.at(column))
                goodsModel->setItem(r, column, cells.at(column));
        }
    }
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void ProductDlg::setLocked()
{
    if (!Config::isLocked)
        return;
    for (QPushButton *button : { ui->pushButton, ui->requireButton, ui->urgentButton, ui->pb_xfsm })
        button->setEnabled(false);
}

void ProductDlg::keyPressEvent(QKeyEvent *event)
{
    // Every key stays here: Escape must not close the embedded panel, Return must press nothing.
    if (Config::matchesShortcut(6, static_cast<int>(event->modifiers()), event->key()))
        emit changeView();
    event->accept();
}

// The photo list of a goods line, the goods line edits and the stock check belong to the panel's
// own steps; until they arrive a line's photos are neither listed nor changed here.
void ProductDlg::refreshList() { }

void ProductDlg::setPicNames(QStringList &names)
{
    picNames = names;
}

void ProductDlg::addToProduct1() { }

void ProductDlg::refreshProduct(int)
{
    queryProducts();
}
