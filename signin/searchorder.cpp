/*
 * Runs the order desk dialog. It searches a chosen shop's orders, lists them in a table, toggles
 * an order's lock and hands a double-clicked order to the selection window. A search makes two
 * posts in a row: the shop's per-user settings (queryPersonCallBack), then the order query
 * (queryCallBack). The shop and its settings come into force only in takeOrders. Each post's
 * manager is kept in settingsPost, searchPost or lockPost, and isAwaited drops any answer whose
 * manager is no longer the kept one. searchBusy and lockingOrder allow one search and one lock
 * change at a time, and searchAfterLock orders the search that follows each lock change.
 */
#include "signin/searchorder.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "photos/productdata.h"
#include "signin/n8syncbaseinfodialog.h"
#include "signin/n8thread.h"
#include "signin/orderwindow.h"
#include "signin/personsettings.h"
#include "signin/signinlogging.h"
#include "ui_searchorder.h"

#include <QDate>
#include <QEventLoopLocker>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>
#include <QUrlQuery>

#include <algorithm>

namespace
{
const QString restingSearchText = QStringLiteral("检索");
// req_syncToN8Path compares the button text with this string to tell whether a sync is under way.
// slt_n8stores puts it back when the sync ends.
const QString restingN8Text = QStringLiteral("同步全部员工/产品到N8");
const QString bigPictureShop = QStringLiteral("3169");

// The shop's feature switches of a search reply, each copied as text into its Config member.
struct FeatureSwitch {
    const char *key;
    QString *member;
};
// Each listed key is rewritten from every successful search reply, so these members always reflect
// the latest shop searched.
const FeatureSwitch featureSwitches[] = {
    { "showfurniturebutton", &Config::showfurniturebutton },
    { "showfabricationbutton", &Config::showfabricationbutton },
    { "showreservebutton", &Config::showreservebutton },
    { "showcontrastbutton", &Config::showcontrastbutton },
    { "showkjxway", &Config::showkjxway },
    { "showgoodtype", &Config::showgoodtype },
    { "showiskxg", &Config::showiskxg },
    { "showbuyjx", &Config::showbuyjx },
    { "showbuymd", &Config::showbuymd },
    { "showdbpxz", &Config::showdbpxz },
    { "showdesign", &Config::showdesign },
    { "showgivejx", &Config::showgivejx },
    { "showwzf", &Config::showwzf },
    { "showsupport", &Config::showsupport },
    { "showidphoto", &Config::showidphoto },
};

// The shop a search body was made for.
QString shopOfSearch(const QByteArray &body)
{
    // The form body is parsed as a query string. A body without shopid gives an empty string,
    // which callers treat as no shop.
    return QUrlQuery(QString::fromUtf8(body)).queryItemValue(QStringLiteral("shopid"), QUrl::FullyDecoded);
}

// An answer to a post the desk no longer waits for belongs to what the desk has left behind: dropped.
bool isAwaited(QNetworkReply *reply, const QNetworkAccessManager *post)
{
    // With a null post nothing is awaited, so the reply is dropped and scheduled for deletion.
    if (post && reply->manager() == post)
        return true;
    reply->deleteLater();
    return false;
}
} // namespace

SearchOrder::SearchOrder(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SearchOrder)
{
    ui->setupUi(this);
    setFocus();
    ui->orderNumber->setFocus();
    ui->cancelButton->hide();
    ui->selectPathButton->hide();
    ui->pathLineEdit->hide();

    // Adding this shop once makes Config::show_mode 1 for it when an order opens. The contains
    // check stops a second desk from adding it again.
    if (!Config::bigImgShopIds.contains(bigPictureShop))
        Config::bigImgShopIds.append(bigPictureShop);

    ui->searchButton->setDefault(true);
    ui->orderNumber->setFocus();
    // Index 2 is the selectphotodate search in runOrderSearch, which needs no typed text.
    ui->comboBox->setCurrentIndex(2);
    ui->calendar->setStyleSheet(QStringLiteral("QCalendarWidget {background-color: red;}"));
    connect(ui->calendar, &QCalendarWidget::clicked, this, &SearchOrder::calenderAction);
    setWindowFlags(Qt::WindowFlags());

    model = new QStandardItemModel(this);
    // Both combo columns are shown until the first search reply's iscomboname and iscomboprice
    // flags decide.
    model->setHorizontalHeaderLabels(headers(true, true));
    ui->tableView->setModel(model);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(ui->searchButton, &QPushButton::clicked, this, &SearchOrder::clickSearch);
    connect(ui->cancelButton, &QPushButton::clicked, this, &SearchOrder::clickCancel);
    connect(ui->tableView, &QTableView::clicked, this, &SearchOrder::selectRowR);

    shopNames = Config::names;
    shopIds = Config::ids;
    ui->comboBox_shops->addItems(shopNames);

    // A shop already in Config that the list contains is selected, and the N8 group stays visible
    // only in this case.
    if (!Config::shop_id.isEmpty() && shopIds.contains(Config::shop_id)) {
        ui->comboBox_shops->setCurrentIndex(shopIds.indexOf(Config::shop_id));
        return;
    }
    ui->gb_n8->hide();
    if (shopIds.isEmpty()) {
        // Nothing can be searched without a shop.
        Config::shop_id.clear();
        ui->searchButton->setEnabled(false);
        return;
    }
    // The combo's current index is the first shop after addItems, so this makes the first shop the
    // desk's shop.
    Config::shop_id = shopIds.value(ui->comboBox_shops->currentIndex());
}

SearchOrder::~SearchOrder()
{
    // The reachability check may still run; it must not report to a desk that is gone.
    if (storesWorker) {
        // The thread is stopped and waited for before ui is deleted.
        storesWorker->stopThread();
        storesWorker->wait();
    }
    delete ui;
}

SearchOrder *SearchOrder::openAfterSignIn(const QList<Shops> &shops)
{
    // Names and ids are appended in matching order, so index i of Config::names belongs to index i
    // of Config::ids.
    for (const Shops &shop : shops) {
        Config::names.append(shop.name);
        Config::ids.append(shop.id);
    }
    auto *desk = new SearchOrder(nullptr);
    // The desk deletes itself on close, so the returned pointer is valid only until then.
    desk->setAttribute(Qt::WA_DeleteOnClose);
    desk->showMaximized();
    return desk;
}

// The column order here must match the cell order built in refreshOrderList.
QStringList SearchOrder::headers(bool withComboName, bool withComboPrice)
{
    QStringList labels { QStringLiteral("预约单号"), QStringLiteral("锁定状态"), QStringLiteral("所属门店"),
        QStringLiteral("服务次数"), QStringLiteral("客人姓名"), QStringLiteral("电话") };
    if (withComboName)
        labels << QStringLiteral("套系");
    if (withComboPrice)
        labels << QStringLiteral("套系金额");
    labels << QStringLiteral("选片日期") << QStringLiteral("选片时段") << QStringLiteral("选片完成日期")
           << QStringLiteral("选片师") << QStringLiteral("摄影师") << QStringLiteral("化妆师")
           << QStringLiteral("样前对比片") << QStringLiteral("样后修片") << QStringLiteral("精修")
           << QStringLiteral("设计");
    return labels;
}

void SearchOrder::post(const QString &url, const QByteArray &body, const QString &request,
    void (SearchOrder::*handler)(QNetworkReply *))
{
    // Every post replaces manager. Each caller copies it right afterwards into the member that
    // marks that request as awaited.
    manager = postFromWindow(this, url, body, request, handler);
}

void SearchOrder::setSearching(bool searching)
{
    ui->searchButton->setText(searching ? QStringLiteral("检索中...") : restingSearchText);
    ui->searchButton->setEnabled(!searching);
}

void SearchOrder::clickCancel()
{
    close();
}

void SearchOrder::clickSearch()
{
    startSearch();
}

bool SearchOrder::startSearch()
{
    // Returning false here tells searchAfterLockChange that no search started.
    if (searchBusy)
        return false;
    // The kept search goes out again as it stands, so the settings are asked for its own shop.
    QString shop = repeatLastQuery ? shopOfSearch(lastQueryBody) : QString();
    if (shop.isEmpty()) {
        const int index = ui->comboBox_shops->currentIndex();
        // With no kept shop and no valid combo selection there is nothing to search, so nothing is
        // posted.
        if (index < 0 || index >= shopIds.size())
            return false;
        shop = shopIds.at(index);
    } else if (shopIds.contains(shop)) {
        ui->comboBox_shops->setCurrentIndex(shopIds.indexOf(shop));
    }
    searchBusy = true;
    searchShop = shop;
    // The settings are emptied so that postSearch falls back to Config's ids until this shop's
    // settings arrive.
    searchSettings = QJsonObject();
    setSearching(true);
    const QByteArray body = FormBody::withToken().add("uid", Config::uid).add("shopid", shop);
    post(Config::url_query_person_data, body, QStringLiteral("swith"), &SearchOrder::queryPersonCallBack);
    // This must follow post, which is what sets manager.
    settingsPost = manager;
    return true;
}

void SearchOrder::queryPersonCallBack(QNetworkReply *reply)
{
    if (!isAwaited(reply, settingsPost))
        return;
    // Clearing the mark first means a second answer from the same manager would be dropped.
    settingsPost.clear();
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询订单错误："), QStringLiteral("search orders:"));
    if (!answer.ok()) {
        endSearch();
        return;
    }
    searchSettings = answer.object;
    // false means no query went out (missing text or unknown type), so the search ends here.
    // Otherwise queryCallBack ends it.
    if (!runOrderSearch())
        endSearch();
}

void SearchOrder::endSearch()
{
    searchBusy = false;
    searchShop.clear();
    searchSettings = QJsonObject();
    settingsPost.clear();
    searchPost.clear();
    setSearching(false);
    // Running means this search was started by a lock change, so the lock cell is released now.
    // Due means a lock change finished during this search, and another search starts.
    if (searchAfterLock == SearchAfterLock::Running) {
        searchAfterLock = SearchAfterLock::None;
        endLockChange();
    } else if (searchAfterLock == SearchAfterLock::Due) {
        searchAfterLockChange();
    }
}

bool SearchOrder::runOrderSearch()
{
    // The kept body is posted unchanged, and the repeat flag is consumed after one use.
    if (repeatLastQuery) {
        postDataFunc(lastQueryBody);
        repeatLastQuery = false;
        return true;
    }
    const QString date = ui->calendar->selectedDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString text = ui->orderNumber->text();
    const int type = ui->comboBox->currentIndex();
    // Only the order number (0), name (5) and phone (6) searches need typed text. The date
    // searches use the calendar.
    const char *missingText = type == 0 ? "请输入订单号"
        : type == 5                     ? "请输入姓名"
        : type == 6                     ? "请输入电话"
                                        : nullptr;
    if (missingText && text.isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QString::fromUtf8(missingText));
        return false;
    }
    switch (type) {
    case 0:
        queryOrderByOrderId(text.trimmed());
        break;
    case 1:
        queryOrderByPhotoDate(date);
        break;
    case 2:
        queryOrderBySelectPhotoDate(date);
        break;
    case 3:
        queryOrderByAppointmentDate(date);
        break;
    case 4:
        queryOrderByFetchPhotoDate(date);
        break;
    case 5:
        queryOrderByName(text.trimmed());
        break;
    case 6:
        queryOrderByPhotoNumber(text.trimmed());
        break;
    default:
        return false;
    }
    return true;
}

void SearchOrder::postSearch(const OrderSearchKind &kind, const QString &value)
{
    // Within a search the ids are those of the shop searched for, whose settings are not yet in force.
    const bool forSearch = searchBusy && !searchSettings.isEmpty();
    const QString shop = forSearch ? searchShop : Config::shop_id;
    const QString managerId = forSearch ? PersonSettings::managerId(searchSettings) : Config::manager_id;
    const QString companyId = forSearch ? PersonSettings::companyId(searchSettings) : Config::super_id;
    QByteArray bytes = orderSearch(kind, value, shop, managerId, companyId);
    postDataFunc(bytes);
}

void SearchOrder::queryOrderByOrderId(QString orderNumber)
{
    postSearch(orderSearchByNumber, orderNumber);
}

void SearchOrder::queryOrderByPhotoDate(QString date)
{
    postSearch({ "ustv", "2", "photodate" }, date);
}

void SearchOrder::queryOrderBySelectPhotoDate(QString date)
{
    postSearch({ "stuv", "3", "selectphotodate" }, date);
}

void SearchOrder::queryOrderByAppointmentDate(QString date)
{
    postSearch({ "stvu", "4", "selectphotodate" }, date);
}

void SearchOrder::queryOrderByFetchPhotoDate(QString date)
{
    postSearch({ "stuv", "5", "selectphotodate" }, date);
}

void SearchOrder::queryOrderByName(QString name)
{
    postSearch({ "ustv", "6", "orderpayforkey" }, name);
}

void SearchOrder::queryOrderByPhotoNumber(QString phone)
{
    postSearch({ "ustv", "7", "orderpayforkey" }, phone);
}

void SearchOrder::postDataFunc(QByteArray &body)
{
    // This path is reached from ReloadTableView, which bypasses startSearch and so skips the
    // settings post.
    if (!searchBusy) {
        // A search of its own (the kept one, reloaded): under way until it answers.
        searchBusy = true;
        searchShop = shopOfSearch(body);
        setSearching(true);
    }
    // The body is kept for reloads, for repeat searches and for handing to the selection window.
    lastQueryBody = body;
    post(Config::url_query_order, body, QStringLiteral("searchOrder"), &SearchOrder::queryCallBack);
    searchPost = manager;
}

void SearchOrder::ReloadTableView()
{
    // A reload while a search runs is skipped, because that search's answer will refresh the table
    // anyway.
    if (!searchBusy)
        postDataFunc(lastQueryBody);
}

void SearchOrder::queryCallBack(QNetworkReply *reply)
{
    if (!isAwaited(reply, searchPost))
        return;
    searchPost.clear();
    qCDebug(lcSignin) << "search order 返回数据了";
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询订单错误："), QStringLiteral("search orders:"));
    if (answer.outcome == FormPost::Outcome::TransferError)
        qCDebug(lcSignin) << "search order 返回数据报错了";
    // Both failed and successful answers replace lastReply, so the combo column flags follow the
    // server's latest answer. A transfer error keeps the previous reply.
    if (answer.outcome == FormPost::Outcome::Failed || answer.ok())
        lastReply = answer.object;
    if (answer.ok())
        takeOrders(answer.object);
    endSearch();
}

void SearchOrder::takeOrders(const QJsonObject &reply)
{
    // The shop searched for comes into force with its orders, its settings with it.
    if (!searchShop.isEmpty())
        Config::shop_id = searchShop;
    if (!searchSettings.isEmpty())
        PersonSettings::apply(searchSettings);
    for (const FeatureSwitch &feature : featureSwitches)
        *feature.member = FormPost::text(reply, QLatin1String(feature.key));
    // Only "0" gives order mode 0; any other value, empty included, gives 2.
    Config::orderMode = FormPost::text(reply, QStringLiteral("photo_sort")) == QLatin1String("0") ? 0 : 2;

    orderList.clear();
    const QJsonArray rows = reply.value(QStringLiteral("order")).toArray();
    for (const QJsonValue &row : rows) {
        // Anything else in the array is no order: a row of it would lock or open nothing.
        if (row.isObject())
            orderList.append(order::fromReplyRow(row.toObject()));
    }
    if (orderList.isEmpty())
        MessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("没有查询到任何订单"));
    refreshOrderList();
}

void SearchOrder::refreshOrderList()
{
    const bool withComboName = FormPost::text(lastReply, QStringLiteral("iscomboname")) == QLatin1String("1");
    const bool withComboPrice
        = FormPost::text(lastReply, QStringLiteral("iscomboprice")) == QLatin1String("1");
    // The whole model is replaced rather than cleared, because the header set may change between
    // searches.
    QStandardItemModel *previous = model;
    QItemSelectionModel *previousSelection = ui->tableView->selectionModel();
    model = new QStandardItemModel(this);
    model->setHorizontalHeaderLabels(headers(withComboName, withComboPrice));
    ui->tableView->setModel(model);
    // The view makes a selection model per model and leaves the old ones to their owner.
    delete previousSelection;
    // deleteLater lets anything still using the old model during the current event finish first.
    if (previous)
        previous->deleteLater();

    for (const order &row : qAsConst(orderList)) {
        QStringList cells { row.orderpayforkey, lockCellText(row), row.storesname, row.servicetimes, row.name,
            row.phone };
        if (withComboName)
            cells << row.comboid;
        if (withComboPrice)
            cells << row.order_price;
        cells << row.sampledate << row.sampletime << row.role12finish << row.role12 << row.role1 << row.role2
              << row.role7 << row.role8 << row.role9 << row.role10;
        QList<QStandardItem *> items;
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QStandardItem(cells.at(column));
            // Column 1 is the lock cell, the only column selectRowR reacts to.
            if (column == 1)
                item->setForeground(QColor(30, 144, 255));
            // The last column keeps the default alignment.
            if (column != cells.size() - 1)
                item->setTextAlignment(Qt::AlignCenter);
            items.append(item);
        }
        model->appendRow(items);
    }
}

// Example: for a width of 1200, 0.12·1200 = 144 ≥ 130, so column 0 gets 144, column 1 gets 60, and
// columns 7–14 get 90 each. For 1000, column 0 is fixed at 130, the remaining 870 gives column 1 a
// width of 43, and columns 7–15 get 73. Columns the table lacks are ignored, and any column not
// set stays −1.
QVector<int> SearchOrder::columnWidths(int tableWidth, int columnCount)
{
    QVector<int> widths(columnCount, -1);
    const double w = tableWidth;
    const auto set = [&widths](int column, double width) {
        if (column < widths.size())
            widths[column] = int(width);
    };
    if (0.12 * w >= 130) {
        const double fractions[] = { 0.12, 0.05, 0.08, 0.05, 0.05, 0.12, 0.08 };
        for (int column = 0; column < 7; ++column)
            set(column, fractions[column] * w);
        for (int column = 7; column <= 14; ++column)
            set(column, 0.075 * w);
    } else {
        const double rest = w - 130;
        const double fractions[] = { 0.05, 0.08, 0.05, 0.12, 0.09, 0.08 };
        set(0, 130);
        for (int column = 1; column < 7; ++column)
            set(column, fractions[column - 1] * rest);
        for (int column = 7; column <= 15; ++column)
            set(column, 0.084 * rest);
    }
    return widths;
}

void SearchOrder::paintEvent(QPaintEvent *event)
{
    // This is recomputed on every repaint. A width is only set when it differs, which avoids
    // resizing on each paint.
    const QVector<int> widths = columnWidths(ui->tableView->width(), model->columnCount());
    for (int column = 0; column < widths.size(); ++column) {
        if (widths.at(column) < 0)
            continue;
        // The shares are least widths: on a small screen a column keeps its heading and its cells
        // whole, and the table scrolls sideways instead.
        const QAbstractItemView *view = ui->tableView;
        const int width = std::max({ widths.at(column), view->sizeHintForColumn(column),
            ui->tableView->horizontalHeader()->sectionSizeHint(column) });
        if (ui->tableView->columnWidth(column) != width)
            ui->tableView->setColumnWidth(column, width);
    }
    QDialog::paintEvent(event);
}

void SearchOrder::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

QString SearchOrder::lockCellText(const order &row) const
{
    // While a change is under way, its row shows the target state in progress rather than the
    // stored flag.
    if (!lockingOrder.isEmpty() && row.order_photo_id == lockingOrder)
        return lockingTo ? QStringLiteral("锁定中...") : QStringLiteral("解锁中...");
    return row.islock ? QStringLiteral("已锁定") : QStringLiteral("去锁定");
}

void SearchOrder::showLockCell(const QString &orderPhotoId)
{
    // Both bounds are checked, since the model and orderList can briefly differ in length.
    for (int row = 0; row < orderList.size() && row < model->rowCount(); ++row) {
        if (orderList.at(row).order_photo_id == orderPhotoId)
            model->item(row, 1)->setText(lockCellText(orderList.at(row)));
    }
}

void SearchOrder::selectRowR(const QModelIndex &index)
{
    // Only the lock column of a listed row starts a lock change.
    if (index.row() < 0 || index.row() >= orderList.size() || index.column() != 1)
        return;
    // The cell of the change under way says so; the list is not what the server holds until then.
    if (!lockingOrder.isEmpty())
        return;
    // Copies: a search reply arriving while the question below waits rebuilds orderList, and may
    // bring another shop's.
    const order row = orderList.at(index.row());
    const QString shop = Config::shop_id;
    // A locked_status of "0" denies any lock change.
    if (Config::locked_status == QLatin1String("0")) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("暂无操作权限"));
        return;
    }
    const QString question = row.islock ? QStringLiteral("当前订单已锁定，去解锁！")
                                        : QStringLiteral("当前订单未锁定，去锁定！");
    if (MessageBox::question(nullptr, QStringLiteral("修改锁定状态"), question) == QMessageBox::Yes)
        postLock(row.islock, row.order_photo_id, shop);
}

void SearchOrder::postQueryOrderDoLock(bool locked, QString orderPhotoId)
{
    postLock(locked, orderPhotoId, Config::shop_id);
}

void SearchOrder::postLock(bool locked, const QString &orderPhotoId, const QString &shopId)
{
    // Only one lock change runs at a time; a second request is silently ignored.
    if (!lockingOrder.isEmpty())
        return;
    lockingOrder = orderPhotoId;
    // lockingTo holds the target state. The posted islock is the inverse of the current one: a
    // locked order sends "0".
    lockingTo = !locked;
    showLockCell(orderPhotoId);
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", orderPhotoId)
                                .add("shopid", shopId)
                                .add("superid", Config::super_id)
                                .add("uid", Config::manager_id)
                                .add("islock", locked ? QStringLiteral("0") : QStringLiteral("1"));
    post(Config::url_update_orderstorck, body, QStringLiteral("order lock"),
        &SearchOrder::queryLockedInfoCallBack);
    // As with the search posts, the manager must be captured right after post.
    lockPost = manager;
}

void SearchOrder::queryLockedInfoCallBack(QNetworkReply *reply)
{
    if (!isAwaited(reply, lockPost))
        return;
    lockPost.clear();
    if (reply->error() != QNetworkReply::NoError)
        qCDebug(lcSignin) << "error" << reply->error();
    const FormPost::Reply answer = FormPost::judge(reply, QString(), QStringLiteral("print reqOrder Json:"));
    // A lost answer may have been stored all the same: the list is taken again either way, so the
    // cell shows what the server holds.
    if (!answer.ok() && !answer.answerLost) {
        endLockChange();
        return;
    }
    searchAfterLockChange();
}

void SearchOrder::searchAfterLockChange()
{
    // A search already on its way may have been answered before the change was stored: one more
    // follows it.
    if (searchBusy) {
        // The search already running calls searchAfterLockChange again from endSearch, and that
        // second search releases the cell.
        searchAfterLock = SearchAfterLock::Due;
        return;
    }
    searchAfterLock = SearchAfterLock::Running;
    // If no search can start (busy or no shop), the cell is released at once so the desk does not
    // stay locked.
    if (!startSearch()) {
        searchAfterLock = SearchAfterLock::None;
        endLockChange();
    }
}

void SearchOrder::endLockChange()
{
    // The id is copied before clearing, so lockCellText shows the stored state for that row again.
    const QString orderPhotoId = lockingOrder;
    lockingOrder.clear();
    showLockCell(orderPhotoId);
}

void SearchOrder::on_tableView_doubleClicked(const QModelIndex &index)
{
    if (index.row() < 0 || index.row() >= orderList.size())
        return;
    const order row = orderList.at(index.row());
    // An order that still awaits its quality check is refused before anything is handed over.
    if (row.awaitsQualityCheck()) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("未经品管，请联系数码部！"));
        return;
    }
    // The desk is gone before the selection window shows; the program must not end in between,
    // and what the window takes over must not live in the desk, which may be deleted meanwhile.
    QEventLoopLocker keepRunning;
    const QList<order> handedOver = orderList;
    const QByteArray handedOverQuery = lastQueryBody;
    // Config is filled after accept, from the local copy, while the locker keeps the event loop
    // alive.
    accept();

    row.becomeOpenedOrder();
    ProductData::localOrderPath = localPath;
    // Shops listed in bigImgShopIds, including the one added in the constructor, open in mode 1;
    // any other shop opens in mode 4.
    Config::show_mode = Config::bigImgShopIds.contains(Config::shop_id) ? 1 : 4;
    Config::chengpin_idx = 0;

    // If no opener is registered, the desk is already closed and the order stays unopened.
    OrderWindow::open(handedOver, handedOverQuery);
}

void SearchOrder::on_selectPathButton_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("选择本地订单路径"), QString(), QFileDialog::ShowDirsOnly);
    // A cancelled dialog must not turn the order folder into the root folder.
    if (folder.isEmpty())
        return;
    // The path always ends in '/', so file names can be appended directly.
    localPath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    ui->pathLineEdit->setText(localPath);
}

void SearchOrder::calenderAction()
{
    ui->searchButton->setFocus();
}

void SearchOrder::on_comboBox_shops_currentIndexChanged(int) { }

void SearchOrder::on_comboBox_currentIndexChanged(int)
{
    qCDebug(lcSignin) << "on_comboBox_currentIndexChanged";
}

void SearchOrder::on_comboBox_activated(int)
{
    hide();
    show();
    qCDebug(lcSignin) << "on_comboBox_activated";
}

void SearchOrder::on_comboBox_editTextChanged(const QString &)
{
    qCDebug(lcSignin) << "on_comboBox_editTextChanged";
}

void SearchOrder::on_comboBox_highlighted(int)
{
    qCDebug(lcSignin) << "on_comboBox_highlighted";
}

void SearchOrder::on_comboBox_shops_activated(int)
{
    hide();
    show();
}

void SearchOrder::on_pb_n8sync_clicked()
{
    req_syncToN8Path();
}

void SearchOrder::req_syncToN8Path()
{
    // The button shows restingN8Text only between syncs, and n8Busy covers the wait for the stores
    // answer.
    if (ui->pb_n8sync->text() != restingN8Text || n8Busy)
        return;
    n8Busy = true;
    const QByteArray body = FormBody::withToken().add("shopid", Config::shop_id).add("uid", Config::uid);
    post(Config::url_storesn8path, body, QStringLiteral("N8 stores"), &SearchOrder::query_storesn8paths);
}

void SearchOrder::query_storesn8paths(QNetworkReply *reply)
{
    // Any answer, failed or not, allows a new sync request.
    n8Busy = false;
    const FormPost::Reply answer = FormPost::judge(reply, QString(), QStringLiteral("query order Json:"));
    if (!answer.ok())
        return;
    qCDebug(lcSignin).noquote() << "n8的各个分店的数据===" << FormPost::masked(answer.object);
    ui->pb_n8sync->setText(QStringLiteral("同步全部员工/产品到N8,解析数据中,请稍后..."));
    // The worker deletes itself when finished. storesWorker lets the destructor stop it if the
    // desk closes first.
    auto *worker = new N8thread(this, this);
    worker->stores = answer.object.value(QStringLiteral("stores")).toArray();
    worker->mode = QStringLiteral("stores");
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    storesWorker = worker;
    worker->start();
}

void SearchOrder::slt_n8stores(QJsonArray storeables, QString msg)
{
    // The button text is restored first, so a new sync can be requested whatever the outcome
    // below.
    ui->pb_n8sync->setText(restingN8Text);
    if (storeables.isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("温馨提示"),
            QStringLiteral("没有门店的N8服务路径在和本机在同一局域网中,不能同步到N8！"));
        return;
    }
    // A non-empty msg lists stores outside the local network. The user may still sync the
    // reachable ones.
    if (!msg.isEmpty()
        && MessageBox::choice(nullptr, QStringLiteral("温馨提示"),
               msg + QStringLiteral(" 的N8路径和本机不在同一局域网不能同步到N8"), QStringLiteral("确定同步"),
               QStringLiteral("取消"))
            != QMessageBox::Yes)
        return;
    // The dialog has no parent and deletes itself on close, so it may outlive the desk.
    auto *dialog = new N8SyncBaseInfoDialog(nullptr);
    dialog->stores = storeables;
    dialog->shopId = Config::shop_id;
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
