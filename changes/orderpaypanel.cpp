// The order information and payment panel on the left of the change window.

#include "changes/changeproducts.h"
#include "changes/tablecells.h"
#include "core/config.h"
#include "core/fen.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/sizefit.h"
#include "core/tablesetup.h"
#include "ui_changeproducts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// One captioned value of the information grid. A value without a reply key is computed.
struct InfoCell {
    // The caption in UTF-8, turned into a QString when its label is made.
    const char *caption;
    // The key read from the reply's order object. It is nullptr for the three values that
    // replyOrderPay computes itself.
    const char *key;
    // The object name given to the value label.
    const char *name;
    // The grid row and the caption's column; the value goes one column to the right of its
    // caption.
    int row;
    int column;
};

// In the order of the value labels: the caption order of the panel, not the grid order.
const InfoCell infoCells[] = {
    { "订单号：", "orderpayforkey", "orderpayforkey", 0, 0 },
    { "拍照类型：", "ordertype", "ordertype", 0, 2 },
    { "服务次数：", "servicetimes", "servicetimes", 0, 4 },
    { "宝宝姓名：", "bname", "bname", 1, 4 },
    { "女士：", "wname", "wname", 1, 0 },
    { "男士：", "mname", "mname", 1, 2 },
    { "套系名：", "s2_name", "s2_name", 2, 0 },
    { "预约门店：", "shopname", "shopname", 2, 2 },
    { "成交日期：", "booktime", "booktime", 2, 4 },
    { "摄影师：", "role1", "role1", 3, 0 },
    { "化妆师：", "role2", "role2", 3, 2 },
    { "引逗师：", "role5", "role5", 3, 4 },
    { "选片日期：", "selectphotodate", "selectphotodate", 4, 0 },
    { "选片时间段：", nullptr, "sampleTime", 4, 2 },
    { "选片师：", "role12", "role12", 4, 4 },
    { "样后修片师：", "role8", "role8", 5, 0 },
    { "精修师：", "role9", "role9", 5, 2 },
    { "设计师：", "role10", "role10", 5, 4 },
    { "订单现售价：", "order_price", "order_price", 6, 0 },
    { "订单应收价：", "orderdisprice", "orderdisprice", 6, 2 },
    { "订单欠款：", nullptr, "orderArrears", 6, 4 },
    { "二销价格：", "twosales", "twosales", 7, 0 },
    { "二销欠款：", nullptr, "twosalesArrears", 7, 2 },
    { "拍摄张数：", "photonumber", "photonumber", 8, 0 },
    { "精修张数：", "vipphotonumber", "vipphotonumber", 8, 2 },
    { "入册张数：", "enternum", "enternum", 8, 4 },
};
// These are positions in infoCells and orderInfoValues for the values handled by index, and each
// must match its entry's place in the table: SampleTime = 13 is 选片时间段.
enum InfoValue {
    BabyName = 3,
    SampleTime = 13,
    DuePrice = 19,
    OrderArrears = 20,
    TwoSales = 21,
    TwoSalesArrears = 22
};

QLabel *sectionTitle(const QString &text)
{
    auto *title = new QLabel(text);
    // This property is matched by the QLabel[secTitle="true"] rule of the left frame's style
    // sheet, which gives titles 20px.
    title->setProperty("secTitle", true);
    return title;
}

// Owed = due minus paid, in whole fen.
QString arrears(const QString &due, const QJsonObject &order, const char *paidKey)
{
    const qint64 paid = Fen::fromText(FormPost::text(order, QLatin1String(paidKey)));
    return Fen::toText(Fen::fromText(due) - paid);
}
} // namespace

// Builds the left pane: the information grid and the payment table, stacked in one panel that
// scrolls inside the form's leftFrame.
void ChangeProducts::initLeftFrame()
{
    orderInfoTitle = sectionTitle(QStringLiteral("订单信息："));
    orderInfoFrame = new QFrame;
    // This runs after orderInfoFrame exists, because the value labels are parented to it and the
    // grid becomes its layout.
    initOrderInfo();
    payRecordTitle = sectionTitle(QStringLiteral("付款记录："));
    auto *separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    payTable = new QTableWidget;
    payTable->setObjectName(QStringLiteral("payTable"));
    payTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    payTable->setColumnCount(6);
    // The table holds five empty rows until refreshPayTable sets the count from the records.
    payTable->setRowCount(5);
    payTable->setHorizontalHeaderLabels(
        { QStringLiteral("付款类型"), QStringLiteral("付款类别"), QStringLiteral("金额"),
            QStringLiteral("收款方式"), QStringLiteral("时间"), QStringLiteral("服务次数") });
    // Six widths, one for each column in heading order.
    fitColumnsToTexts(payTable, scaledPixels({ 150, 100, 150, 100, 200, 60 }));
    payTable->setSelectionMode(QAbstractItemView::NoSelection);

    leftFrameLayout = new QVBoxLayout;
    leftFrameLayout->addWidget(orderInfoTitle);
    leftFrameLayout->addWidget(orderInfoFrame);
    leftFrameLayout->addWidget(separator);
    leftFrameLayout->addSpacing(10);
    leftFrameLayout->addWidget(payRecordTitle);
    leftFrameLayout->addSpacing(5);
    leftFrameLayout->addWidget(payTable);
    // On a small screen the frame gets less than the panel needs (the goods tables come first): the
    // panel then scrolls inside the frame rather than cutting its captions.
    auto *panel = new QWidget;
    panel->setLayout(leftFrameLayout);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("leftScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The panel follows the viewport's size but not below its least size, so it scrolls only where
    // the frame is smaller than that.
    scroll->setWidgetResizable(true);
    scroll->setWidget(panel);
    auto *frameLayout = new QVBoxLayout(ui->leftFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(scroll);
    // Captions (titleS) are bold 14px, values 13px and section titles 20px; the selectors match
    // the properties set on those labels.
    ui->leftFrame->setStyleSheet(QStringLiteral("QLabel[titleS=\"true\"]{font-size:14px;font-weight:bold;}"
                                                "QLabel{font-size:13px;}"
                                                "QLabel[secTitle=\"true\"]{font-size:20px;}"));
}

void ChangeProducts::initOrderInfo()
{
    orderInfoGrid = new QGridLayout;
    // The baby name is shown only for user type "3".
    const bool showsChild = Config::user_type == QLatin1String("3");
    orderInfoValues.clear();
    for (const InfoCell &cell : infoCells) {
        auto *value = new QLabel(orderInfoFrame);
        value->setObjectName(QLatin1String(cell.name));
        orderInfoValues.append(value);
        // The label is appended before the skip, so a hidden baby name still leaves 26 entries and
        // the InfoValue positions stay right.
        if (orderInfoValues.size() - 1 == BabyName && !showsChild) {
            value->hide();
            continue;
        }
        auto *caption = new QLabel(QString::fromUtf8(cell.caption));
        caption->setProperty("titleS", true);
        // Captions sit right-aligned in the even columns, with their values in the odd column next
        // to them.
        orderInfoGrid->addWidget(caption, cell.row, cell.column, Qt::AlignRight);
        orderInfoGrid->addWidget(value, cell.row, cell.column + 1);
    }
    orderInfoFrame->setLayout(orderInfoGrid);
}

void ChangeProducts::httpOrderPayInfo()
{
    // The address already carries the token, so the body has none.
    const QByteArray body = orderFields(FormBody());
    FormPost::logRequest(QStringLiteral("url_get_orderPayInfo"), Config::url_get_orderPayInfo, body);
    // Only netSuccessInfo is connected, so replyOrderPay runs on a successful answer.
    connect(HttpRequest::startNetRequest(Config::url_get_orderPayInfo, body, true, this),
        &HttpRequest::netSuccessInfo, this, &ChangeProducts::replyOrderPay);
}

void ChangeProducts::replyOrderPay(QJsonObject jsonInfo)
{
    // A reply without an "order" object gives an empty object; each keyed value is still set from
    // it.
    const QJsonObject order = jsonInfo.value(QStringLiteral("order")).toObject();
    for (int i = 0; i < orderInfoValues.size(); ++i) {
        // Values without a key are computed below.
        if (infoCells[i].key)
            orderInfoValues.at(i)->setText(FormPost::text(order, QLatin1String(infoCells[i].key)));
    }
    // The time is built from two fields: "14" and "30" give "14:30".
    orderInfoValues.at(SampleTime)
        ->setText(FormPost::text(order, QStringLiteral("samplestarttime")) + QLatin1Char(':')
            + FormPost::text(order, QStringLiteral("samplestartmin")));
    // The due amount is read back from the label the loop above just set, so this step must follow
    // the loop: a due 订单应收价 of 1000 with order_total 600 shows 400 owed.
    orderInfoValues.at(OrderArrears)
        ->setText(arrears(orderInfoValues.at(DuePrice)->text(), order, "order_total"));
    // The same for the second sale: 二销价格 minus order_photo_total.
    orderInfoValues.at(TwoSalesArrears)
        ->setText(arrears(orderInfoValues.at(TwoSales)->text(), order, "order_photo_total"));

    // Each record of the "payfor" array becomes one PayInfoModelStu, and refreshPayTable then
    // shows payInfoList row by row.
    const QJsonArray records = jsonInfo.value(QStringLiteral("payfor")).toArray();
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        PayInfoModelStu payment;
        payment.type = FormPost::text(record, QStringLiteral("type"));
        payment.paymentname = FormPost::text(record, QStringLiteral("paymentname"));
        payment.paytype = FormPost::text(record, QStringLiteral("paytype"));
        payment.payfor = FormPost::text(record, QStringLiteral("payfor"));
        payment.createtime = FormPost::text(record, QStringLiteral("createtime"));
        payment.servicetimes = FormPost::text(record, QStringLiteral("servicetimes"));
        payInfoList.append(payment);
    }
    refreshPayTable();
}

void ChangeProducts::refreshPayTable()
{
    // The row count follows the list and replaces the five placeholder rows.
    payTable->setRowCount(payInfoList.size());
    for (int row = 0; row < payInfoList.size(); ++row) {
        const PayInfoModelStu &payment = payInfoList.at(row);
        // The columns follow the headings, not the struct: paytype goes second under 付款类别, and
        // paymentname goes fourth under 收款方式.
        fillRow(payTable, row, 0,
            { payment.type, payment.paytype, payment.payfor, payment.paymentname, payment.createtime,
                payment.servicetimes });
    }
}
