/*
 * Runs the order's submit-and-print window: it asks for the order detail when built, fills the
 * form from it, and only then turns on the three submit buttons. Each button (result, 快递单,
 * thumbnails) sets the path, runs the shared checks, posts one selection result and, once it is
 * accepted, locks the order, follows up with the order detail or the express data, opens the
 * matching sheet and closes. The fields submitting, formFilled, submitted and path carry a press
 * across its asynchronous answers. sentResult, sentSeen and storedLookup let a result whose answer
 * was lost be looked up on the server rather than sent twice.
 */
#include "submit/submitandprint.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/sizefit.h"
#include "core/slottext.h"
#include "core/unconfirmedchanges.h"
#include "delivery/setproexpress.h"
#include "delivery/settingemsdialog.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "submit/deletionrecord.h"
#include "submit/printemsinfo.h"
#include "submit/rejectedphotos.h"
#include "submit/resultbody.h"
#include "submit/storedresult.h"
#include "submit/submissionchecks.h"
#include "submit/submitdates.h"
#include "submit/submitlogging.h"
#include "submit/thumbnailviewwindow.h"
#include "submit/webviewwindow.h"

#include "ui_submitandprint.h"

#include <QDir>
#include <QDoubleValidator>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace
{
// The title comes back after each answer; while a post is out it reads "正在提交...".
const QString submitTitle = QStringLiteral("提交打印");

// Wraps FormPost::text so that keys can be passed as plain string literals.
QString text(const QJsonObject &object, const char *key)
{
    return FormPost::text(object, QLatin1String(key));
}

// A number the server sends as a JSON number; anything else, a quoted number included, is 0.
qint64 number(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // The cast truncates toward zero: 2.7 gives 2 and -1.5 gives -1.
    return value.isDouble() ? qint64(value.toDouble()) : 0;
}

// Returns the place of the first checked button in the list. For { wd, zxk, ddk } with zxk checked
// it returns 1; with none checked it returns NoChoice (-1).
int checkedIndex(std::initializer_list<const QAbstractButton *> group)
{
    int index = 0;
    for (const QAbstractButton *button : group) {
        if (button->isChecked())
            return index;
        ++index;
    }
    return SubmissionForm::NoChoice;
}

// Ticks the radio of a choice code "3", "1" or "2"; any other code leaves the group as it is.
void checkByCode(const QString &code, QAbstractButton *three, QAbstractButton *one, QAbstractButton *two)
{
    // fillChoices passes each group in the order formValues reads it, so code "3" ticks the button
    // read back as FirstChoice, "1" as SecondChoice and "2" as ThirdChoice.
    if (code == QLatin1String("3"))
        three->setChecked(true);
    else if (code == QLatin1String("1"))
        one->setChecked(true);
    else if (code == QLatin1String("2"))
        two->setChecked(true);
}
} // namespace

SubmitandPrint::SubmitandPrint(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SubmitandPrint)
{
    ui->setupUi(this);
    // Sizes are set before any row is hidden, so hidden widgets keep their least sizes if they are
    // shown again.
    scaleUi();
    ui->radioButton_isPartEMS->hide();
    // One validator serves all three amount fields; its parent is the dialog, so it lives as long
    // as they do.
    auto *amount = new QDoubleValidator(this);
    ui->bcxppirce_lineEdit->setValidator(amount);
    ui->le_dxppirce->setValidator(amount);
    ui->le_fgpirce->setValidator(amount);
    ui->pushButton_thumbnail->hide();
    ui->groupBox->hide();
    setWindowTitle(submitTitle);
    hideRowsBySwitch();
    // The urgent date only shows the text the detail brings; it cannot be picked here.
    ui->pushButton_urgentDate->setEnabled(false);
    ui->radioButton_all->setChecked(true);
    // This is the user setting; fillForm overwrites it with the shop's choice once the detail
    // arrives.
    ui->isdeletetpbtn->setChecked(Config::isPrintDelWarn);
    // 0 means no line is urgent, so the urgent row goes. 1 means every line is urgent, so the
    // fetch row goes. 2 keeps both rows.
    switch (urgencyState()) {
    case 0:
        ui->pushButton_urgentDate->hide();
        ui->label_urgency->hide();
        break;
    case 1:
        ui->pushButton_fetchDate->hide();
        ui->label_fetchgoods->hide();
        break;
    default:
        break;
    }
    // Nothing may be submitted before the order detail has filled the form.
    setSubmitButtonsEnabled(false);

    // The joined names go into the result body; the count is added into otherImageNum below.
    const RejectedPhotos::Names rejected = RejectedPhotos::photoNames(RejectedPhotos::folder());
    deletePicPaths = rejected.joined;
    QStringList finalNames;
    // The names of the finished photos, joined by commas, become finalPicPaths for the result
    // body.
    const QList<Image> finished = ImageData::getInstance()->GetSeletedImages();
    for (const Image &photo : finished)
        finalNames.append(photo.GetImageName());
    finalPicPaths = finalNames.join(QLatin1Char(','));

    // Every photo count takes digits only, so no sign, point or space can be typed.
    for (QLineEdit *count :
        { ui->buyBoardLineEdit, ui->originPhotoNum, ui->yangQianLineEd, ui->giveBoardLineEdit,
            ui->blessLineEdit, ui->cardLineEdit, ui->tradeLineEdit, ui->designnumLineEdit })
        count->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), count));

    const ImageData *library = ImageData::getInstance();
    rawImageNum = library->getRawImageNum();
    finalImageNum = library->getFinalImageNum();
    deletedImageNum = library->getDeletedImageNum();
    // For example, 30 finished and 12 rejected photos give 42.
    otherImageNum = finalImageNum + rejected.count;
    // Only the post goes out here; its answer fills the form later and turns the submit buttons
    // on.
    postQueryOrderInfo();
    // The fine photos are counted only when a rejected-photo folder is known; only .jpg files in
    // the fine folder count.
    if (!RejectedPhotos::folder().isEmpty()) {
        fineFileNum
            = QDir(DirServer::getFineImagePath()).entryList({ QStringLiteral("*.jpg") }, QDir::Files).size();
    }
}

SubmitandPrint::~SubmitandPrint()
{
    delete ui;
}

// Every size in the table is scaled by Config::scaleDpi and truncated. At a scale of 1.5, 140 by
// 25 becomes 210 by 37.
void SubmitandPrint::scaleUi()
{
    const struct {
        std::initializer_list<QWidget *> widgets;
        int width;
        int height;
    } minimums[] = {
        { { ui->pushButton_fetchDate, ui->pushButton_urgentDate, ui->pushButton_checkBoardDate,
              ui->pushButton_preciseRepairDate, ui->pb_wyxdate },
            140, 25 },
        { { ui->label_fetchgoods, ui->label_urgency, ui->label_2 }, 50, 25 },
        { { ui->label_preciseRepair, ui->lab_wyx }, 60, 25 },
        { { ui->gb_kjxway, ui->kxggroupbox, ui->gb_cplx, ui->groupBox_2, ui->groupBox }, 150, 50 },
        { { ui->lb_giveBoardLineEdit, ui->lb_buyBoardLineEdit }, 80, 23 },
        { { ui->lb_originPhotoNum, ui->lb_cardLineEdit, ui->lb_tradeLineEdit, ui->lb_yangQianLineEd,
              ui->lb_designnumLineEdit, ui->lb_blessLineEdit },
            90, 23 },
        { { ui->giveBoardLineEdit, ui->buyBoardLineEdit, ui->originPhotoNum, ui->cardLineEdit,
              ui->tradeLineEdit, ui->yangQianLineEd, ui->designnumLineEdit, ui->blessLineEdit },
            60, 23 },
    };
    // The five columns share a fixed width. A least size set here or by the form would let the layout
    // squeeze a label below its text or a choice group below its buttons: none is less than what the
    // widget needs to show its texts whole.
    for (const auto &row : minimums) {
        for (QWidget *widget : row.widgets)
            widget->setMinimumSize(int(row.width * Config::scaleDpi), int(row.height * Config::scaleDpi));
    }
    // A pass over every label and group box: a label is raised to its sizeHint width, a group box
    // to its minimumSizeHint width. qMax means no width set above is ever lowered.
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QGroupBox *>(widget)) {
            const int needed = qobject_cast<QLabel *>(widget) ? widget->sizeHint().width()
                                                              : widget->minimumSizeHint().width();
            widget->setMinimumWidth(qMax(widget->minimumWidth(), needed));
        }
    }
    // Runs last, so the label widths it compares already include the table and the pass above.
    alignDateRows();
}

void SubmitandPrint::alignDateRows()
{
    // The five date rows line up: one label width (the widest label, text to the right) and one
    // button width, at least the scaled 140 pixels and enough for a whole date and period.
    const QList<QLabel *> labels { ui->label_fetchgoods, ui->label_urgency, ui->label_2,
        ui->label_preciseRepair, ui->lab_wyx };
    const QList<QPushButton *> buttons { ui->pushButton_fetchDate, ui->pushButton_urgentDate,
        ui->pushButton_checkBoardDate, ui->pushButton_preciseRepairDate, ui->pb_wyxdate };
    // Every label gets the largest of all minimum and hinted widths. For example, hints of 60, 72
    // and 66 give all five labels 72.
    int labelWidth = 0;
    for (QLabel *label : labels)
        labelWidth = std::max({ labelWidth, label->minimumWidth(), label->sizeHint().width() });
    for (QLabel *label : labels) {
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // 16: the button's frame and the padding either side of its text.
    const int buttonWidth
        = qMax(int(140 * Config::scaleDpi), slotTextWidth(ui->pushButton_fetchDate->font()) + 16);
    for (QPushButton *button : buttons)
        button->setFixedWidth(buttonWidth);
}

void SubmitandPrint::hideRowsBySwitch()
{
    // shown refers to the Config string itself, so the value is read at the time of the call.
    const struct {
        const QString &shown;
        std::initializer_list<QWidget *> widgets;
    } rows[] = {
        { Config::showkjxway, { ui->gb_kjxway } },
        { Config::showiskxg, { ui->kxggroupbox } },
        { Config::showgoodtype, { ui->gb_cplx } },
        { Config::showbuyjx, { ui->lb_buyBoardLineEdit, ui->buyBoardLineEdit } },
        { Config::showbuymd, { ui->lb_originPhotoNum, ui->originPhotoNum } },
        { Config::showdbpxz, { ui->lb_yangQianLineEd, ui->yangQianLineEd } },
        { Config::showdesign, { ui->lb_designnumLineEdit, ui->designnumLineEdit } },
        { Config::showgivejx, { ui->lb_giveBoardLineEdit, ui->giveBoardLineEdit } },
        { Config::showwzf, { ui->lb_blessLineEdit, ui->blessLineEdit } },
        { Config::showidphoto, { ui->lb_cardLineEdit, ui->cardLineEdit } },
        { Config::showsupport, { ui->lb_tradeLineEdit, ui->tradeLineEdit } },
    };
    // Only "0" hides: a switch the server never sent leaves its row shown.
    for (const auto &row : rows) {
        if (row.shown == QLatin1String("0")) {
            for (QWidget *widget : row.widgets)
                widget->hide();
        }
    }
}

// Counts the lines whose isurgent is exactly "1". With 3 lines and 1 urgent the result is 2; an
// empty product list gives 0 because the zero test comes first.
int SubmitandPrint::urgencyState() const
{
    const QList<Product> &lines = ProductData::m_products;
    const auto urgent = std::count_if(lines.cbegin(), lines.cend(),
        [](const Product &line) { return line.isurgent == QLatin1String("1"); });
    if (urgent == 0)
        return 0;
    return urgent == lines.size() ? 1 : 2;
}

void SubmitandPrint::setLocked()
{
    // Only disables: nothing here turns an input back on when the order is unlocked.
    if (!Config::isLocked)
        return;
    for (QWidget *input : std::initializer_list<QWidget *> { ui->pushButton_fetchDate,
             ui->pushButton_preciseRepairDate, ui->pb_wyxdate, ui->pushButton_urgentDate,
             ui->pushButton_checkBoardDate, ui->buyBoardLineEdit, ui->blessLineEdit, ui->cardLineEdit,
             ui->tradeLineEdit, ui->giveBoardLineEdit, ui->originPhotoNum, ui->yangQianLineEd,
             ui->designnumLineEdit, ui->comboBox_xps, ui->secondSumLineEdit, ui->bcxppirce_lineEdit,
             ui->le_dxppirce, ui->le_fgpirce, ui->radioButton, ui->radioButton_isEMS, ui->cb_urgent_photo,
             ui->isdeletetpbtn, ui->radiobtn_wd, ui->radiobtn_zxk, ui->radiobtn_ddk, ui->rb_cplx_cjx,
             ui->rb_cplx_wqr, ui->rb_cplx_ycp, ui->rb_kxg_bkxg, ui->rb_kxg_kxg, ui->rb_kxg_wd })
        input->setEnabled(false);
}

// Returns what RejectedPhotos::removeFiles returns; cleanUpRejectedPhotos treats it as the files
// left and reads refusal with it.
QStringList SubmitandPrint::removefiles(const QString &folder, QString *refusal)
{
    return RejectedPhotos::removeFiles(folder, nullptr, refusal);
}

// Every refusal and warning of the window appears in a "警告" box with no parent.
void SubmitandPrint::warn(const QString &text)
{
    MessageBox::information(nullptr, QStringLiteral("警告"), text);
}

void SubmitandPrint::send(const QString &url, const QByteArray &body, const QString &label,
    void (SubmitandPrint::*handler)(QNetworkReply *))
{
    // manager always holds the latest post; each new send replaces it.
    manager = postFromWindow(this, url, body, label, handler);
    // From a press of a submit button to the end of its path the window stays until each answer
    // has been handled: a result the server stored is followed up here, never posted again.
    if (submitting)
        PostGuard::hold(this, manager);
}

void SubmitandPrint::postQueryOrderInfo()
{
    send(Config::url_query_printinfo, ResultBody::orderQuery(), QStringLiteral("print reqOrder"),
        &SubmitandPrint::queryOrderInfoCallBack);
}

// This answers two kinds of query. Before any result is accepted it fills the form; after
// acceptance it leads to the production sheet.
void SubmitandPrint::queryOrderInfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(
        reply, QStringLiteral("查询订单信息错误："), QStringLiteral("print reqOrder Json:"));
    setWindowTitle(submitTitle);
    if (submitted == 0) {
        // If the first query fails and the retry is turned down, endSubmission keeps the buttons
        // off because formFilled is still false.
        if (!answer.ok()) {
            offerRetry(QStringLiteral("订单信息未取到，暂不能提交。是否重新查询订单信息？"),
                &SubmitandPrint::postQueryOrderInfo);
            return;
        }
        fillForm(answer.object);
        // formFilled is set only after fillForm, so a press can never read a half-filled form.
        formFilled = true;
        setSubmitButtonsEnabled(true);
        return;
    }
    if (!answer.ok()) {
        // The result is in and the order locked: only the detail is asked for again, never the result.
        offerRetry(QStringLiteral("选片结果已提交成功，但订单信息未取到。是否重新查询订单信息？"),
            &SubmitandPrint::postQueryOrderInfo);
        return;
    }
    handOverToProductionSheet(answer.object);
}

// Yes runs the request again; any other answer ends the press and gives the buttons back as
// endSubmission decides.
void SubmitandPrint::offerRetry(const QString &question, void (SubmitandPrint::*again)())
{
    if (MessageBox::question(this, QStringLiteral("提示"), question) == QMessageBox::Yes)
        (this->*again)();
    else
        endSubmission();
}

SheetHandOver::FormChoices SubmitandPrint::sheetChoices() const
{
    // The urgent date text and two check boxes, passed on to whichever sheet is opened.
    return { ui->pushButton_urgentDate->text(), ui->checkBox->isChecked(),
        ui->checkBox_chengpin->isChecked() };
}

void SubmitandPrint::handOverToProductionSheet(const QJsonObject &detail)
{
    // The order locked when its result was accepted.
    auto *sheet = new WebViewWindow(nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // sampleResultHtml was saved by acceptResult from the answer that accepted the result.
    SheetHandOver::fillProductionSheet(sheet, detail, sampleResultHtml, sheetChoices());
    sheet->showMaximized();
    closeForTheSheet();
}

void SubmitandPrint::closeForTheSheet()
{
    // submitting is cleared first, so what endSubmission leaves enabled is based on the accepted
    // state.
    endSubmission();
    // The sheet is shown; the window goes once a post of the express windows it opened is answered.
    PostGuard::done(this, QDialog::Accepted);
}

void SubmitandPrint::reloadXps(QJsonObject obj)
{
    // The selector combo accepts input only when isxps is "1"; it is filled either way.
    ui->comboBox_xps->setEnabled(text(obj, "isxps") == QLatin1String("1"));
    const QString chosen = text(obj.value(QStringLiteral("order")).toObject(), "role12");
    xpsNames = QStringList { QStringLiteral("请选择") };
    xpsIds = QStringList { QStringLiteral("0") };
    // Index 0 is always the "请选择" entry with id "0". A member whose id equals role12 gets the
    // index it is about to take: the second member gives 2. No match leaves 0; if ids repeat, the
    // last match wins.
    int selected = 0;
    const QJsonArray staff = obj.value(QStringLiteral("role12data")).toArray();
    for (const QJsonValue &value : staff) {
        const QJsonObject member = value.toObject();
        const QString id = text(member, "id");
        if (id == chosen)
            selected = xpsIds.size();
        xpsNames.append(text(member, "name"));
        xpsIds.append(id);
    }
    ui->comboBox_xps->addItems(xpsNames);
    ui->comboBox_xps->setCurrentIndex(selected);
}

void SubmitandPrint::fillForm(const QJsonObject &detail)
{
    // Each edit flag of 0 locks its date button below, but only when the detail already holds a
    // period.
    const int editFahuo = int(number(detail, "editfahuo"));
    const int editKanban = int(number(detail, "editkanban"));
    const int editKanjingxiu = int(number(detail, "editkanjingxiu"));

    reloadXps(detail);
    // A snapshot of the held values; sendResult passes it to StoredResult::seen, so a later lookup
    // can compare against what the order held before.
    heldBefore = StoredResult::heldValues(detail);
    const QJsonObject order = detail.value(QStringLiteral("order")).toObject();
    minKjxTs = number(order, "min_kjxts");
    maxKjxTs = number(order, "max_kjxts");
    kjxMsg = text(order, "kjx_msg");

    // 看精修 reads checktruing and kanjinxiuarea. It keeps a held period id that the detail leaves
    // out.
    fillViewingSlot(order, "checktruing", "kanjinxiuarea", editKanjingxiu, &preciseRepairDate,
        &preciseRepairTimeTxt, &preciseRepairTimeId, ui->pushButton_preciseRepairDate);
    ui->pushButton_urgentDate->setText(text(order, "isurgenttime"));
    // The urgent date is shared through ProductData as well as shown on the button.
    ProductData::product_urgentdate = ui->pushButton_urgentDate->text();

    fillViewingSlot(order, "comparedate", "kanbanarea", editKanban, &checkBoardDate, &checkBoardTimeTxt,
        &checkBoardTimeId, ui->pushButton_checkBoardDate);

    ui->pb_wyxdate->setText(text(order, "t_movie_time"));

    ui->giveBoardLineEdit->setText(text(order, "activenumber"));
    ui->blessLineEdit->setText(text(order, "freephotonumber1"));
    ui->cardLineEdit->setText(text(order, "freephotonumber2"));
    ui->tradeLineEdit->setText(text(order, "freephotonumber3"));
    ui->designnumLineEdit->setText(text(order, "designnum"));
    ui->originPhotoNum->setText(text(order, "buynumber"));
    ui->yangQianLineEd->setText(text(order, "yqnumber"));

    const QJsonObject shop = detail.value(QStringLiteral("shop_set")).toObject();
    isWyx = text(shop, "iswyx");
    isTwoBuy = text(shop, "is_two_buy");
    // The 当消 and 复购 amounts appear only when the shop's is_two_buy is "1".
    const bool split = isTwoBuy == QLatin1String("1");
    for (QWidget *widget : { static_cast<QWidget *>(ui->lb_dxprice), static_cast<QWidget *>(ui->le_dxppirce),
             static_cast<QWidget *>(ui->lb_fgprice), static_cast<QWidget *>(ui->le_fgpirce) })
        widget->setVisible(split);

    ui->le_dxppirce->setText(text(order, "one_price"));
    ui->le_fgpirce->setText(text(order, "two_price"));
    ui->bcxppirce_lineEdit->setText(text(order, "twosales"));
    ui->secondSumLineEdit->setText(text(order, "totaltwosales"));

    fetchDate = text(order, "pickuptime");
    const QJsonObject pickupArea = order.value(QStringLiteral("getphotoarea")).toObject();
    fetchTimeTxt = text(pickupArea, "timeTxt");
    fetchTimeId = text(pickupArea, "timeId");
    // Unlike the two viewing slots, the fetch slot always takes the detail's period text and id,
    // even when they are empty.
    ui->pushButton_fetchDate->setText(SubmitDates::buttonTextOrEmpty(fetchDate, fetchTimeTxt));
    if (editFahuo == 0 && !fetchTimeTxt.isEmpty())
        ui->pushButton_fetchDate->setEnabled(false);

    // toInt gives 0 for text that is not a number, so "abc" shows "0". A negative value such as
    // "-1" leaves the field as it was.
    const int bought = text(order, "morephotonumber").toInt();
    if (bought >= 0)
        ui->buyBoardLineEdit->setText(QString::number(bought));

    ui->cb_urgent_photo->setChecked(text(order, "isurgentphoto") == QLatin1String("1"));
    // The shop's current choice replaces the user setting the window opened with.
    ui->isdeletetpbtn->setChecked(text(detail, "isprintdelwarn") == QLatin1String("1"));

    // Locking comes last, so every value is already in place when the inputs turn off.
    fillChoices(order);
    setLocked();
}

// 看精修日期 and 看版日期 keep a held period unless the detail brings one, and are locked by a held
// period id; 发货日期 takes what the detail says and is locked by a period text.
void SubmitandPrint::fillViewingSlot(const QJsonObject &order, const char *dateKey, const char *areaKey,
    int editable, QString *date, QString *periodText, QString *periodId, QPushButton *button)
{
    *date = text(order, dateKey);
    const QJsonObject area = order.value(QLatin1String(areaKey)).toObject();
    const QString heldText = text(area, "timeTxt");
    const QString heldId = text(area, "timeId");
    // An empty text or id from the detail keeps the held value. The button, though, is built from
    // the detail's own text, so it may show no period while one is still held.
    if (!heldText.isEmpty())
        *periodText = heldText;
    if (!heldId.isEmpty())
        *periodId = heldId;
    button->setText(SubmitDates::buttonText(*date, heldText));
    // The lock depends on an id from this detail, not on an id held from before.
    if (editable == 0 && !heldId.isEmpty())
        button->setEnabled(false);
}

void SubmitandPrint::fillChoices(const QJsonObject &order)
{
    // setChecked does not emit clicked, so ticking express here opens no express window and leaves
    // Config::IsAllEms as it was.
    checkByCode(text(order, "kjxway"), ui->radiobtn_wd, ui->radiobtn_zxk, ui->radiobtn_ddk);
    checkByCode(text(order, "islook_effect"), ui->rb_kxg_wd, ui->rb_kxg_kxg, ui->rb_kxg_bkxg);
    checkByCode(text(order, "good_type"), ui->rb_cplx_wqr, ui->rb_cplx_cjx, ui->rb_cplx_ycp);
    const QString pickup = text(order, "pickuptype");
    // Only pickup types "1" and "2" mean express; any other value, empty included, ticks the
    // self-pickup radio.
    if (pickup == QLatin1String("1") || pickup == QLatin1String("2"))
        ui->radioButton_isEMS->setChecked(true);
    else
        ui->radioButton->setChecked(true);
    if (text(order, "type") == QLatin1String("1"))
        ui->radioButton_part->setChecked(true);
    else
        ui->radioButton_all->setChecked(true);
}

// The values are read fresh at each call, so every check and body sees what is typed at that
// moment.
SubmissionForm SubmitandPrint::formValues() const
{
    SubmissionForm form;
    form.boughtRetouch = ui->buyBoardLineEdit->text();
    form.freeRetouch = ui->giveBoardLineEdit->text();
    form.blessing = ui->blessLineEdit->text();
    form.idPhotos = ui->cardLineEdit->text();
    form.sponsored = ui->tradeLineEdit->text();
    form.boughtRaw = ui->originPhotoNum->text();
    form.compareSelected = ui->yangQianLineEd->text();
    form.designPages = ui->designnumLineEdit->text();
    form.selectionAmount = ui->bcxppirce_lineEdit->text();
    form.currentAmount = ui->le_dxppirce->text();
    form.repurchaseAmount = ui->le_fgpirce->text();
    form.fetchDate = fetchDate;
    form.fetchTimeTxt = fetchTimeTxt;
    form.fetchTimeId = fetchTimeId;
    form.checkBoardDate = checkBoardDate;
    form.checkBoardTimeId = checkBoardTimeId;
    form.preciseRepairDate = preciseRepairDate;
    form.preciseRepairTimeId = preciseRepairTimeId;
    form.checkBoardButtonText = ui->pushButton_checkBoardDate->text();
    form.preciseRepairButtonText = ui->pushButton_preciseRepairDate->text();
    form.microVideoDate = ui->pb_wyxdate->text();
    form.goodType = checkedIndex({ ui->rb_cplx_wqr, ui->rb_cplx_cjx, ui->rb_cplx_ycp });
    form.lookEffect = checkedIndex({ ui->rb_kxg_wd, ui->rb_kxg_kxg, ui->rb_kxg_bkxg });
    form.retouchViewing = checkedIndex({ ui->radiobtn_wd, ui->radiobtn_zxk, ui->radiobtn_ddk });
    form.partlySelected = ui->radioButton_part->isChecked();
    form.urgentPhotos = ui->cb_urgent_photo->isChecked();
    form.express = ui->radioButton_isEMS->isChecked();
    // No selector list yet, or an index past it: "0", as for "请选择".
    form.selectorId = xpsIds.value(ui->comboBox_xps->currentIndex(), QStringLiteral("0"));
    form.finalPicPaths = finalPicPaths;
    form.deletePicPaths = deletePicPaths;
    form.rawImageNum = rawImageNum;
    form.otherImageNum = otherImageNum;
    form.finalImageNum = finalImageNum;
    form.deletedImageNum = deletedImageNum;
    form.fineFileNum = fineFileNum;
    // Read from Config at call time, so a form taken after lockOrder reports locked.
    form.locked = Config::isLocked;
    form.urgencyState = urgencyState();
    form.isTwoBuy = isTwoBuy;
    form.isWyx = isWyx;
    return form;
}

QString SubmitandPrint::isEmptyProduct()
{
    // For example, lines A at "0", B at "2" and C at "0" give "A、C".
    return SubmissionChecks::zeroQuantityNames(ProductData::m_products);
}

bool SubmitandPrint::passesGoodsAndCountChecks()
{
    // The zero-quantity goods check comes before any count or date check.
    const QString zero = SubmissionChecks::zeroQuantityRefusal(ProductData::m_products);
    if (!zero.isEmpty()) {
        warn(zero);
        return false;
    }
    // A day without hour is shown as " :00"; such a button counts as empty.
    for (QPushButton *date : { ui->pushButton_checkBoardDate, ui->pushButton_preciseRepairDate }) {
        // The cleared text stays cleared, so the formValues taken below reads the button as empty.
        if (date->text() == QLatin1String(" :00"))
            date->setText(QString());
    }
    const QString counts = SubmissionChecks::requiredCountsRefusal(formValues());
    if (!counts.isEmpty()) {
        warn(counts);
        return false;
    }
    return true;
}

void SubmitandPrint::setSubmitButtonsEnabled(bool enabled)
{
    // The thumbnail button is hidden, but its enabled state follows the other two.
    for (QPushButton *button : { ui->pushButton_2, ui->pushButtonEMS, ui->pushButton_thumbnail })
        button->setEnabled(enabled);
}

bool SubmitandPrint::beginSubmission()
{
    // Refuses a second press while one is running, and any press before the detail has filled the
    // form.
    if (submitting || !formFilled)
        return false;
    // submitting is set before the lookup, so the posts of a stored-result lookup are held as
    // well.
    submitting = true;
    setSubmitButtonsEnabled(false);
    // A result that may be on the server already, sent from this window or one before it, is
    // looked up, never sent blind, unless the employee chose to send it anyway.
    if (!sendingAnyway && UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Result)) {
        askWhetherResultStored();
        // Returning false leaves submitting set; the lookup path ends the press itself.
        return false;
    }
    return true;
}

void SubmitandPrint::endSubmission()
{
    submitting = false;
    // Before acceptance the buttons come back only if the form was filled; after acceptance all
    // stay off except the path button below.
    setSubmitButtonsEnabled(formFilled && submitted == 0);
    // After an accepted result the result is never posted again; the button of the path taken stays,
    // for what follows the result (the order detail, the express data) when that failed or was left.
    if (submitted == 1)
        pathButton()->setEnabled(true);
}

QPushButton *SubmitandPrint::pathButton() const
{
    // Path::Result breaks out of the switch and gets pushButton_2 from the line after it.
    switch (path) {
    case Path::Express:
        return ui->pushButtonEMS;
    case Path::Thumbnails:
        return ui->pushButton_thumbnail;
    case Path::Result:
        break;
    }
    return ui->pushButton_2;
}

// Once a result is accepted, a press repeats only the step after the result on its own path and
// never posts the result again. A true return stops the caller.
bool SubmitandPrint::followUpAcceptedResult()
{
    if (submitted == 0)
        return false;
    switch (path) {
    case Path::Result:
        postQueryOrderInfo();
        break;
    case Path::Express:
        postQueryPrintEmsInfo();
        break;
    case Path::Thumbnails:
        postQueryOrderThumbnailInfo();
        break;
    }
    return true;
}

bool SubmitandPrint::lockOrder()
{
    // Returns true only for the first lock. An order locked before this window opened gives false,
    // so no rejected-photo clean-up or question follows.
    const bool wasUnlocked = !Config::isLocked;
    Config::isLocked = true;
    emit sendSetLocked();
    setLocked();
    return wasUnlocked;
}

void SubmitandPrint::cleanUpRejectedPhotos(bool recordDeletion)
{
    const QString folder = RejectedPhotos::folder();
    QString refusal;
    // Whatever is left or refused becomes the warning; the deletion is recorded only when the
    // warning is empty.
    const QStringList left = removefiles(folder, &refusal);
    const QString warning = RejectedPhotos::leftWarning(folder, left, refusal);
    // The server is told only of a clean-up that removed every file.
    if (!warning.isEmpty()) {
        warn(warning);
        return;
    }
    if (recordDeletion)
        postDelImgLog();
}

void SubmitandPrint::postDelImgLog()
{
    DeletionRecord::send();
}

void SubmitandPrint::on_pushButton_2_clicked()
{
    // The path is set before beginSubmission, so a lookup it starts and pathButton act for this
    // button.
    path = Path::Result;
    if (!beginSubmission() || followUpAcceptedResult())
        return;
    // With express ticked, the delivery address is checked first; its answer continues with
    // continueSubmission.
    if (ui->radioButton_isEMS->isChecked()) {
        postQueryEmsInfo();
        return;
    }
    continueSubmission();
}

void SubmitandPrint::continueSubmission()
{
    // An order locked before posts no express result: its express data is asked for at once.
    if (path == Path::Express && Config::isLocked) {
        postQueryPrintEmsInfo();
        lockOrder();
        return;
    }
    // An order locked before skips the goods and count checks, not those of the post.
    if (!Config::isLocked && !passesGoodsAndCountChecks()) {
        endSubmission();
        return;
    }
    switch (path) {
    case Path::Result:
        // Each path builds its own body; the result path uses the selectionResult field list.
        postSecondSumInfo();
        break;
    case Path::Express:
        postPrintEmsInfo();
        break;
    case Path::Thumbnails:
        postPrintThumbnailSumInfo();
        break;
    }
}

void SubmitandPrint::postSecondSumInfo()
{
    const SubmissionForm form = formValues();
    // On this path an empty 本次选片金额 is refused with "请填写二销总额".
    const QString refusal = SubmissionChecks::resultRefusal(form, QStringLiteral("请填写二销总额"));
    if (!refusal.isEmpty()) {
        warn(refusal);
        endSubmission();
        return;
    }
    setWindowTitle(QStringLiteral("正在提交..."));
    if (!form.locked)
        qCDebug(lcSubmit) << "rawImageNum1" << form.rawImageNum << "otherImageNum1" << form.otherImageNum;
    qCDebug(lcSubmit) << "xpsid:" << form.selectorId;
    sendResult(ResultBody::build(ResultBody::selectionResult(), form), QStringLiteral("submit2 sum"),
        &SubmitandPrint::queryPostSecondSumCallBack);
}

void SubmitandPrint::sendResult(
    const QByteArray &body, const QString &label, void (SubmitandPrint::*handler)(QNetworkReply *))
{
    // The body is kept, so a lookup after a lost answer can compare it with what the server holds.
    sentResult = body;
    // Records whether the order was locked when sent, together with the held values from before.
    sentSeen = StoredResult::seen(Config::isLocked, heldBefore);
    // What became of an earlier result whose answer was lost is for this post's answer to tell; a
    // press the form refused never comes here and leaves it unknown.
    UnconfirmedChanges::goingOut(UnconfirmedChanges::Kind::Result);
    send(Config::url_post_twosales_2, body, label, handler);
}

void SubmitandPrint::queryPostSecondSumCallBack(QNetworkReply *reply)
{
    judgeResult(reply, QStringLiteral("queryPostobj"));
}

void SubmitandPrint::judgeResult(QNetworkReply *reply, const QString &logLabel)
{
    const FormPost::Reply answer = FormPost::judge(reply, QStringLiteral("提交打印错误："), logLabel);
    setWindowTitle(submitTitle);
    // afterAnswer returning true means this answer cannot tell whether the result was stored, so
    // the server is asked.
    if (UnconfirmedChanges::afterAnswer(
            answer, UnconfirmedChanges::Kind::Result, sentResult, QString(), sentSeen)) {
        askWhetherResultStored();
        return;
    }
    if (answer.ok())
        goOnAfterAcceptedResult(answer.object);
    else
        endSubmission();
}

void SubmitandPrint::goOnAfterAcceptedResult(const QJsonObject &reply)
{
    // The clean-up choice is read before acceptResult locks the order and disables the box.
    const bool deleteRejected = ui->isdeletetpbtn->isChecked();
    const bool unlockedBefore = acceptResult(reply);
    switch (path) {
    case Path::Result:
        // The result path removes rejected photos without asking, only when the box is ticked and
        // this result is the one that locked the order.
        if (unlockedBefore && deleteRejected)
            cleanUpRejectedPhotos();
        postQueryOrderInfo();
        break;
    case Path::Express:
        // The order locks at once; its rejected photos go only once the express data is in, so a
        // failed request deletes nothing.
        askAfterExpressData = unlockedBefore;
        postQueryPrintEmsInfo();
        break;
    case Path::Thumbnails:
        // The thumbnail sheet has never recorded the deletion with the server.
        if (unlockedBefore)
            askToRemoveRejectedPhotos(false);
        postQueryOrderThumbnailInfo();
        break;
    }
}

void SubmitandPrint::askWhetherResultStored()
{
    // A slow server stores first and answers late: what it holds now tells.
    const std::optional<UnconfirmedChanges::Change> change
        = UnconfirmedChanges::find(UnconfirmedChanges::Kind::Result);
    // No unconfirmed result on record means there is nothing to look up; the press simply ends.
    if (!change) {
        endSubmission();
        return;
    }
    setWindowTitle(QStringLiteral("正在提交..."));
    // The stamp is handed to settle later, which accepts a verdict only for this lookup.
    storedLookup = UnconfirmedChanges::lookupStamp();
    // A result sent while the order was already locked cannot be told by the lock, so only the
    // detail is asked for.
    if (StoredResult::lockedWhenSent(change->seen)) {
        postStoredDetail();
        return;
    }
    send(Config::url_query_order, StoredResult::lockSearchBody(), QStringLiteral("searchOrder"),
        &SubmitandPrint::queryStoredLockCallBack);
}

void SubmitandPrint::postStoredDetail()
{
    send(Config::url_query_printinfo, ResultBody::orderQuery(), QStringLiteral("print reqOrder"),
        &SubmitandPrint::queryStoredDetailCallBack);
}

void SubmitandPrint::queryStoredLockCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询订单错误："), QStringLiteral("search orders:"));
    setWindowTitle(submitTitle);
    // A failed search counts as Unknown. NotStored and Unknown are judged at once; only Stored
    // goes on to the detail.
    const StoredResult::Verdict lock = answer.ok() ? StoredResult::fromSearch(answer.object, Config::order_id)
                                                   : StoredResult::Verdict::Unknown;
    if (lock != StoredResult::Verdict::Stored) {
        judgeStoredResult(lock);
        return;
    }
    // Locked, but perhaps from another desk: the detail must hold what was sent.
    setWindowTitle(QStringLiteral("正在提交..."));
    postStoredDetail();
}

void SubmitandPrint::queryStoredDetailCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(
        reply, QStringLiteral("查询订单信息错误："), QStringLiteral("print reqOrder Json:"));
    setWindowTitle(submitTitle);
    const std::optional<UnconfirmedChanges::Change> change
        = UnconfirmedChanges::find(UnconfirmedChanges::Kind::Result);
    // A failed query, or a change no longer on record, cannot be judged, so the verdict is
    // Unknown.
    if (!answer.ok() || !change) {
        judgeStoredResult(StoredResult::Verdict::Unknown);
        return;
    }
    // Judged by what the sending window's detail held, which may have been an earlier window's.
    const QJsonObject before = StoredResult::heldWhenSent(change->seen);
    // With the order locked at sending, only the detail can show the result; otherwise the lock
    // and the detail are judged together.
    judgeStoredResult(StoredResult::lockedWhenSent(change->seen)
            ? StoredResult::fromDetail(answer.object, change->sent, before)
            : StoredResult::fromLockAndDetail(answer.object, change->sent, before));
}

void SubmitandPrint::judgeStoredResult(StoredResult::Verdict verdict)
{
    // A verdict that settle does not accept for this lookup is treated as Unknown.
    if (verdict != StoredResult::Verdict::Unknown
        && !UnconfirmedChanges::settle(UnconfirmedChanges::Kind::Result, storedLookup))
        verdict = StoredResult::Verdict::Unknown;
    switch (verdict) {
    case StoredResult::Verdict::Unknown:
        // Not now, the next press asks again before it sends anything.
        UnconfirmedChanges::askCannotTell(
            this, QStringLiteral("选片结果"), [this] { askWhetherResultStored(); },
            [this] { sendResultAnyway(); }, [this] { endSubmission(); });
        return;
    case StoredResult::Verdict::NotStored:
        MessageBox::information(
            nullptr, QStringLiteral("提示"), QStringLiteral("选片结果未保存到服务器，请重新提交。"));
        endSubmission();
        return;
    case StoredResult::Verdict::Stored:
        MessageBox::information(
            nullptr, QStringLiteral("提示"), QStringLiteral("服务器未及时应答，但选片结果已保存到服务器。"));
        // The server's result page went with the lost answer.
        goOnAfterAcceptedResult(QJsonObject());
        return;
    }
}

void SubmitandPrint::sendResultAnyway()
{
    // The press runs as the employee's own would, checks and all; only the lookup is skipped. The
    // lost result is forgotten where the post goes out, and a refused press gives the buttons back.
    endSubmission();
    // The flag lasts only through the synchronous part of the press, long enough for
    // beginSubmission to skip the lookup; it is cleared before any answer comes.
    sendingAnyway = true;
    switch (path) {
    case Path::Result:
        on_pushButton_2_clicked();
        break;
    case Path::Express:
        on_pushButtonEMS_clicked();
        break;
    case Path::Thumbnails:
        on_pushButton_thumbnail_clicked();
        break;
    }
    sendingAnyway = false;
}

bool SubmitandPrint::acceptResult(const QJsonObject &reply)
{
    // From here on the order is locked everywhere; nothing below posts the result again.
    submitted = 1;
    // The key is read with the spelling the server sends.
    sampleResultHtml = text(reply, "samepleresulthtml");
    return lockOrder();
}

void SubmitandPrint::askToRemoveRejectedPhotos(bool recordDeletion)
{
    // Only Yes removes the photos; any other answer keeps them.
    if (MessageBox::question(nullptr, QString(), QStringLiteral("是否删除汰片？")) == QMessageBox::Yes)
        cleanUpRejectedPhotos(recordDeletion);
}

void SubmitandPrint::postQueryEmsInfo()
{
    // The thumbnail path's address check has log labels of its own.
    const QString request
        = path == Path::Thumbnails ? QStringLiteral("req thumb") : QStringLiteral("url_query_emsinfo");
    // Every path checks the address at the same URL; only the log label differs.
    send(Config::url_query_emsinfo, ResultBody::orderQuery(), request, &SubmitandPrint::queryInfoEmsCallBack);
}

void SubmitandPrint::queryInfoEmsCallBack(QNetworkReply *reply)
{
    if (hasDeliveryAddress(reply))
        continueSubmission();
    else
        endSubmission();
}

bool SubmitandPrint::hasDeliveryAddress(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询快递信息错误："), QStringLiteral("emsinfo Json:"));
    if (!answer.ok())
        return false;
    const QJsonObject address = answer.object.value(QStringLiteral("orderaddress")).toObject();
    // Any non-empty orderaddress object counts as an address; its fields are not checked.
    if (!address.isEmpty())
        return true;
    qCDebug(lcSubmit) << "2123232" << address;
    warn(QStringLiteral("请输入快递信息"));
    // The press ends; the employee saves an address and presses again.
    openAddressEditor();
    return false;
}

void SubmitandPrint::openAddressEditor()
{
    // Once an address is saved the employee submits again; the editor's signal is not needed.
    auto *editor = new SettingEMSDialog(nullptr);
    // No parent, modal, and deleted on close.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setModal(true);
    editor->show();
}

void SubmitandPrint::on_radioButton_clicked()
{
    // Self pickup marks that no line goes by express.
    Config::IsAllEms = false;
}

void SubmitandPrint::on_radioButton_isEMS_clicked()
{
    Config::IsAllEms = true;
    // Each click opens a new express window that deletes itself on close.
    auto *express = new SetProExpress(this);
    express->setAttribute(Qt::WA_DeleteOnClose);
    // The express windows go with this one: it closes once their posts are answered.
    PostGuard::hold(this, PostGuard::of(express));
    // The least size is 1000 by 600 scaled by Config::scaleDpi, kept on the screen.
    express->setMinimumSize(int(1000 * Config::scaleDpi), int(600 * Config::scaleDpi));
    keepWithinScreen(express);
    express->show();
}

void SubmitandPrint::on_radioButton_isPartEMS_clicked()
{
    const QList<Product> &lines = ProductData::m_printProducts;
    // Counts print lines that go by express and are not yet sent. For example, 4 lines with 2 such
    // lines go on; 0 or 4 refuse and tick self pickup.
    const auto express = std::count_if(
        lines.cbegin(), lines.cend(), [](const Product &line) { return line.isems && !line.isSent; });
    if (express == 0 || express == lines.size()) {
        warn(express == 0 ? QStringLiteral("至少选择一个产品快递！") : QStringLiteral("请选择全部快递！"));
        ui->radioButton->setChecked(true);
        return;
    }
    Config::IsAllEms = false;
    openAddressEditor();
}

void SubmitandPrint::on_pushButtonEMS_clicked()
{
    // The result went with 快递 ticked, and the lock has turned the radios off since: a press of 快递单
    // is that choice, ticked again, not a refusal the employee could no longer mend.
    if (submitted == 1 && path == Path::Express) {
        ui->radioButton_isEMS->setChecked(true);
        Config::IsAllEms = true;
    }
    // The refusal comes before path is set, so the previous path stays.
    if (!ui->radioButton_isEMS->isChecked()) {
        warn(QStringLiteral("请选择快递，请重新设置"));
        return;
    }
    path = Path::Express;
    if (!beginSubmission() || followUpAcceptedResult())
        return;
    postQueryEmsInfo();
}

void SubmitandPrint::postResult(const ResultBody::FieldList &fields, const QString &missingAmountText,
    const QString &label, void (SubmitandPrint::*handler)(QNetworkReply *))
{
    // Shared by the express and thumbnail paths; a refusal ends the press before anything is sent.
    const SubmissionForm form = formValues();
    const QString refusal = SubmissionChecks::resultRefusal(form, missingAmountText);
    if (!refusal.isEmpty()) {
        warn(refusal);
        endSubmission();
        return;
    }
    setWindowTitle(QStringLiteral("正在提交..."));
    sendResult(ResultBody::build(fields, form), label, handler);
}

void SubmitandPrint::postPrintEmsInfo()
{
    // This path has never required 本次选片金额.
    postResult(ResultBody::expressResult(), QString(), QStringLiteral("post emsPrint"),
        &SubmitandPrint::queryPostEmsCallBack);
}

void SubmitandPrint::queryPostEmsCallBack(QNetworkReply *reply)
{
    judgeResult(reply, QStringLiteral("post emsPrint Json:"));
}

void SubmitandPrint::postQueryPrintEmsInfo()
{
    // Without express ticked there is no express sheet to show; the press ends and the window
    // stays.
    if (ui->radioButton_isEMS->isChecked())
        postQueryInfo();
    else
        endSubmission();
}

void SubmitandPrint::postQueryInfo()
{
    setWindowTitle(QStringLiteral("正在提交..."));
    send(Config::url_query_printproductinfo, ResultBody::orderQuery(), QStringLiteral("EMSInfo"),
        &SubmitandPrint::queryInfoCallBack);
}

void SubmitandPrint::queryInfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("订单产品查询错误"), QStringLiteral("emsinfo Json:"));
    if (!answer.ok()) {
        // Only a NotAnObject answer restores the title before the retry question.
        if (answer.outcome == FormPost::Outcome::NotAnObject)
            setWindowTitle(submitTitle);
        offerRetry(QStringLiteral("快递单数据未取到。是否重新查询？"), &SubmitandPrint::postQueryInfo);
        return;
    }
    if (askAfterExpressData) {
        // Cleared before the question, so a later retry of this query does not ask again.
        askAfterExpressData = false;
        askToRemoveRejectedPhotos(true);
    }
    auto *form = new PrintEmsInfo(nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The form opens even when no product is found; the box only tells the user so.
    if (!SheetHandOver::fillEmsForm(form, answer.object, ui->pushButton_urgentDate->text()))
        MessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("没有查询到任何产品"));
    form->showMaximized();
    closeForTheSheet();
}

void SubmitandPrint::on_pushButton_thumbnail_clicked()
{
    path = Path::Thumbnails;
    if (!beginSubmission() || followUpAcceptedResult())
        return;
    // As on the result path, with express ticked the delivery address is checked first.
    if (ui->radioButton_isEMS->isChecked())
        postQueryEmsInfo();
    else
        continueSubmission();
}

void SubmitandPrint::postPrintThumbnailSumInfo()
{
    qCDebug(lcSubmit) << "checkStr is:" << ui->pushButton_preciseRepairDate->text();
    // This path refuses an empty 本次选片金额 with "请填写本次选片金额".
    postResult(ResultBody::thumbnailResult(), QStringLiteral("请填写本次选片金额"),
        QStringLiteral("submit9 sum"), &SubmitandPrint::queryPostThumbnailCallBack);
}

void SubmitandPrint::queryPostThumbnailCallBack(QNetworkReply *reply)
{
    judgeResult(reply, QStringLiteral("queryPostobj"));
}

void SubmitandPrint::postQueryOrderThumbnailInfo()
{
    send(Config::url_query_printinfo, ResultBody::orderQuery(), QStringLiteral("query thumbnail"),
        &SubmitandPrint::queryOrderThumbnailInfoCallBack);
}

void SubmitandPrint::queryOrderThumbnailInfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(
        reply, QStringLiteral("查询订单信息错误："), QStringLiteral("query thumbnail JOSN:"));
    setWindowTitle(submitTitle);
    // The result is already accepted, so a retry asks for the detail again and never for the
    // result.
    if (!answer.ok()) {
        offerRetry(QStringLiteral("选片结果已提交成功，但订单信息未取到。是否重新查询订单信息？"),
            &SubmitandPrint::postQueryOrderThumbnailInfo);
        return;
    }
    auto *sheet = new ThumbnailViewWindow(nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The thumbnail sheet gets the detail and the form choices but no sample page.
    SheetHandOver::fillThumbnailSheet(sheet, answer.object, sheetChoices());
    sheet->showMaximized();
    closeForTheSheet();
}
