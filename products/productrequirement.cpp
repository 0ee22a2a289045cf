/*
 * Edits the production requirement text of one goods line together with its four counts, or the
 * requirement text of the whole order. It is filled exactly once, through setProData or setData.
 * beginFill fixes the mode and the target, and in order mode it deletes the count widgets.
 * fillLine then decides which counts may be edited. On confirmation the captured target is copied,
 * the text is added, and in line mode each count that was editable and non-empty is added too. The
 * result is emitted and the window closes. The receiver applies it to a Product through applyTo.
 */
#include "products/productrequirement.h"

#include "core/config.h"
#include "products/productslogging.h"

#include "ui_productrequirement.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace
{
const QString countCategory = QStringLiteral("33");

// A field the user could not change, or left empty, keeps the stored count.
std::optional<QString> editedCount(const QLineEdit *field)
{
    // A field that fillLine disabled (package, child or uncounted lines) yields no value, even
    // when it shows one.
    if (!field->isEnabled() || field->text().isEmpty())
        return std::nullopt;
    return field->text();
}
} // namespace

void ProductRequirementResult::applyTo(Product &line) const
{
    // The text always replaces descr, even when empty; an absent count leaves the line's stored
    // value untouched.
    line.descr = requirement;
    if (page)
        line.goodpnumber = *page;
    if (number)
        line.goodamount = *number;
    if (zhangshu)
        line.goodpagenumber = *zhangshu;
    if (addPage)
        line.p_num = *addPage;
}

ProductRequirement::ProductRequirement(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ProductRequirement)
{
    // Registration lets the result travel through queued connections and QVariant.
    qRegisterMetaType<ProductRequirementResult>();
    ui->setupUi(this);
    // Qt::Dialog makes it a top-level window even when a parent is given.
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("制作要求"));
    // Every opening makes a window of its own, without parent; nothing else would free it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Digits only while typing: an empty field or a single digit is still an acceptable state.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9][0-9]+$")), this);
    for (QLineEdit *field :
        { ui->lineEdit_page, ui->lineEdit_addpage, ui->lineEdit_number, ui->lineEdit_zhangshu })
        field->setValidator(digits);
}

ProductRequirement::~ProductRequirement()
{
    delete ui;
}

void ProductRequirement::setProData(int fillMode, Product line)
{
    if (!beginFill(fillMode))
        return;
    if (mode == OrderMode) {
        ui->textEdit->setText(line.descr);
        return;
    }
    target.lineId = line.id;
    fillLine(line.descr, line.goodpnumber, line.goodamount, line.goodpagenumber, line.goodtypeid, line.p_num,
        line.isexist, line.isChild);
}

void ProductRequirement::setData(int fillMode, QString req, QString page, QString number, QString zhangshu,
    QString goodtypeid, QString addPage, bool isPackage, bool isChild, QString lineId)
{
    if (!beginFill(fillMode))
        return;
    if (mode == OrderMode) {
        ui->textEdit->setText(req);
        return;
    }
    target.lineId = lineId;
    fillLine(req, page, number, zhangshu, goodtypeid, addPage, isPackage, isChild);
}

bool ProductRequirement::beginFill(int newMode)
{
    // The order mode destroys the count fields, so a second fill could reach freed widgets.
    if (filled) {
        qCWarning(lcProducts) << "requirement window filled twice; the second fill is ignored";
        return false;
    }
    filled = true;
    // Any mode other than 1 counts as line mode, so 2 or -1 both give LineMode.
    mode = newMode == OrderMode ? OrderMode : LineMode;
    target.target
        = mode == OrderMode ? ProductRequirementResult::WholeOrder : ProductRequirementResult::GoodsLine;
    // The order is captured now, so a later change of Config::order_id does not redirect this
    // result.
    target.orderId = Config::order_id;
    if (mode == OrderMode)
        removeCountFields();
    return true;
}

void ProductRequirement::fillLine(const QString &req, const QString &page, const QString &number,
    const QString &zhangshu, const QString &goodtypeid, const QString &addPage, bool isPackage, bool isChild)
{
    // Only this goods type shows page, added page and sheet counts; for any other type they are
    // blanked and disabled, so none of them is returned.
    const bool counted = goodtypeid == countCategory;
    ui->lineEdit_number->setText(number);
    // Package and child lines show their quantity but cannot change it.
    ui->lineEdit_number->setEnabled(!isPackage && !isChild);
    ui->lineEdit_page->setText(counted ? page : QString());
    // For example, type "33" with Config::isPnumEdit false shows the page count but never returns
    // it.
    ui->lineEdit_page->setEnabled(counted && Config::isPnumEdit);
    ui->lineEdit_addpage->setText(counted ? addPage : QString());
    ui->lineEdit_addpage->setEnabled(counted);
    ui->lineEdit_zhangshu->setText(counted ? zhangshu : QString());
    ui->lineEdit_zhangshu->setEnabled(counted);
    ui->textEdit->setText(req);
}

void ProductRequirement::removeCountFields()
{
    delete ui->label;
    delete ui->label_5;
    delete ui->label_2;
    delete ui->label_3;
    delete ui->lineEdit_page;
    delete ui->lineEdit_addpage;
    delete ui->lineEdit_number;
    delete ui->lineEdit_zhangshu;
    // The pointers are nulled because the mode check in on_pushButton_clicked keeps order mode
    // away from these fields.
    ui->label = ui->label_5 = ui->label_2 = ui->label_3 = nullptr;
    ui->lineEdit_page = ui->lineEdit_addpage = ui->lineEdit_number = ui->lineEdit_zhangshu = nullptr;
}

void ProductRequirement::on_pushButton_clicked()
{
    ProductRequirementResult result = target;
    result.requirement = ui->textEdit->toPlainText();
    if (mode == LineMode) {
        qCDebug(lcProducts) << "要求收number" << ui->lineEdit_number->text();
        result.page = editedCount(ui->lineEdit_page);
        result.number = editedCount(ui->lineEdit_number);
        result.zhangshu = editedCount(ui->lineEdit_zhangshu);
        result.addPage = editedCount(ui->lineEdit_addpage);
    }
    emit productReq(result);
    // With WA_DeleteOnClose this deletes the window, so the signal must go out first.
    close();
}
