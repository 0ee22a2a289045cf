/*
 * Lists the open order's photos in a table and uploads them one at a time, emitting upLoadSuccess
 * once every row is sent or the user confirms without uploading. loadImageList builds items so
 * that each item's index equals its table row, and the handlers keep the two in step through
 * refreshRow and refreshSummary. A run starts from the start, retry or row action and goes through
 * beginRun and startUploadAt, whose takeTurn posts the row, skips it, or rebuilds a missing
 * finished-photo thumbnail on the thread pool. slot_requestFinished and onRebuildDone hand on to
 * nextUploadIndex until uploadNextOrFinish ends the run. currentReply, currentIndex, runNumber and
 * the uploading and rebuilding flags are the shared state every handler checks, and previews load
 * lazily for the rows in view.
 */
#include "delivery/uploadphotolistdialog.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/messagebox.h"
#include "core/plaintooltip.h"
#include "core/tablesetup.h"
#include "delivery/deliverylogging.h"
#include "delivery/uploadthumbnails.h"
#include "delivery/uploadtransport.h"
#include "photos/imagedata.h"
#include "ui_uploadphotolistdialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

namespace
{
// Side in pixels of the placeholder pixmaps and the size asked of UploadThumbnails::preview.
const int kPreviewSide = 48;
// Cap on the names listed in one message box, used for missing marks and crops and for rebuild
// problems.
const int kMaxListedMissing = 20;
// Delay of the single-shot previewTimer; each scroll restarts it, so a burst of scrolling loads
// previews once, after the last event.
const int kPreviewDelayMs = 40;
// Time budget of one onLoadVisibleThumbs pass before it yields to the event loop.
const int kPreviewSliceMs = 10;

// The start button's text doubles as the dialog's mode: updateButtons and onStartUploadClicked
// compare it with these constants, so changing one text changes behaviour; kConfirm marks the
// confirm-only mode.
const QString kConfirm = QStringLiteral("确定");
const QString kDone = QStringLiteral("完成");
const QString kStart = QStringLiteral("开始上传");
const QString kRestart = QStringLiteral("重新上传");
const QString kRunning = QStringLiteral("正在上传");

// Selectors reach child widgets by object name, so renaming btnStartUpload, labelSummary or
// labelProgress in the form drops their styling.
const char kStyleSheet[]
    = "QDialog#UploadPhotoListDialog{background:#FFFFFF;}"
      "QDialog#UploadPhotoListDialog QLabel#labelSummary{color:#4A5568;font-size:12px;padding:2px 0 4px 0;}"
      "QDialog#UploadPhotoListDialog QLabel#labelProgress{color:#718096;font-size:12px;min-width:48px;}"
      "QDialog#UploadPhotoListDialog QTableWidget{background:#FFFFFF;border:1px solid "
      "#E5E7EB;border-radius:3px;"
      "gridline-color:transparent;outline:0;font-size:12px;selection-background-color:#EBF2FF;"
      "selection-color:#1A202C;}"
      "QDialog#UploadPhotoListDialog QTableWidget::item{padding:2px 6px;}"
      "QDialog#UploadPhotoListDialog QHeaderView::section{background:#F7F8FA;color:#4A5568;padding:5px 6px;"
      "border:none;border-bottom:1px solid #E5E7EB;border-right:1px solid #EEF0F4;font-size:12px;"
      "font-weight:normal;}"
      "QDialog#UploadPhotoListDialog QPushButton{min-height:0px;max-height:26px;padding:2px 10px;"
      "border:1px solid #D1D5DB;border-radius:3px;background:#FFFFFF;color:#374151;font-size:12px;}"
      "QDialog#UploadPhotoListDialog QPushButton:hover{background:#F3F4F6;border-color:#C4C9D2;}"
      "QDialog#UploadPhotoListDialog QPushButton:pressed{background:#E5E7EB;}"
      "QDialog#UploadPhotoListDialog QPushButton:disabled{color:#A0AEC0;background:#F9FAFB;"
      "border-color:#E5E7EB;}"
      "QDialog#UploadPhotoListDialog QPushButton#btnStartUpload{background:#3B82F6;color:#FFFFFF;"
      "border:1px solid #3B82F6;padding:2px 14px;}"
      "QDialog#UploadPhotoListDialog "
      "QPushButton#btnStartUpload:hover{background:#2563EB;border-color:#2563EB;}"
      "QDialog#UploadPhotoListDialog QPushButton#btnStartUpload:disabled{background:#93C5FD;"
      "border-color:#93C5FD;color:#F8FAFC;}"
      "QDialog#UploadPhotoListDialog QProgressBar{border:1px solid #E5E7EB;border-radius:2px;"
      "background:#F3F4F6;text-align:center;max-height:14px;min-height:14px;font-size:11px;color:#4A5568;}"
      "QDialog#UploadPhotoListDialog QProgressBar::chunk{background:#3B82F6;border-radius:1px;}"
      "QDialog#UploadPhotoListDialog QScrollBar:vertical{width:8px;background:transparent;margin:0;}"
      "QDialog#UploadPhotoListDialog QScrollBar::handle:vertical{background:#D1D5DB;border-radius:4px;"
      "min-height:24px;}"
      "QDialog#UploadPhotoListDialog QScrollBar::add-line:vertical,"
      "QDialog#UploadPhotoListDialog QScrollBar::sub-line:vertical{height:0;}";

// Square kPreviewSide pixmap in one fill colour with the text centred in 8-point type; backs the
// missing and loading icons.
QPixmap placeholder(const QColor &fill, const QColor &ink, const QString &text)
{
    QPixmap pixmap(kPreviewSide, kPreviewSide);
    pixmap.fill(fill);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return pixmap;
}

QTableWidgetItem *centredCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setTextAlignment(Qt::AlignCenter);
    return cell;
}

// Pending and Ready both mean still to upload; nextUploadIndex picks such rows before anything
// else.
bool waiting(int status)
{
    return status == UploadPhotoListDialog::Pending || status == UploadPhotoListDialog::Ready;
}
} // namespace

// The table is filled here, so the dialog is populated before it is shown; the transport and
// preview timer are parented to the dialog.
UploadPhotoListDialog::UploadPhotoListDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UploadPhotoListDialog)
    , manager(new UploadTransport(this))
    , previewTimer(new QTimer(this))
{
    ui->setupUi(this);
    initUi();
    loadImageList();
}

// Both stop flags are set before the reply is abandoned: a running rebuild task checks rebuildStop
// between files, and its queued results reach the dialog only through a QPointer, so they are
// dropped once it is gone.
UploadPhotoListDialog::~UploadPhotoListDialog()
{
    cancelRequested = true;
    *rebuildStop = true;
    UploadRequest::abandon(currentReply, this);
    currentReply = nullptr;
    delete ui;
}

void UploadPhotoListDialog::initUi()
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(scaledPixels(820), scaledPixels(560));
    setStyleSheet(QString::fromUtf8(kStyleSheet));

    QHeaderView *header = ui->tableWidget->horizontalHeader();
    header->setFixedHeight(28);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Only the name column stretches; the other four keep the fixed widths set below.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    // Indexed by column number; the 0 for column 1 is never read, since the loop skips the
    // stretched column.
    const int widths[] = { 64, 0, 88, 64, 56 };
    for (int column : { 0, 2, 3, 4 })
        header->resizeSection(column, widths[column]);
    ui->tableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed 56-pixel rows leave room for the 48-pixel preview; visibleRange divides by this size
    // to estimate rows on screen.
    ui->tableWidget->verticalHeader()->setDefaultSectionSize(56);

    // Made once here and shared by all rows that show a placeholder.
    missingPixmap = placeholder(QColor(254, 242, 242), QColor(220, 38, 38), QStringLiteral("无"));
    loadingPixmap = placeholder(QColor(243, 244, 246), QColor(156, 163, 175), QStringLiteral("..."));

    previewTimer->setSingleShot(true);
    previewTimer->setInterval(kPreviewDelayMs);

    connect(ui->btnStartUpload, &QPushButton::clicked, this, &UploadPhotoListDialog::onStartUploadClicked);
    connect(ui->btnCancel, &QPushButton::clicked, this, &UploadPhotoListDialog::onCancelClicked);
    connect(
        ui->btnGenerateThumb, &QPushButton::clicked, this, &UploadPhotoListDialog::onGenerateThumbClicked);
    connect(ui->btnRetryFailed, &QPushButton::clicked, this, &UploadPhotoListDialog::onRetryFailedClicked);
    connect(ui->tableWidget, &QTableWidget::cellClicked, this, &UploadPhotoListDialog::onTableCellClicked);
    connect(ui->tableWidget->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &UploadPhotoListDialog::onScrollChanged);
    connect(previewTimer, &QTimer::timeout, this, &UploadPhotoListDialog::onLoadVisibleThumbs);
}

// Clears the list and rebuilds it from ImageData; items and table rows are filled in the same
// order, which every row index in the file relies on.
void UploadPhotoListDialog::loadImageList()
{
    items.clear();
    ui->tableWidget->setRowCount(0);
    previewTimer->stop();

    // Without the fine-image folder the dialog turns confirm-only: the start button reads kConfirm
    // and clicking it finishes with success, uploading nothing.
    if (!FileOperation::isDirExist(DirServer::getFineImagePath())) {
        enterConfirmOnly(QStringLiteral("未找到照片存储路径，可直接确定继续提交。"));
        return;
    }
    const QStringList paths = ImageData::getInstance()->getFine100Image();
    QTableWidget *table = ui->tableWidget;
    // Updates are off while the rows are filled, so the table repaints once rather than once per
    // cell.
    table->setUpdatesEnabled(false);
    table->setRowCount(paths.size());
    for (int row = 0; row < paths.size(); ++row) {
        UploadItem item;
        item.path = paths.at(row);
        item.fileName = FileOperation::getFileName(item.path);
        item.kind = UploadRequest::kindOf(item.path);
        // Anything that is not a finished photo counts as a mark or crop; those are never rebuilt
        // when missing.
        item.isMarkOrCrop = item.kind != UploadRequest::Kind::FinishedPhoto;
        // Status comes from whether the file exists now; Missing rows get the missing icon and "-"
        // at once, others the loading icon until the lazy loader decodes them.
        item.status = FileOperation::isFileExist(item.path) ? Ready : Missing;
        items.append(item);

        auto *preview = new QTableWidgetItem;
        preview->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        preview->setTextAlignment(Qt::AlignCenter);
        preview->setIcon(item.status == Missing ? missingPixmap : loadingPixmap);
        // Columns: 0 preview, 1 name with the full path as tooltip, 2 status, 3 percent, 4 action
        // text in blue, filled with 重传 for failed rows.
        table->setItem(row, 0, preview);

        auto *name = new QTableWidgetItem(item.fileName);
        name->setToolTip(plainToolTip(item.path));
        table->setItem(row, 1, name);

        const UploadStatus status = UploadStatus(item.status);
        auto *statusCell = centredCell(statusText(status));
        statusCell->setForeground(statusColor(status));
        table->setItem(row, 2, statusCell);
        table->setItem(
            row, 3, centredCell(item.status == Missing ? QStringLiteral("-") : QStringLiteral("0%")));
        auto *action = centredCell(QString());
        action->setForeground(QColor(47, 107, 255));
        table->setItem(row, 4, action);
    }
    table->setUpdatesEnabled(true);

    // An empty order also goes confirm-only, with the table left empty.
    if (items.isEmpty()) {
        enterConfirmOnly(QStringLiteral("订单未选择照片，确定要继续提交吗？"));
        return;
    }
    ui->progressBar->setMaximum(items.size());
    ui->progressBar->setValue(0);
    refreshSummary();
    updateButtons();
    // Previews of the rows in view load after the timer delay, not during construction.
    scheduleLoadVisibleThumbs();
}

// Progress widgets are hidden and the side buttons disabled; updateButtons returns early once the
// start text is kConfirm, so this state stays for the dialog's life.
void UploadPhotoListDialog::enterConfirmOnly(const QString &text)
{
    ui->labelSummary->setText(text);
    ui->btnStartUpload->setText(kConfirm);
    ui->btnGenerateThumb->setEnabled(false);
    ui->btnRetryFailed->setEnabled(false);
    ui->progressBar->hide();
    ui->labelProgress->hide();
}

// The fallback after the switch covers ints cast to UploadStatus that match no enumerator.
QString UploadPhotoListDialog::statusText(UploadStatus status) const
{
    switch (status) {
    case Pending:
    case Ready:
        return QStringLiteral("待上传");
    case Missing:
        return QStringLiteral("文件不存在");
    case Uploading:
        return QStringLiteral("上传中");
    case Success:
        return QStringLiteral("成功");
    case Failed:
        return QStringLiteral("失败");
    }
    return QStringLiteral("未知");
}

// Pending and Ready fall through to the neutral grey below.
QColor UploadPhotoListDialog::statusColor(UploadStatus status) const
{
    switch (status) {
    case Missing:
    case Failed:
        return QColor(200, 70, 70);
    case Uploading:
        return QColor(40, 100, 220);
    case Success:
        return QColor(30, 150, 80);
    case Pending:
    case Ready:
        break;
    }
    return QColor(80, 90, 110);
}

// Takes an int because items store their status as int.
int UploadPhotoListDialog::countOf(int status) const
{
    return int(std::count_if(
        items.cbegin(), items.cend(), [status](const UploadItem &item) { return item.status == status; }));
}

int UploadPhotoListDialog::missingCount() const
{
    return countOf(Missing);
}

int UploadPhotoListDialog::successCount() const
{
    return countOf(Success);
}

int UploadPhotoListDialog::failedCount() const
{
    return countOf(Failed);
}

// Uploading counts as still to go, so the summary's 待上传 includes the row in flight and
// updateButtons sees work while a run is on.
int UploadPhotoListDialog::readyOrPendingCount() const
{
    return countOf(Pending) + countOf(Ready) + countOf(Uploading);
}

// Kinds are counted each call; example: 10 photos with 2 marks and 1 crop show 成品 7, and with 4
// sent the label reads 4/10.
void UploadPhotoListDialog::refreshSummary()
{
    int marks = 0;
    int crops = 0;
    for (const UploadItem &item : qAsConst(items)) {
        marks += item.kind == UploadRequest::Kind::Mark;
        crops += item.kind == UploadRequest::Kind::Crop;
    }
    const int total = items.size();
    const int done = successCount();
    ui->labelSummary->setText(QStringLiteral(
        "照片总计：%1 张，成品：%2 张，标注：%3 张，裁剪：%4 张 | 待上传：%5，成功：%6，失败：%7，不存在：%8")
                                  .arg(total)
                                  .arg(total - marks - crops)
                                  .arg(marks)
                                  .arg(crops)
                                  .arg(readyOrPendingCount())
                                  .arg(done)
                                  .arg(failedCount())
                                  .arg(missingCount()));
    ui->labelProgress->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    // Maximum kept at 1 or more: with 0 photos a 0..0 range would make QProgressBar show its busy
    // animation.
    ui->progressBar->setMaximum(std::max(total, 1));
    ui->progressBar->setValue(done);
}

// Precedence is uploading, then rows still waiting, then failed rows, else done; example: idle
// with 0 waiting and 2 failed gives 重新上传 and 关闭.
void UploadPhotoListDialog::updateButtons()
{
    if (ui->btnStartUpload->text() == kConfirm)
        return;
    // Start is disabled while uploading or rebuilding; cancel stays enabled so a run can still be
    // stopped.
    const bool idle = !uploading && !rebuilding;
    ui->btnGenerateThumb->setEnabled(idle && missingCount() > 0);
    ui->btnRetryFailed->setEnabled(idle && failedCount() > 0);

    QString start = kDone;
    QString cancel = QStringLiteral("关闭");
    if (uploading) {
        start = kRunning;
        cancel = QStringLiteral("取消上传");
    } else if (readyOrPendingCount() > 0) {
        start = kStart;
        cancel = QStringLiteral("取消");
    } else if (failedCount() > 0) {
        start = kRestart;
    }
    ui->btnStartUpload->setText(start);
    ui->btnStartUpload->setEnabled(idle);
    ui->btnCancel->setText(cancel);
}

// Brings one row's cells in line with its item: "-" for Missing, 100% for Success, else the stored
// percent; the status tooltip carries the problem only for Failed rows.
void UploadPhotoListDialog::refreshRow(int row)
{
    if (row < 0 || row >= items.size())
        return;
    QTableWidget *table = ui->tableWidget;
    const UploadStatus status = UploadStatus(items.at(row).status);
    if (QTableWidgetItem *cell = table->item(row, 2)) {
        cell->setText(statusText(status));
        cell->setForeground(statusColor(status));
        cell->setToolTip(status == Failed ? items.at(row).problem : QString());
    }
    if (QTableWidgetItem *cell = table->item(row, 3)) {
        cell->setText(status == Missing ? QStringLiteral("-")
                : status == Success     ? QStringLiteral("100%")
                                        : QStringLiteral("%1%").arg(items.at(row).progress));
    }
    if (QTableWidgetItem *cell = table->item(row, 4))
        cell->setText(status == Failed && !uploading ? QStringLiteral("重传") : QString());

    if (status == Missing) {
        if (QTableWidgetItem *cell = table->item(row, 0))
            cell->setIcon(missingPixmap);
        // Missing rows are marked loaded so the lazy loader never tries to decode them.
        items[row].previewLoaded = true;
    } else if (!items.at(row).previewLoaded) {
        // Rows away from the view wait for the lazy loader, so a reset of many rows decodes nothing.
        const QPair<int, int> range = visibleRange();
        if (row >= range.first && row <= range.second)
            loadPreviewForRow(row);
    }
}

// Called whenever uploading flips, because 重传 is shown only while no run is going.
void UploadPhotoListDialog::refreshActionCells()
{
    for (int row = 0; row < items.size(); ++row) {
        if (QTableWidgetItem *cell = ui->tableWidget->item(row, 4))
            cell->setText(items.at(row).status == Failed && !uploading ? QStringLiteral("重传") : QString());
    }
}

// Starting a running single-shot timer pushes it back to the full delay.
void UploadPhotoListDialog::scheduleLoadVisibleThumbs()
{
    if (!items.isEmpty())
        previewTimer->start(kPreviewDelayMs);
}

void UploadPhotoListDialog::onScrollChanged(int value)
{
    Q_UNUSED(value)
    scheduleLoadVisibleThumbs();
}

// Hit-tests the viewport's top and bottom pixel for rows, then widens by two rows each side,
// clamped to the list; example: rows 5 to 14 of 100 give 3 to 16. With no hit, as before layout,
// it estimates: a 560-pixel viewport of 56-pixel rows gives rows 0 to 12.
QPair<int, int> UploadPhotoListDialog::visibleRange() const
{
    const QTableWidget *table = ui->tableWidget;
    const int count = items.size();
    const int height = table->viewport()->height();
    int first = table->indexAt(QPoint(1, 1)).row();
    int last = table->indexAt(QPoint(1, std::max(1, height - 2))).row();
    if (first < 0 && last < 0) {
        first = 0;
        last = std::min(count - 1, height / std::max(1, table->verticalHeader()->defaultSectionSize()) + 2);
    } else {
        first = std::max(first, 0);
        // When only the bottom misses, the list ends above the viewport bottom and the range
        // shrinks to the first row before widening.
        last = std::max(last < 0 ? first : last, first);
    }
    return { std::max(0, first - 2), std::min(count - 1, last + 2) };
}

// Loads unloaded previews in view until the slice is spent, then restarts the timer at 0, so the
// event loop runs between passes and the rest load on the next one.
void UploadPhotoListDialog::onLoadVisibleThumbs()
{
    if (items.isEmpty())
        return;
    const QPair<int, int> range = visibleRange();
    // A mark's preview is decoded from its full file; a screenful of them would hold the
    // window for a while, so what the time slice leaves over follows on the next pass.
    QElapsedTimer slice;
    slice.start();
    ui->tableWidget->setUpdatesEnabled(false);
    for (int row = range.first; row <= range.second; ++row) {
        if (items.at(row).previewLoaded)
            continue;
        // Checked before each decode, so a pass loads at least one row even when a single decode
        // outlasts the slice.
        if (slice.elapsed() >= kPreviewSliceMs) {
            previewTimer->start(0);
            break;
        }
        loadPreviewForRow(row);
    }
    ui->tableWidget->setUpdatesEnabled(true);
}

// Decodes one row's preview once; file existence is checked again because a file may vanish after
// the list was built.
void UploadPhotoListDialog::loadPreviewForRow(int row)
{
    if (row < 0 || row >= items.size() || items.at(row).previewLoaded)
        return;
    QTableWidgetItem *cell = ui->tableWidget->item(row, 0);
    if (!cell)
        return;
    const UploadItem &item = items.at(row);
    cell->setIcon(
        item.status == Missing || !FileOperation::isFileExist(item.path) ? missingPixmap : loadPreview(item));
    items[row].previewLoaded = true;
}

// A finished photo may show its 100-pixel thumbnail when the full file is gone; a mark or crop
// needs its own file. A null image leaves the loading icon, and the caller still marks the row
// loaded so it is not retried.
QPixmap UploadPhotoListDialog::loadPreview(const UploadItem &item) const
{
    const QString small = DirServer::getFineImageThumbPath100() + item.fileName;
    if (!FileOperation::isFileExist(item.path) && (item.isMarkOrCrop || !FileOperation::isFileExist(small)))
        return missingPixmap;
    const QImage picture
        = UploadThumbnails::preview(item.path, item.fileName, !item.isMarkOrCrop, kPreviewSide);
    return picture.isNull() ? loadingPixmap : QPixmap::fromImage(picture);
}

QString UploadPhotoListDialog::findOriginalPath(const QString &fileName) const
{
    return UploadThumbnails::findOriginal(UploadThumbnails::Folders::ofOpenOrder(), fileName);
}

// The task gets copies of row, path and name and the folders resolved here, so it reads no dialog
// state; it posts one queued result per file and a final done call carrying the reason and the
// runNumber at start.
void UploadPhotoListDialog::startRebuild(const QList<int> &rows, RebuildFor reason)
{
    struct Row {
        int row;
        QString path;
        QString fileName;
    };
    QList<Row> work;
    for (int row : rows)
        work.append({ row, items.at(row).path, items.at(row).fileName });
    rebuilding = true;
    updateButtons();
    const UploadThumbnails::Folders folders = UploadThumbnails::Folders::ofOpenOrder();
    const QPointer<UploadPhotoListDialog> dialog(this);
    // The task's copy of the shared_ptr keeps the flag alive after the dialog is destroyed; the
    // destructor sets it.
    const std::shared_ptr<std::atomic<bool>> stop = rebuildStop;
    const int run = runNumber;
    // Results go to the application, which outlives the dialog, and find the dialog again there.
    QThreadPool::globalInstance()->start([work, folders, dialog, stop, reason, run] {
        for (const Row &row : work) {
            // Checked only between files: a rebuild already under way finishes, and its result is
            // dropped if the dialog is gone.
            if (*stop)
                return;
            const UploadThumbnails::Rebuilt rebuilt
                = UploadThumbnails::rebuild(folders, row.path, row.fileName);
            QMetaObject::invokeMethod(
                qApp,
                [dialog, row, rebuilt] {
                    if (dialog)
                        dialog->onThumbRebuilt(row.row, rebuilt);
                },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            qApp,
            [dialog, reason, run] {
                if (dialog)
                    dialog->onRebuildDone(reason, run);
            },
            Qt::QueuedConnection);
    });
}

// Made puts the row back to Ready with its preview reloaded from the new file; NoOriginal leaves
// it Missing.
void UploadPhotoListDialog::applyRebuilt(int row, const UploadThumbnails::Rebuilt &rebuilt)
{
    UploadItem &item = items[row];
    switch (rebuilt.outcome) {
    case UploadThumbnails::Outcome::Made:
        item.status = Ready;
        item.progress = 0;
        item.problem.clear();
        item.previewLoaded = false;
        break;
    case UploadThumbnails::Outcome::NoOriginal:
        item.status = Missing;
        break;
    case UploadThumbnails::Outcome::Refused:
        // The photo is there but gives no sound copy: a failure to be seen, not a file that is absent.
        item.status = Failed;
        item.problem = rebuilt.problem;
        break;
    }
}

// Counters and problems feed the message that onRebuildDone shows after a button rebuild.
void UploadPhotoListDialog::onThumbRebuilt(int row, const UploadThumbnails::Rebuilt &rebuilt)
{
    if (row < 0 || row >= items.size())
        return;
    applyRebuilt(row, rebuilt);
    if (rebuilt.outcome == UploadThumbnails::Outcome::Made) {
        // Cleared on success so a later run may try this row again.
        items[row].generateTried = false;
        ++generated;
    } else {
        ++notGenerated;
        if (!rebuilt.problem.isEmpty())
            rebuildProblems << QStringLiteral("%1：%2").arg(items.at(row).fileName, rebuilt.problem);
    }
    refreshRow(row);
}

// A Run rebuild serves one row inside an upload run: counters clear without a message, and the run
// resumes at currentIndex. A Button rebuild ends with a message; example: 3 made and 1 not gives
// 已生成 3 张…仍有 1 张.
void UploadPhotoListDialog::onRebuildDone(RebuildFor reason, int run)
{
    rebuilding = false;
    if (reason == RebuildFor::Run) {
        generated = 0;
        notGenerated = 0;
        rebuildProblems.clear();
        refreshSummary();
        // A cancelled run, a finished one, or one whose number changed since the rebuild began
        // only refreshes the buttons.
        if (!uploading || cancelRequested || run != runNumber) {
            updateButtons();
            return;
        }
        const int row = currentIndex;
        // If applyRebuilt left the row Missing or Failed, nothing is posted and the run moves on.
        if (items.at(row).status == Ready) {
            if (!FileOperation::isFileExist(items.at(row).path)) {
                // Made and gone again at once: tried, or the run would pick the row for ever.
                items[row].generateTried = true;
                skipRow(row, Missing);
            } else if (postRow(row) == RowTurn::Posted) {
                return;
            }
        }
        // A whole-list run picks its next row from the top; a single-row run ends through
        // startUploadAt(-1).
        startUploadAt(batch ? nextUploadIndex(0) : -1);
        return;
    }

    refreshSummary();
    updateButtons();
    QString text;
    if (generated == 0 && notGenerated > 0)
        text = QStringLiteral("未能生成成品缩略图。请确认原图是否存在于「成品」或「汰片」文件夹。");
    else if (generated + notGenerated > 0)
        text = QStringLiteral("已生成 %1 张成品缩略图，仍有 %2 张找不到原图。")
                   .arg(generated)
                   .arg(notGenerated);
    // Photos that are there but could not be used are named with the reason.
    if (!text.isEmpty() && !rebuildProblems.isEmpty())
        text += QStringLiteral("\n\n") + rebuildProblems.mid(0, kMaxListedMissing).join(QLatin1Char('\n'));
    // Cleared after the text is built, so the next press counts from zero.
    generated = 0;
    notGenerated = 0;
    rebuildProblems.clear();
    if (!text.isEmpty())
        MessageBox::information(this, QStringLiteral("提示"), text);
}

// Missing marks and crops as 标注 or 裁剪 plus file name; these are the rows a rebuild skips.
QStringList UploadPhotoListDialog::missingMarkOrCropNames() const
{
    QStringList names;
    for (const UploadItem &item : items) {
        if (item.status == Missing && item.isMarkOrCrop) {
            names.append(QStringLiteral("%1：%2").arg(
                item.kind == UploadRequest::Kind::Mark ? QStringLiteral("标注") : QStringLiteral("裁剪"),
                item.fileName));
        }
    }
    return names;
}

// Lists at most kMaxListedMissing names, adding a total line when there are more.
void UploadPhotoListDialog::tipMissingMarkOrCrop()
{
    const QStringList names = missingMarkOrCropNames();
    if (names.isEmpty())
        return;
    QString list = names.mid(0, kMaxListedMissing).join(QLatin1Char('\n'));
    if (names.size() > kMaxListedMissing)
        list += QStringLiteral("\n... 等共 %1 张").arg(names.size());
    MessageBox::warning(this, QStringLiteral("提示"),
        QStringLiteral("以下标注/裁剪照片不存在，不会自动生成：\n\n%1").arg(list), QMessageBox::Ok,
        QMessageBox::Ok);
}

// The warning is modal and runs a nested event loop, so the dialog may be destroyed or a run
// started meanwhile; both are checked again after it. Only Missing finished photos are rebuilt.
void UploadPhotoListDialog::onGenerateThumbClicked()
{
    if (uploading || rebuilding)
        return;
    QPointer<UploadPhotoListDialog> alive(this);
    tipMissingMarkOrCrop();
    if (!alive || uploading || rebuilding)
        return;
    QList<int> rows;
    for (int row = 0; row < items.size(); ++row) {
        if (items.at(row).status == Missing && !items.at(row).isMarkOrCrop)
            rows.append(row);
    }
    if (rows.isEmpty()) {
        refreshSummary();
        updateButtons();
        return;
    }
    generated = 0;
    notGenerated = 0;
    rebuildProblems.clear();
    startRebuild(rows, RebuildFor::Button);
    // Shown until onRebuildDone calls refreshSummary.
    ui->labelSummary->setText(QStringLiteral("正在生成缩略图..."));
}

// Waiting rows and untried Missing finished photos qualify; missing marks and crops and tried rows
// are passed over, so each vanished finished photo gets one rebuild per run. Example: Success,
// missing mark, Ready gives 2.
int UploadPhotoListDialog::nextUploadIndex(int from) const
{
    for (int row = std::max(from, 0); row < items.size(); ++row) {
        const UploadItem &item = items.at(row);
        if (waiting(item.status))
            return row;
        if (item.status == Missing && !item.isMarkOrCrop && !item.generateTried)
            return row;
    }
    return -1;
}

// Status is re-read from disk and generateTried cleared, so a Missing finished photo may be
// rebuilt again.
void UploadPhotoListDialog::resetForRetry(int row)
{
    UploadItem &item = items[row];
    item.generateTried = false;
    item.problem.clear();
    item.status = FileOperation::isFileExist(item.path) ? Ready : Missing;
    item.progress = 0;
    refreshRow(row);
}

// The new runNumber marks earlier rebuild results as stale; wholeList selects a batch run that
// picks rows until none remain.
void UploadPhotoListDialog::beginRun(bool wholeList)
{
    ++runNumber;
    cancelRequested = false;
    uploading = true;
    batch = wholeList;
    updateButtons();
    refreshActionCells();
}

// The button text decides: confirm or done finishes; restart first resets Failed and Missing rows.
// With nothing to pick, the dialog finishes only if every row succeeded.
void UploadPhotoListDialog::onStartUploadClicked()
{
    if (rebuilding)
        return;
    const QString text = ui->btnStartUpload->text();
    if (text == kConfirm || text == kDone) {
        finishWithSuccess();
        return;
    }
    if (uploading)
        return;
    if (text == kRestart) {
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).status == Failed || items.at(row).status == Missing)
                resetForRetry(row);
        }
    }
    const int first = nextUploadIndex(0);
    if (first < 0) {
        if (successCount() == items.size())
            finishWithSuccess();
        else
            MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("没有可上传的照片。"));
        return;
    }
    QPointer<UploadPhotoListDialog> alive(this);
    // The modal warning's nested event loop may close the dialog or change the flags, hence the
    // recheck.
    tipMissingMarkOrCrop();
    if (!alive || uploading || rebuilding)
        return;
    beginRun(true);
    startUploadAt(first);
}

// Resets Missing rows as well, so files that reappeared or can be rebuilt join the run.
void UploadPhotoListDialog::onRetryFailedClicked()
{
    if (uploading || rebuilding || failedCount() == 0)
        return;
    for (int row = 0; row < items.size(); ++row) {
        if (items.at(row).status == Failed || items.at(row).status == Missing)
            resetForRetry(row);
    }
    beginRun(true);
    const int first = nextUploadIndex(0);
    if (first >= 0) {
        startUploadAt(first);
        return;
    }
    // beginRun set uploading with no request posted; undone when no row qualifies, as when all
    // reset rows are missing marks or crops.
    uploading = false;
    updateButtons();
    refreshActionCells();
}

// Only the action cell of a Failed row, while idle; the single-row run ends after this row without
// the summary box.
void UploadPhotoListDialog::onTableCellClicked(int row, int column)
{
    if (uploading || rebuilding || column != 4 || row < 0 || row >= items.size()
        || items.at(row).status != Failed)
        return;
    resetForRetry(row);
    beginRun(false);
    startUploadAt(row);
}

// When idle this closes the dialog; during a run the row in flight turns Failed.
void UploadPhotoListDialog::onCancelClicked()
{
    if (!uploading) {
        close();
        return;
    }
    cancelRequested = true;
    // Let go of the reply here, so that nothing it still reports can touch a row or a later run.
    UploadRequest *reply = currentReply;
    currentReply = nullptr;
    UploadRequest::abandon(reply, this);
    uploading = false;
    // A row being rebuilt is still Missing, not Uploading, and is left as it is; its rebuild ends
    // seeing cancelRequested.
    if (currentIndex >= 0 && currentIndex < items.size() && items.at(currentIndex).status == Uploading) {
        items[currentIndex].status = Failed;
        refreshRow(currentIndex);
    }
    refreshSummary();
    updateButtons();
}

void UploadPhotoListDialog::startUploadAt(int index)
{
    // A row that ends before a request is posted hands on to the next at once; a loop rather than
    // recursion, as a long list of vanished files would otherwise nest one call per row.
    for (int row = index;;) {
        // -1 from nextUploadIndex, or a cancel, ends the run.
        if (cancelRequested || row < 0 || row >= items.size()) {
            uploadNextOrFinish();
            return;
        }
        const RowTurn turn = takeTurn(row);
        if (turn != RowTurn::Skipped)
            return;
        row = batch ? nextUploadIndex(0) : -1;
    }
}

// currentIndex is set first, since the progress, error, finish and rebuild handlers all read it.
// Posted and Rebuilding wait for a later signal; Skipped lets startUploadAt move on at once.
UploadPhotoListDialog::RowTurn UploadPhotoListDialog::takeTurn(int index)
{
    currentIndex = index;
    if (QTableWidgetItem *name = ui->tableWidget->item(index, 1))
        ui->tableWidget->scrollToItem(name, QAbstractItemView::EnsureVisible);
    if (FileOperation::isFileExist(items.at(index).path))
        return postRow(index);
    // Marked as tried, or the run would pick the row again and again.
    items[index].generateTried = true;
    if (items.at(index).isMarkOrCrop)
        return skipRow(index, Missing);
    // Only the cell shows 生成缩略图; the item stays Missing until refreshRow rewrites the cell with
    // the result.
    if (QTableWidgetItem *cell = ui->tableWidget->item(index, 2)) {
        cell->setText(QStringLiteral("生成缩略图"));
        cell->setForeground(statusColor(Uploading));
    }
    startRebuild({ index }, RebuildFor::Run);
    return RowTurn::Rebuilding;
}

UploadPhotoListDialog::RowTurn UploadPhotoListDialog::skipRow(int index, int status)
{
    items[index].status = status;
    refreshRow(index);
    refreshSummary();
    return RowTurn::Skipped;
}

// currentReply names the one request whose signals count; the handlers compare sender() with it.
UploadPhotoListDialog::RowTurn UploadPhotoListDialog::postRow(int index)
{
    items[index].status = Uploading;
    items[index].progress = 0;
    items[index].problem.clear();
    refreshRow(index);
    refreshSummary();
    UploadRequest *reply = UploadRequest::post(manager, items.at(index).path, index);
    currentReply = reply;
    connect(reply, &UploadRequest::errorOccurred, this, &UploadPhotoListDialog::upLoadError);
    connect(reply, &UploadRequest::uploadProgress, this, &UploadPhotoListDialog::uploadProcess);
    connect(reply, &UploadRequest::finished, this, &UploadPhotoListDialog::slot_requestFinished);
    return RowTurn::Posted;
}

// An empty problem keeps the one already stored.
void UploadPhotoListDialog::fail(int row, const QString &problem)
{
    items[row].status = Failed;
    if (!problem.isEmpty())
        items[row].problem = problem;
    qCDebug(lcDelivery).noquote() << "上传失败:" << items.at(row).path << items.at(row).problem;
}

// Example: 512 of 2048 bytes gives 25%; a total below 1 is skipped, which covers an unknown size
// and division by zero.
void UploadPhotoListDialog::uploadProcess(qint64 bytesSent, qint64 bytesTotal)
{
    if (sender() != currentReply || currentIndex < 0 || currentIndex >= items.size() || bytesTotal < 1)
        return;
    const int percent = int(qBound<qint64>(0, bytesSent * 100 / bytesTotal, 100));
    items[currentIndex].progress = percent;
    if (QTableWidgetItem *cell = ui->tableWidget->item(currentIndex, 3))
        cell->setText(QStringLiteral("%1%").arg(percent));
}

// The row turns Failed here, but finished still follows for the same reply and makes the final
// decision.
void UploadPhotoListDialog::upLoadError(QNetworkReply::NetworkError code)
{
    qCDebug(lcDelivery) << "上传失败===" << code;
    if (sender() != currentReply || cancelRequested || currentIndex < 0 || currentIndex >= items.size())
        return;
    fail(currentIndex, currentReply->errorString());
    refreshRow(currentIndex);
    refreshSummary();
}

// Every finished reply is deleted, stale ones included; only the current one's result is applied.
void UploadPhotoListDialog::slot_requestFinished()
{
    auto *reply = qobject_cast<UploadRequest *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply != currentReply)
        return;
    currentReply = nullptr;
    if (cancelRequested) {
        uploading = false;
        updateButtons();
        return;
    }
    // Success needs UploadRequest::succeeded to accept the network error, HTTP status and body
    // together; an answer it rejects fails with the fallback text when the reply gives none.
    const bool sent = UploadRequest::succeeded(reply->error(), reply->httpStatus(), reply->readAll());
    if (currentIndex >= 0 && currentIndex < items.size()) {
        UploadItem &item = items[currentIndex];
        if (sent) {
            item.status = Success;
            item.progress = 100;
        } else if (item.status != Missing) {
            fail(currentIndex,
                reply->errorString().isEmpty() ? QStringLiteral("服务器未确认收到照片")
                                               : reply->errorString());
        }
        refreshRow(currentIndex);
        refreshSummary();
    }
    // A batch run continues from the top; a single-row run ends.
    startUploadAt(batch ? nextUploadIndex(0) : -1);
}

// Ends a run: all rows sent finishes the dialog; a batch run with nothing left waiting shows the
// counts.
void UploadPhotoListDialog::uploadNextOrFinish()
{
    uploading = false;
    refreshSummary();
    updateButtons();
    // Rows that failed while the run went on get their "重传" cell now.
    refreshActionCells();
    if (items.isEmpty())
        return;
    if (successCount() == items.size()) {
        finishWithSuccess();
        return;
    }
    if (batch && readyOrPendingCount() == 0) {
        QPointer<UploadPhotoListDialog> alive(this);
        MessageBox::information(this, QStringLiteral("提示"),
            QStringLiteral("上传结束：成功 %1，失败 %2，不存在 %3。")
                .arg(successCount())
                .arg(failedCount())
                .arg(missingCount()),
            QMessageBox::Ok, QMessageBox::Ok);
        // The box is modal; the dialog may be gone once it returns.
        if (!alive)
            return;
    }
    batch = false;
}

// successEmitted keeps upLoadSuccess to one emission; a slot on it may delete the dialog, so close
// runs only if it still exists.
void UploadPhotoListDialog::finishWithSuccess()
{
    QPointer<UploadPhotoListDialog> alive(this);
    if (!successEmitted) {
        successEmitted = true;
        emit upLoadSuccess();
    }
    if (alive)
        close();
}
