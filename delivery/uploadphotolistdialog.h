#pragma once

#include "delivery/uploadrequest.h"
#include "delivery/uploadthumbnails.h"

#include <QColor>
#include <QDialog>
#include <QNetworkReply>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QTimer;
class UploadTransport;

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
        // Why the row failed, shown with its status.
        QString problem;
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
    enum class RowTurn { Posted, Skipped, Rebuilding };
    // What a thumbnail rebuild on the pool was started for.
    enum class RebuildFor { Run, Button };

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
    RowTurn postRow(int index);
    RowTurn skipRow(int index, int status);
    // Rebuilds the rows' thumbnails on the thread pool, in order; each result comes back on the
    // GUI thread, the list staying usable meanwhile.
    void startRebuild(const QList<int> &rows, RebuildFor reason);
    void onThumbRebuilt(int row, const UploadThumbnails::Rebuilt &rebuilt);
    void onRebuildDone(RebuildFor reason, int run);
    void applyRebuilt(int row, const UploadThumbnails::Rebuilt &rebuilt);
    void uploadNextOrFinish();
    void resetForRetry(int row);
    void beginRun(bool wholeList);
    void finishWithSuccess();
    void fail(int row, const QString &problem);

    Ui::UploadPhotoListDialog *ui;
    UploadTransport *manager;
    UploadRequest *currentReply = nullptr;
    QList<UploadItem> items;
    int currentIndex = -1;
    bool uploading = false;
    bool cancelRequested = false;
    bool batch = false;
    QTimer *previewTimer;
    QPixmap missingPixmap;
    QPixmap loadingPixmap;
    bool successEmitted = false;
    // A rebuild is under way on the pool: the actions wait for it.
    bool rebuilding = false;
    // Counts the runs, so a rebuild that ends after its run was cancelled does not carry on a later one.
    int runNumber = 0;
    // What the button's rebuild pass found, shown when it is over.
    int generated = 0;
    int notGenerated = 0;
    QStringList rebuildProblems;
    // Tells a rebuild on the pool that the dialog is gone.
    std::shared_ptr<std::atomic<bool>> rebuildStop = std::make_shared<std::atomic<bool>>(false);
};
