#pragma once

#include "delivery/uploadrequest.h"

#include <QColor>
#include <QDialog>
#include <QNetworkReply>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QTimer;

namespace Ui
{
class UploadPhotoListDialog;
}

// Sends the open order's finished photos (as their 1000-pixel thumbnails), marks and crops to the
// studio server before the selection is submitted: one row per file, one request at a time, with
// retry and cancel. `upLoadSuccess()` comes at most once, right before the dialog closes, and
// only when every file went through or the user chose to go on.
class UploadPhotoListDialog : public QDialog
{
    Q_OBJECT
public:
    enum UploadStatus { Pending = 0, Missing = 1, Ready = 2, Uploading = 3, Success = 4, Failed = 5 };

    struct UploadItem {
        QString path;
        QString fileName;
        int status = Ready;
        int progress = 0;
        bool isMarkOrCrop = false;
        bool generateTried = false;
        bool previewLoaded = false;
        UploadRequest::Kind kind = UploadRequest::Kind::FinishedPhoto;
    };

    // Builds the list at once; nothing is sent before the start button.
    explicit UploadPhotoListDialog(QWidget *parent = nullptr);
    ~UploadPhotoListDialog() override;

signals:
    void upLoadSuccess();

private slots:
    void onGenerateThumbClicked();
    void onScrollChanged(int value);
    void onLoadVisibleThumbs();
    void onTableCellClicked(int row, int column);
    void onStartUploadClicked();
    void onRetryFailedClicked();
    void onCancelClicked();
    void uploadProcess(qint64 bytesSent, qint64 bytesTotal);
    void upLoadError(QNetworkReply::NetworkError code);
    void slot_requestFinished();

private:
    // How one row's turn ended before any reply.
    enum class RowTurn { Posted, Skipped, DialogGone };

    void initUi();
    void loadImageList();
    void enterConfirmOnly(const QString &text);

    QString statusText(UploadStatus status) const;
    QColor statusColor(UploadStatus status) const;
    void refreshSummary();
    void updateButtons();
    void refreshRow(int row);
    // The "重传" cells, which depend on whether a run is under way.
    void refreshActionCells();

    // The rows on screen and two more on each side.
    QPair<int, int> visibleRange() const;
    void scheduleLoadVisibleThumbs();
    void loadPreviewForRow(int row);
    QPixmap loadPreview(const UploadItem &item) const;

    QString findOriginalPath(const QString &fileName) const;
    bool generateThumbForItem(UploadItem &item);
    QStringList missingMarkOrCropNames() const;
    void tipMissingMarkOrCrop();

    int missingCount() const;
    int successCount() const;
    int failedCount() const;
    int readyOrPendingCount() const;
    int countOf(int status) const;

    int nextUploadIndex(int from) const;
    void startUploadAt(int index);
    RowTurn takeTurn(int index);
    void uploadNextOrFinish();
    void resetForRetry(int row);
    void beginRun(bool wholeList);
    void finishWithSuccess();
    // Lets the window repaint without taking user input; false when the dialog went away meanwhile.
    bool repaintWithoutInput();

    Ui::UploadPhotoListDialog *ui;
    QNetworkAccessManager *manager;
    QNetworkReply *currentReply = nullptr;
    QList<UploadItem> items;
    int currentIndex = -1;
    bool uploading = false;
    bool cancelRequested = false;
    bool batch = false;
    QTimer *previewTimer;
    QPixmap missingPixmap;
    QPixmap loadingPixmap;
    bool successEmitted = false;
};
