#include "products/productdlg.h"

#include "changes/remarkeditor.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/plaintooltip.h"
#include "core/sizefit.h"
#include "core/slottext.h"
#include "core/tablesetup.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"
#include "products/droplistwidget.h"
#include "products/productslogging.h"

#include "ui_productdlg.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>

namespace
{

const QColor kRed(255, 0, 0);
const QList<int> kGoodsWidths { 60, 200, 40, 60, 60, 40, 40, 40, 40, 150, 40, 40, 60, 40, 40, 150, 150 };
const QList<int> kWholeTableMostWidths { 0, 140, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 100, 100 };
const int kLineIdRole = Qt::UserRole + 1;
// What a goods read or a line's post carries to its reply, on its network manager.
const char kReadIsLookup[] = "readIsLookup";
const char kLineId[] = "lineId";
const char kSentValue[] = "sentValue";
const char kSentBody[] = "sentBody";
const UnconfirmedChanges::Kind kLine = UnconfirmedChanges::Kind::GoodsLine;

// A cell whose text may be cut short in a narrow column: it carries the whole text as its tool tip.
QStandardItem *textCell(const QString &text)
{
    auto *cell = new QStandardItem(text);
    if (!text.isEmpty())
        cell->setToolTip(plainToolTip(text));
    return cell;
}

enum Column {
    NameColumn = 1,
    UrgentColumn = 10,
    PrintColumn = 11,
    ThumbnailColumn = 12,
    ExpressColumn = 13,
};

QString nameText(const Product &line)
{
    QString name = line.goodname + QLatin1Char('(') + QString::number(line.picpath.size()) + QLatin1Char(')');
    if (line.isSelectionProduct)
        name.prepend(QStringLiteral("选片产品--"));
    if (line.isChild)
        name.prepend(QStringLiteral("-->"));
    return name;
}

// The change window asks for a text editor for its added goods' remarks: the requirement window
// in its text-only mode, modal to the whole application while it is open.
QWidget *openRemarkEditor(const QString &text, RemarkEditor::Accepted accepted)
{
    auto *editor = new ProductRequirement(nullptr);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->setData(ProductRequirement::OrderMode, text, QString(), QString(), QString(), QString(),
        QString(), false, false, QString());
    QObject::connect(editor, &ProductRequirement::productReq, editor,
        [accepted](const ProductRequirementResult &result) { accepted(result.requirement); });
    editor->show();
    return editor;
}

} // namespace

ProductDlg::ProductDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProductDlg)
{
    ui->setupUi(this);
    RemarkEditor::setOpener(openRemarkEditor);

    goodsModel = new QStandardItemModel(this);
    goodsModel->setHorizontalHeaderLabels({ QStringLiteral("编号"), QStringLiteral("名称"),
        QStringLiteral("类别"), QStringLiteral("工厂编号"), QStringLiteral("数量"), QStringLiteral("库存"),
        QStringLiteral("P数"), QStringLiteral("加P数"), QStringLiteral("张数"), QStringLiteral("制作要求"),
        QStringLiteral("加急"), QStringLiteral("打印"), QStringLiteral("缩略图"), QStringLiteral("快递"),
        QStringLiteral("发件"), QStringLiteral("替换备注"), QStringLiteral("授权备注(对外)") });
    ui->tableView->setModel(goodsModel);
    setReadOnly(ui->tableView, TableSelection::OneRow);
    fitColumnsToTexts(ui->tableView, scaledPixels(kGoodsWidths));
    // Columns grow to the lines' texts after each goods reply: a table shown whole follows them.
    auto *refit = new QTimer(this);
    refit->setSingleShot(true);
    refit->setInterval(0);
    connect(refit, &QTimer::timeout, this, &ProductDlg::keepTableWhole);
    connect(
        ui->tableView->horizontalHeader(), &QHeaderView::sectionResized, refit, qOverload<>(&QTimer::start));
    connect(
        ui->tableView->verticalScrollBar(), &QScrollBar::rangeChanged, refit, qOverload<>(&QTimer::start));
    ui->tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->tableView, &QAbstractItemView::doubleClicked, this, &ProductDlg::doubleClickTable);
    connect(ui->tableView, &QAbstractItemView::clicked, this, &ProductDlg::selectRowR);
    connect(
        ui->tableView, &QWidget::customContextMenuRequested, this, &ProductDlg::showTableMouseRightButton);

    pasteAction = new QAction(QStringLiteral("粘贴照片"), this);
    connect(pasteAction, &QAction::triggered, this, &ProductDlg::tbCopyAction);
    tableMenu = new QMenu(ui->tableView);
    tableMenu->addAction(pasteAction);

    require_menu = new QMenu;
    productReqAction = require_menu->addAction(QStringLiteral("该产品制作要求"));
    allReqAction = require_menu->addAction(QStringLiteral("总体制作要求"));
    ui->requireButton->setMenu(require_menu);
    connect(require_menu, &QMenu::triggered, this, &ProductDlg::onrequire_menu_Triggered);
    require_menu->setFixedWidth(scaledPixels(160));
    // After the menu is set: the style keeps room for its arrow, though the style sheet hides it.
    letButtonsShrinkToText(this);

    // The goods table goes below the label and the photo list below the table, so the panel
    // reads buttons, label, goods, photos.
    ui->verticalLayout->addWidget(ui->tableView);
    setupPhotoList();

    clickTimer = new QTimer(this);
    clickTimer->setSingleShot(true);
    connect(clickTimer, &QTimer::timeout, this, &ProductDlg::handleSingleClickTable);

    queryProducts();
}

ProductDlg::~ProductDlg()
{
    // The dialogs of this order's lines have no parent; with the order gone they have no line.
    for (const QPointer<QWidget> &editor : qAsConst(openEditors))
        delete editor.data();
    delete require_menu;
    delete ui;
}

void ProductDlg::showWholeTable(bool whole)
{
    if (whole == tableShownWhole)
        return;
    tableShownWhole = whole;
    if (whole) {
        letColumnsGiveWay(ui->tableView);
        // The name and the free texts are cut short (whole in their tool tips) where they are long.
        capColumnWidths(ui->tableView, scaledPixels(kWholeTableMostWidths));
    } else {
        capColumnWidths(ui->tableView, {});
        fitColumnsToTexts(ui->tableView, scaledPixels(kGoodsWidths));
    }
    keepTableWhole();
}

int ProductDlg::goodsColumnsShownIn(int panelWidth) const
{
    const QTableView *table = ui->tableView;
    // Beside the columns: the panel's margins, the table's frame, row numbers and scroll bar.
    int room = panelWidth - (width() - table->width()) - wholeTableWidth(table);
    for (int column = 0; column < goodsModel->columnCount(); ++column)
        room += table->isColumnHidden(column) ? 0 : table->columnWidth(column);
    int shown = 0;
    for (int width : textFitWidths(table, scaledPixels(kGoodsWidths))) {
        room -= width;
        if (room < 0)
            break;
        ++shown;
    }
    return shown;
}

void ProductDlg::keepTableWhole()
{
    QTableView *table = ui->tableView;
    int least = 0;
    if (tableShownWhole) {
        least = wholeTableWidth(table);
        // An order's few lines need no scroll bar: its room goes to the album's photos until they do.
        if (!table->verticalScrollBar()->isVisibleTo(table))
            least -= table->verticalScrollBar()->sizeHint().width();
    }
    table->setMinimumWidth(least);
}

// --- rows and lines ---------------------------------------------------------------------------

int ProductDlg::lineIndexOfRow(int row) const
{
    if (row < 0 || row >= goodsModel->rowCount())
        return -1;
    const QStandardItem *first = goodsModel->item(row, 0);
    const QString id = first ? first->data(kLineIdRole).toString() : QString();
    const QList<Product> &lines = ProductData::m_products;
    if (row < lines.size() && lines.at(row).id == id)
        return row;
    return id.isEmpty() ? -1 : indexOfLine(id);
}

Product *ProductDlg::lineOfRow(int row)
{
    const int index = lineIndexOfRow(row);
    return index < 0 ? nullptr : &ProductData::m_products[index];
}

int ProductDlg::indexOfLine(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    const QList<Product> &lines = ProductData::m_products;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).id == id)
            return i;
    }
    return -1;
}

int ProductDlg::rowOfLine(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    for (int row = 0; row < goodsModel->rowCount(); ++row) {
        const QStandardItem *first = goodsModel->item(row, 0);
        if (first && first->data(kLineIdRole).toString() == id)
            return row;
    }
    return -1;
}

int ProductDlg::currentRow() const
{
    return ui->tableView->currentIndex().row();
}

QStandardItem *ProductDlg::tickCell(bool ticked)
{
    auto *cell = new QStandardItem;
    cell->setTextAlignment(Qt::AlignCenter);
    cell->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // The ticks change only through the panel's click handling.
    cell->setFlags(cell->flags() & ~Qt::ItemIsUserCheckable);
    return cell;
}

// --- goods query and table --------------------------------------------------------------------

void ProductDlg::queryProducts()
{
    QByteArray body = orderFields();
    postDataFunc(body);
}

void ProductDlg::postDataFunc(QByteArray &body)
{
    readGoods(body, false);
}

void ProductDlg::readGoods(const QByteArray &body, bool lookup)
{
    QNetworkAccessManager *reader = postFromWindow(this, Config::url_query_change_product, body,
        QStringLiteral("ordergoods"), &ProductDlg::queryCallBack);
    const quint64 stamp = UnconfirmedChanges::stampLookup(reader);
    latestGoodsRead = stamp;
    goodsReadsOnTheirWay.insert(stamp);
    reader->setProperty(kReadIsLookup, lookup);
}

void ProductDlg::takeGoodsAgain()
{
    readGoods(orderFields(), true);
}

void ProductDlg::queryCallBack(QNetworkReply *reply)
{
    const QNetworkAccessManager *reader = reply->manager();
    const quint64 stamp = UnconfirmedChanges::stampOf(reply);
    const bool lookup = reader->property(kReadIsLookup).toBool();
    goodsReadsOnTheirWay.remove(stamp);
    const FormPost::Reply judged
        = FormPost::judge(reply, QStringLiteral("查询产品信息错误："), QStringLiteral("ordergoods"));
    const std::optional<QJsonArray> lines
        = judged.listAt({ QStringLiteral("order"), QStringLiteral("ordergoods3") });
    const bool unconfirmed = UnconfirmedChanges::isAnyOpen(kLine);
    if (!lines) {
        // A reply without the goods cannot tell what a lost post left: the lines shown stay. A read
        // sent since decides, or the employee does.
        if (judged.ok() && !unconfirmed && !lookup) {
            refreshTabel({});
            setLocked();
        }
        if (unconfirmed && stamp == latestGoodsRead)
            askAboutUnconfirmedLines();
        return;
    }
    const bool dropped = settleLines(stamp);
    // Sub-items are lines of their own, right after their package line.
    QList<Product> fresh = Product::orderGoodsLines(*lines);
    QMap<QString, QStringList> serverPhotos;
    for (Product &line : fresh) {
        // Lost after this read went out: it tells nothing of the line, which stays as the employee
        // left it.
        const int index = UnconfirmedChanges::isOpen(kLine, line.id) ? indexOfLine(line.id) : -1;
        if (index < 0)
            continue;
        serverPhotos.insert(line.id, line.picpath);
        line = ProductData::m_products.at(index);
    }
    refreshTabel(fresh);
    for (auto held = serverPhotos.cbegin(); held != serverPhotos.cend(); ++held)
        heldPhotos.insert(held.key(), held.value());
    setLocked();
    // The photo list shows its line as the server holds it, not as a lost post left it.
    const int row = rowOfLine(listLineId);
    if ((lookup || dropped) && row >= 0)
        refreshList(row);
    if (dropped) {
        MessageBox::information(nullptr, QStringLiteral("提示"),
            QStringLiteral("已从服务器重新读取产品信息，刚才的修改未发送，请核对后重新修改。"));
    }
}

bool ProductDlg::settleLines(quint64 read)
{
    bool dropped = false;
    for (const UnconfirmedChanges::Change &change : UnconfirmedChanges::ofKind(kLine)) {
        if (!UnconfirmedChanges::settle(kLine, read, change.subject))
            continue;
        for (const HeldChange &held : changesToSendAnyway.take(change.subject))
            dropped = dropped || held.pressed;
    }
    // What was held for a line no longer unconfirmed has nothing left to wait for.
    for (const QString &lineId : changesToSendAnyway.keys()) {
        if (!UnconfirmedChanges::isOpen(kLine, lineId))
            changesToSendAnyway.remove(lineId);
    }
    return dropped;
}

void ProductDlg::askCannotTellOnce(bool &asking, const QString &what, const std::function<void()> &lookAgain,
    const std::function<void()> &sendAnyway)
{
    if (asking)
        return;
    asking = true;
    UnconfirmedChanges::askCannotTell(this, what, lookAgain, sendAnyway);
    asking = false;
}

void ProductDlg::askAboutUnconfirmedLines()
{
    // Not now, the lines' next changes read the goods first.
    askCannotTellOnce(
        askingAboutLines, QStringLiteral("产品信息"), [this] { takeGoodsAgain(); },
        [this] {
            // The question ran an event loop: the lines are taken as they are open now. A line with
            // nothing asked of it sends nothing, and stays as unknown as it was.
            for (const UnconfirmedChanges::Change &change : UnconfirmedChanges::ofKind(kLine)) {
                const QMap<QString, HeldChange> held = changesToSendAnyway.take(change.subject);
                lineSentAnyway = change.subject;
                for (const HeldChange &each : held)
                    each.send();
                lineSentAnyway.reset();
            }
        });
}

bool ProductDlg::holdWhileUnconfirmed(
    const QString &lineId, const QString &request, std::function<void()> send)
{
    const std::optional<UnconfirmedChanges::Change> lost = UnconfirmedChanges::find(kLine, lineId);
    if (!lost || lineSentAnyway == lineId)
        return false;
    changesToSendAnyway[lineId].insert(request, { std::move(send), true });
    // One read sent after the loss is enough to tell.
    for (quint64 read : qAsConst(goodsReadsOnTheirWay)) {
        if (read > lost->lostAt)
            return true;
    }
    takeGoodsAgain();
    return true;
}

void ProductDlg::lineAnswerLost(
    const QString &lineId, const QString &request, const QByteArray &sent, std::function<void()> sendAgain)
{
    UnconfirmedChanges::lost(kLine, sent, lineId);
    // A change of the same value asked for since is the newer one.
    QMap<QString, HeldChange> &held = changesToSendAnyway[lineId];
    if (!held.contains(request))
        held.insert(request, { std::move(sendAgain), false });
    takeGoodsAgain();
}

void ProductDlg::keepLinePost(QNetworkAccessManager *poster, const LinePost &post)
{
    UnconfirmedChanges::goingOut(kLine, post.lineId);
    poster->setProperty(kLineId, post.lineId);
    poster->setProperty(kSentValue, post.value);
    poster->setProperty(kSentBody, post.body);
}

ProductDlg::LinePost ProductDlg::linePostOf(QNetworkReply *reply)
{
    const QNetworkAccessManager *poster = reply->manager();
    return { poster->property(kLineId).toString(), poster->property(kSentValue).toString(),
        poster->property(kSentBody).toByteArray() };
}

QList<QStandardItem *> ProductDlg::rowOf(const Product &line) const
{
    const bool album = line.goodtypeid == QLatin1String("33");
    const bool urgent = line.isurgent != QLatin1String("0");

    QList<QStandardItem *> row { new QStandardItem(line.number), textCell(nameText(line)) };
    for (const QString &text :
        { line.goodtype, line.factorykeyx, line.goodamount, line.stock, album ? line.goodpnumber : QString(),
            album ? line.p_num : QString(), album ? line.goodpagenumber : QString() })
        row.append(new QStandardItem(text));
    row.append(textCell(line.descr));
    row.first()->setData(line.id, kLineIdRole);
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
    row << sent << textCell(line.source_remarks) << textCell(line.auth_remark);
    return row;
}

void ProductDlg::setNameCell(int row)
{
    const Product *line = lineOfRow(row);
    if (!line)
        return;
    goodsModel->setItem(row, NameColumn, textCell(nameText(*line)));
}

void ProductDlg::refreshTabel(QList<Product> list)
{
    heldPhotos.clear();
    for (Product &line : list) {
        heldPhotos.insert(line.id, line.picpath);
        // A line whose photo list is on its way keeps that list: it is the server's last word on
        // the line once answered, and its answer says otherwise if not.
        const int index = photoPosts.contains(line.id) ? indexOfLine(line.id) : -1;
        if (index >= 0)
            line.picpath = ProductData::m_products.at(index).picpath;
    }
    ProductData::m_products = list;
    // The album panel refuses to reject a photo by its goods marks: every photo whose marks the
    // new lines change is announced, not only those the change window named.
    QStringList changed = ProductData::takeChangedPhotos();
    for (const QString &name : ProductData::photosWithStaleMarks()) {
        if (!changed.contains(name))
            changed.append(name);
    }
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
    // The photo list stays as it is; its late thumbnails belong to the row its line has now.
    listRow = rowOfLine(listLineId);
}

// --- clicks -----------------------------------------------------------------------------------

void ProductDlg::selectRowR(const QModelIndex &index)
{
    selectRow = index.row();
    selectColumn = index.column();
    clickTimer->start(0);
    selectRow = currentRow() >= 0 ? currentRow() : selectRow;
    // The express flag follows the click itself, not the deferred single-click work.
    if (!Config::isLocked && selectColumn == ExpressColumn)
        toggleExpress(selectRow);
}

void ProductDlg::handleSingleClickTable()
{
    Product *line = lineOfRow(selectRow);
    if (!line)
        return;
    const QString lineId = line->id;
    refreshList(selectRow);
    // Showing the photos announces them, and the album panel may read the goods meanwhile:
    // find the line again.
    line = lineOfRow(selectRow);
    if (!line || line->id != lineId || line->isSent || line->isChild)
        return;
    switch (selectColumn) {
    case PrintColumn:
        line->isPrint = !line->isPrint;
        goodsModel->setItem(selectRow, PrintColumn, tickCell(line->isPrint));
        break;
    case ThumbnailColumn:
        line->isThumbnail = !line->isThumbnail;
        goodsModel->setItem(selectRow, ThumbnailColumn, tickCell(line->isThumbnail));
        break;
    case ExpressColumn:
        goodsModel->setItem(selectRow, ExpressColumn, tickCell(line->isems));
        break;
    default:
        break;
    }
}

void ProductDlg::doubleClickTable(const QModelIndex &index)
{
    clickTimer->stop();
    if (Config::isLocked)
        return;
    const Product *line = lineOfRow(index.row());
    if (!line || line->isSent)
        return;
    selectRow = index.row();
    openLineEditor(selectRow, index.column());
}

void ProductDlg::showTableMouseRightButton(const QPoint &pos)
{
    pasteAction->setEnabled(!copiedPics.isEmpty() && !Config::isLocked);
    // The row under the pointer, not whichever row was current: a right click beside the rows
    // must not act on (or switch the express flag of) another line.
    const QModelIndex index = ui->tableView->indexAt(pos);
    if (index.isValid()) {
        ui->tableView->setCurrentIndex(index);
        selectRowR(index);
    }
    tableMenu->exec(QCursor::pos());
}

void ProductDlg::keyPressEvent(QKeyEvent *event)
{
    // Every key stays here: Escape must not close the embedded panel, Return must press nothing.
    if (Config::matchesShortcut(6, static_cast<int>(event->modifiers()), event->key()))
        emit changeView();
    event->accept();
}

// --- lock and reloads -------------------------------------------------------------------------

void ProductDlg::setLocked()
{
    if (!Config::isLocked)
        return;
    for (QPushButton *button : { ui->pushButton, ui->requireButton, ui->urgentButton, ui->pb_xfsm })
        button->setEnabled(false);
    picList->setContextMenuPolicy(Qt::NoContextMenu);
    picList->setMovement(QListView::Static);
    picList->setDragEnabled(false);
    picList->setAcceptDrops(false);
    picList->viewport()->setAcceptDrops(false);
}

void ProductDlg::onSetLocked()
{
    emit sendSetLocked();
}

void ProductDlg::on_newProducts(QList<Product>)
{
    clearPhotoList();
    queryProducts();
}

void ProductDlg::on_newUrgency()
{
    queryProducts();
}

void ProductDlg::refreshProduct(int type)
{
    clearPhotoList();
    postModifyStock();
    queryProducts();
    if (type == 1)
        queryCheckStock();
}
