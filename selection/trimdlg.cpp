/*
 * Lists the shop's crop sizes, fetched once by the constructor and refilled when the reply
 * arrives, and lets the user add sizes through AddTrimDlg or delete the current row. rcparaList
 * and the list widget's rows stay index-aligned, so a row number reads its size directly. A click
 * emits the size, a double-click emits it and closes, Return or OK only closes, and cancel emits,
 * then closes.
 */
#include "selection/trimdlg.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "selection/addtrimdlg.h"

#include "ui_trimdlg.h"

#include <QJsonArray>
#include <QListWidgetItem>
#include <QModelIndex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QShortcut>

namespace
{
// Server values are strings; anything else, or a string that is no whole number, reads as 0.
int wholeNumber(const QJsonValue &value)
{
    // The string "12" gives 12, while "12a" or "" give 0, and a JSON number 12 also gives 0
    // because only strings are parsed.
    bool ok = false;
    const int number = value.isString() ? value.toString().toInt(&ok, 10) : 0;
    return ok ? number : 0;
}
} // namespace

Rcpara::Rcpara(int cutWidth, int cutHeight, bool isCircle)
    : width(cutWidth)
    , height(cutHeight)
    , circle(isCircle)
{
}

TrimDlg::TrimDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TrimDlg)
    , cutSizeManager(new QNetworkAccessManager(this))
{
    ui->setupUi(this);
    // The form's width is a least width: in a larger font the prompt would be cut off.
    ui->label->resize(qMax(ui->label->width(), ui->label->sizeHint().width()), ui->label->height());
    setWindowFlags(Qt::Dialog);
    returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Return works anywhere in this dialog and does what the OK button does.
    returnShortcut->setContext(Qt::WindowShortcut);
    connect(returnShortcut, &QShortcut::activated, this, &TrimDlg::on_OKSELECTEBUTTON_clicked);
    connect(cutSizeManager, &QNetworkAccessManager::finished, this, &TrimDlg::queryCallBack);
    getCutSize();
}

TrimDlg::~TrimDlg()
{
    delete ui;
}

void TrimDlg::getCutSize()
{
    const QByteArray body
        = FormBody::withToken().add("shopid", Config::shop_id).add("superid", Config::super_id);
    FormPost::send(cutSizeManager, Config::url_query_cutsize, body, QStringLiteral("getcutsize"));
}

void TrimDlg::queryCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询裁剪信息错误："), QStringLiteral("getcutsize reply:"));
    if (!answer.ok())
        return;
    // The reply's sizes are appended, not assigned, so sizes added by hand before the reply stay
    // first and the shop's sizes follow them.
    rcparaList += readCutSizes(answer.object);
    ShowAllrcpara();
}

QList<Rcpara> TrimDlg::readCutSizes(const QJsonObject &reply)
{
    QList<Rcpara> sizes;
    const QJsonArray entries = reply.value(QStringLiteral("cutsizes")).toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        // Any type text other than "0" makes the frame an ellipse, and "0" makes it a rectangle;
        // sizes with a side below 1 are dropped.
        const Rcpara size(wholeNumber(object.value(QStringLiteral("width"))),
            wholeNumber(object.value(QStringLiteral("height"))),
            FormPost::text(object, QStringLiteral("type")) != QLatin1String("0"));
        if (size.isUsable())
            sizes.append(size);
    }
    return sizes;
}

QString TrimDlg::rowText(const Rcpara &size)
{
    return (size.circle ? QStringLiteral("圆形：宽") : QStringLiteral("矩形：宽"))
        + QString::number(size.width) + QStringLiteral("/高") + QString::number(size.height);
}

void TrimDlg::ShowAllrcpara()
{
    // Refilled from scratch, so sizes added by hand before the reply stay in step with their rows.
    ui->listWidget->clear();
    for (int row = 0; row < rcparaList.size(); ++row)
        ui->listWidget->insertItem(row, rowText(rcparaList.at(row)));
}

void TrimDlg::Addrcpara()
{
    // Only the last size gets a row, at index size - 1, so the list must already hold a row for
    // every earlier size.
    if (rcparaList.isEmpty())
        return;
    ui->listWidget->insertItem(rcparaList.size() - 1, rowText(rcparaList.last()));
}

void TrimDlg::Deletercpara()
{
    const int row = ui->listWidget->currentRow();
    // currentRow is -1 when there is no current row, and then nothing happens.
    if (row < 0 || row >= rcparaList.size())
        return;
    // The item and its size are removed at the same row, keeping both lists aligned.
    delete ui->listWidget->takeItem(row);
    rcparaList.removeAt(row);
}

void TrimDlg::on_DeleteButton_clicked()
{
    Deletercpara();
}

void TrimDlg::on_AddButton_clicked()
{
    // exec blocks until the add dialog closes, and each SendrcPara it emits in the meantime
    // reaches GetrcPara.
    AddTrimDlg dialog(this);
    connect(&dialog, &AddTrimDlg::SendrcPara, this, &TrimDlg::GetrcPara);
    dialog.exec();
}

void TrimDlg::GetrcPara(int width, int height, bool type)
{
    const Rcpara size(width, height, type);
    // Zero or negative sides are ignored, so nothing unusable is listed or later sent.
    if (!size.isUsable())
        return;
    rcparaList.append(size);
    Addrcpara();
}

void TrimDlg::on_CANCELBUTTON_clicked()
{
    emit SendSelectedrcPara(0, 0, true);
    emit cancelEditPhoto();
    close();
}

void TrimDlg::on_OKSELECTEBUTTON_clicked()
{
    // The frame the viewer started stays for adjusting.
    close();
}

void TrimDlg::on_listWidget_clicked(const QModelIndex &index)
{
    emitRow(index);
}

void TrimDlg::on_listWidget_doubleClicked(const QModelIndex &index)
{
    // The dialog closes only when the row held a size.
    if (emitRow(index))
        close();
}

bool TrimDlg::emitRow(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= rcparaList.size())
        return false;
    const Rcpara size = rcparaList.at(row);
    emit SendSelectedrcPara(size.width, size.height, size.circle);
    return true;
}
