#pragma once

#include "changes/Calendar/schedulewidget.h"
#include "submit/resultbody.h"
#include "submit/sheethandover.h"
#include "submit/storedresult.h"
#include "submit/submissionform.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

namespace Ui
{
class SubmitandPrint;
}

// The dialog "提交打印": the order's service dates, photo counts, amounts and choices, checked
// and posted as the selection result, after which the order is locked and the rejected photos
// are cleaned up when asked. The product panel opens it for one submission; it deletes itself
// on close.
class SubmitandPrint : public QDialog
{
    Q_OBJECT
public:
    explicit SubmitandPrint(QWidget *parent = nullptr);
    ~SubmitandPrint() override;

    void scaleUi();
    void alignDateRows();
    // 0: no goods line is urgent (or there is none), 1: every line is, 2: some are.
    int urgencyState() const;
    // Disables every input of the form while the order is locked; never enables one.
    void setLocked();
    // Removes the files below the opened order's rejected folder; returns those left, or nothing
    // with `refusal` set when the folder was refused.
    QStringList removefiles(const QString &path, QString *refusal = nullptr);

    void postQueryOrderInfo();
    void reloadXps(QJsonObject obj);
    QString isEmptyProduct();
    void postSecondSumInfo();

    // Pieces every submission path shares.
    SubmissionForm formValues() const;
    // The goods quantities and the compulsory counts, as the submit buttons check them.
    bool passesGoodsAndCountChecks();
    // The submit buttons stay disabled from a click to the end of its path. False when a
    // submission is already under way or the form has not been filled yet, and when the press
    // first asks the server whether a result of the order whose answer never came is stored (a
    // press the employee made by 仍然提交 does not ask again).
    bool beginSubmission();
    void endSubmission();
    // Locks the order in the whole client once the server has accepted a result. True when
    // the order was not locked before.
    bool lockOrder();
    // Deletes the rejected photos' files and, where the path asks for it, records that with the
    // server. When a file stays or the folder is refused, no record is sent and the user is told
    // what stayed and why.
    void cleanUpRejectedPhotos(bool recordDeletion = true);
    // Judges the reply of the order's delivery addresses. Without an address it says so and opens
    // the address editor; true when the order has one.
    bool hasDeliveryAddress(QNetworkReply *reply);

signals:
    void sendSetLocked();

public slots:
    void postQueryEmsInfo();
    void queryInfoEmsCallBack(QNetworkReply *reply);
    void on_radioButton_clicked();
    void on_pushButton_2_clicked();
    void queryOrderInfoCallBack(QNetworkReply *reply);
    void queryPostSecondSumCallBack(QNetworkReply *reply);
    void on_pushButton_fetchDate_clicked();
    void on_pushButton_checkBoardDate_clicked();
    void on_newFetchDate(TimeSchedule sche);
    void on_pushButton_preciseRepairDate_clicked();
    void on_radioButton_isEMS_clicked();
    void postDelImgLog();
    void selQujianSchedule(TimeSchedule sche);
    void selKanbanSchedule(TimeSchedule sche);
    void selKanjingxiuSchedule(TimeSchedule sche);
    void on_pb_wyxdate_clicked();
    void on_wyxDateSelected(QString date);

    // 快递单: the address check, the result with the express field list, the express print data
    // and the express charge form.
    void on_pushButtonEMS_clicked();
    void postPrintEmsInfo();
    void queryPostEmsCallBack(QNetworkReply *reply);
    void postQueryPrintEmsInfo();
    void postQueryInfo();
    void queryInfoCallBack(QNetworkReply *reply);
    void on_radioButton_isPartEMS_clicked();

    // 成品缩略图 (its button stays hidden): the result with its own field list, the order detail
    // again and the thumbnail sheet.
    void on_pushButton_thumbnail_clicked();
    void postPrintThumbnailSumInfo();
    void queryPostThumbnailCallBack(QNetworkReply *reply);
    void postQueryOrderThumbnailInfo();
    void queryOrderThumbnailInfoCallBack(QNetworkReply *reply);

private:
    // Posts with a manager of its own, held open while a submission is under way.
    void send(const QString &url, const QByteArray &body, const QString &label,
        void (SubmitandPrint::*handler)(QNetworkReply *));
    void hideRowsBySwitch();
    void fillForm(const QJsonObject &detail);
    void fillViewingSlot(const QJsonObject &order, const char *dateKey, const char *areaKey, int editable,
        QString *date, QString *periodText, QString *periodId, QPushButton *button);
    void fillChoices(const QJsonObject &order);
    void continueSubmission();
    ScheduleDialog *openSchedule(const QString &monthUrl, const QString &dayUrl, const QString &date,
        const QString &periodText, const QString &periodId, const QString &caption,
        void (SubmitandPrint::*receiver)(TimeSchedule));
    void closeSchedule();
    void setSubmitButtonsEnabled(bool enabled);
    // Asks whether to send a follow-up request once more. Declined before any result was
    // accepted, the submission ends and may be started again.
    void offerRetry(const QString &question, void (SubmitandPrint::*again)());
    void handOverToProductionSheet(const QJsonObject &detail);
    // The submit button of the path under way, or taken last.
    QPushButton *pathButton() const;
    // After an accepted result a press of the path's button asks only for what follows the result,
    // never posts it again; true when it did so.
    bool followUpAcceptedResult();
    // A sheet window has opened: the submission ends and the window closes.
    void closeForTheSheet();
    // An accepted result: the order locks at once and the server's page is kept. True when the
    // order was not locked before.
    bool acceptResult(const QJsonObject &reply);
    // The express and thumbnail paths ask instead of reading 是否删除汰片.
    void askToRemoveRejectedPhotos(bool recordDeletion);
    // Every path's result post, once the form has passed its checks.
    void sendResult(
        const QByteArray &body, const QString &label, void (SubmitandPrint::*handler)(QNetworkReply *));
    // Posts the result with the given field list once the form passes the result checks.
    void postResult(const ResultBody::FieldList &fields, const QString &missingAmountText,
        const QString &label, void (SubmitandPrint::*handler)(QNetworkReply *));
    // A result post whose answer never came may have been stored: the server is asked before a
    // result may go again, and a stored one is followed up as an accepted one.
    void askWhetherResultStored();
    void queryStoredLockCallBack(QNetworkReply *reply);
    void postStoredDetail();
    void queryStoredDetailCallBack(QNetworkReply *reply);
    void judgeStoredResult(StoredResult::Verdict verdict);
    // Sends the result whose answer was lost once more, on the employee's word, along the path
    // of the press that found it unconfirmed.
    void sendResultAnyway();
    // The result reply of every path.
    void judgeResult(QNetworkReply *reply, const QString &logLabel);
    // What follows an accepted result on the path under way; `reply` is empty when the result was
    // found stored after its answer was lost.
    void goOnAfterAcceptedResult(const QJsonObject &reply);
    void openAddressEditor();
    SheetHandOver::FormChoices sheetChoices() const;
    static void warn(const QString &text);

    QString isTwoBuy = QStringLiteral("0");
    int submitted = 0;
    Ui::SubmitandPrint *ui;
    QPointer<QNetworkAccessManager> manager;
    int rawImageNum = 0;
    QString finalPicPaths;
    QString deletePicPaths;
    int finalImageNum = 0;
    int deletedImageNum = 0;
    int otherImageNum = 0;
    QString fetchDate;
    QString fetchTimeTxt;
    QString fetchTimeId;
    QString checkBoardDate;
    QString checkBoardTimeTxt;
    QString checkBoardTimeId;
    QString preciseRepairDate;
    QString preciseRepairTimeTxt;
    QString preciseRepairTimeId;
    // Unix seconds: a 32-bit count runs out in 2038.
    qint64 minKjxTs = 0;
    qint64 maxKjxTs = 0;
    QString kjxMsg;
    // The picker opened last; it deletes itself on close.
    QPointer<ScheduleDialog> scheduleDialog;
    QStringList xpsNames;
    QStringList xpsIds;
    QString isWyx = QStringLiteral("0");
    int fineFileNum = 0;
    QString sampleResultHtml;

    bool formFilled = false;
    bool submitting = false;
    // The express path's result was accepted for an order that was not locked before: the
    // question about the rejected photos comes once the express data has arrived.
    bool askAfterExpressData = false;
    // The submit button whose path is under way: the address check goes on along it.
    enum class Path { Result, Express, Thumbnails };
    Path path = Path::Result;
    // The body of the result post on its way and what the window knew when it went, kept with the
    // order if its answer is lost.
    QByteArray sentResult;
    QVariant sentSeen;
    // The compared values of the order detail that filled the form: what the server held before.
    QJsonObject heldBefore;
    // A press made on the employee's word after a lookup that could not tell.
    bool sendingAnyway = false;
    // When the lookup of a result whose answer was lost went out.
    quint64 storedLookup = 0;
};
