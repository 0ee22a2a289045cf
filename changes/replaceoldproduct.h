#pragma once

#include "core/unconfirmedchanges.h"
#include "photos/product.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QShortcut;

namespace Ui
{
class ReplaceOldProduct;
}

// "替换产品": searches the goods catalogue by keyword and replaces one goods line of the open order
// by the chosen catalogue item.
class ReplaceOldProduct : public QDialog
{
    Q_OBJECT
public:
    // The line to replace is the one named in ProductData::oid when the dialog is made.
    explicit ReplaceOldProduct(QWidget *parent = nullptr);
    ~ReplaceOldProduct() override;

signals:
    void refreshNewProducts();

public slots:
    void clickSearch();
    void clickSubmit();
    void queryCallBack(QNetworkReply *reply);
    void submitQueryCallBack(QNetworkReply *reply);
    void goodsCheckCallBack(QNetworkReply *reply);

private:
    void postDataFunc(QByteArray &body);
    void refreshTable();
    // The replacement by that catalogue item: one at a time, after the lookup a lost change of the
    // line calls for (skipped when the employee chose to replace anyway); none once a read has told
    // that change and the dialog has yet to show it.
    void replaceWith(QString goodId, bool lookUpFirst);
    void submitPostData(QString &goodId);
    void submitpostDataFunc(QByteArray &body);
    void lookUpLostReplacement();
    // The line's lost change this dialog looked up was told by a goods read, the change window's
    // perhaps, and the dialog has yet to show it.
    bool lostChangeTold() const;
    // The change window shows the line as the server holds it; the employee is told to check it and
    // replaces it from there.
    void handOverToldChange();

    Ui::ReplaceOldProduct *ui;
    QList<Product> goodsList;
    // Bound at opening: another window may name another line in the shared value meanwhile.
    QString replacedLineId;
    bool isSubmitting = false;
    // The body of the replacement on its way.
    QByteArray replaceBody;
    // The catalogue item 提交 asked for, replaced with when the employee sends anyway.
    QString chosenGoodId;
    // The lost change of the line that this dialog looked up, kept until the dialog has shown what
    // became of it or replaces the line again: another window's read may tell it meanwhile.
    std::optional<UnconfirmedChanges::Change> lostAtHand;
    QPointer<QNetworkAccessManager> manager;
    QShortcut *returnShortcut;
};
