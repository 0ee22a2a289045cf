#pragma once

#include "changes/Calendar/schedulewidget.h"
#include "changes/shoptimefield.h"
#include "photos/product.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QShortcut;
class QTableWidgetItem;

namespace Ui
{
class SetUrgency;
}

// "设置加急": marks goods lines of the package urgent and picks the urgent pick-up slot from the
// urgent-capacity calendar, then stores both with one post. While it is open the shared goods list
// holds this window's lines, so it keeps the rest of the program waiting (application-modal).
class SetUrgency : public QWidget
{
    Q_OBJECT
public:
    explicit SetUrgency(QWidget *parent = nullptr);
    ~SetUrgency() override;

signals:
    void refreshOriTable();

public slots:
    void queryCallBack(QNetworkReply *reply);
    void on_allUrgencyButton_clicked();
    void on_tableWidget_itemClicked(QTableWidgetItem *item);
    void on_confirmButton_clicked();
    void queryPostUrgencyCallBack(QNetworkReply *reply);
    void queryPostShopTimeFieldCallBack(QNetworkReply *reply);
    void queryOrderInfoCallBack(QNetworkReply *reply);
    void on_pushButton_clicked();
    void on_newDate(QString date);
    void selJiajiSchedule(TimeSchedule schedule);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int urgencyState();
    void labelAllUrgencyButton();
    void fitDateField();
    quint64 queryProducts();
    void postQueryOrderInfo();
    void refreshTable(QList<Product> list);
    void postQueryShopTimeField(QString date);
    QString getCurrentTimeID();
    void showHeldSlot();
    void setPosting(bool posting);
    void enableConfirm();
    // 确定: the window's own checks, then the lookup a lost urgency calls for (skipped when the
    // employee chose to send anyway), then the post.
    void confirm(bool lookUpFirst);
    void lookUpLostUrgency();
    void askAboutLostUrgency();
    void post(const QString &url, const QByteArray &body, const QString &label,
        void (SetUrgency::*handler)(QNetworkReply *));

    QShortcut *returnShortcut;
    Ui::SetUrgency *ui;
    QPointer<QNetworkAccessManager> manager;
    QString urgentIds;
    QList<shoptimefield> shopTimeFields;
    QPointer<ScheduleDialog> scheduleDialog;
    QString urgentDate;
    QString urgentTimeTxt;
    QString urgentTimeId;
    // The marks and the confirmation act on this window's own lines, once they are in.
    bool goodsLoaded = false;
    bool isPosting = false;
    // The body of the urgency post on its way.
    QByteArray urgencyBody;
    // The stamp of the goods read that is to tell what became of a lost urgency post (0: none).
    quint64 urgencyLookup = 0;
    // A slot was picked (or cleared) since the order detail was last asked for.
    bool slotPicked = false;
};
