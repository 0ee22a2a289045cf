// The album panel's selection by name and the moves that act on it: reject to 汰片, recover to 成品
// or 设计, design and raw deletion, the move log, and the photo shown after a move.

#include "selection/photooperation.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/movicedialog.h"
#include "photos/imagedata.h"
#include "selection/albumtablefill.h"
#include "selection/selectionlogging.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QNetworkReply>
#include <QStandardItemModel>
#include <QTableView>

QStringList PhotoOperation::GetSelectedItems(bool refuseUsed)
{
    struct Selected {
        QString name;
        QString marks;
    };
    QList<Selected> selected;
    // The names are read from the table's rows.
    m_tableFill->finish();
    if (isThumbnailView) {
        const QList<QListWidgetItem *> items = listWidget->selectedItems();
        for (QListWidgetItem *item : items) {
            const int row = listWidget->row(item);
            const QStandardItem *name = tableModel->item(row, 0);
            const QStandardItem *marks = tableModel->item(row, 1);
            if (name)
                selected.append({ name->text(), marks ? marks->text() : QString() });
        }
    } else {
        const QModelIndexList rows = tableView->selectionModel()->selectedRows();
        for (const QModelIndex &row : rows) {
            const QString name = tableModel->item(row.row(), 0)->text();
            selected.append({ name, ImageData::getInstance()->getFineImage(name, SELE_ALL).getProductId() });
        }
    }

    QStringList names;
    for (const Selected &photo : qAsConst(selected)) {
        if (refuseUsed && !photo.marks.trimmed().isEmpty()) {
            MessageBox::information(
                nullptr, QStringLiteral("提示"), QStringLiteral("照片已经被使用，不能删除！"));
            return {};
        }
        names.append(photo.name);
    }
    return names;
}

void PhotoOperation::removeListItem(QStringList names)
{
    if (listWidget->count() == names.size()) {
        listWidget->clear();
        return;
    }
    for (int n = names.size() - 1; n >= 0; --n) {
        // A photo has one row; the lookup also knows the tool tip of a name that looks like markup.
        if (names.at(n).isEmpty())
            continue;
        const int row = thumbRowFor(names.at(n), listWidget->count() - 1);
        if (row < 0)
            continue;
        if (row == listWidget->count() - 1 && listWidget->count() > 1)
            listWidget->setCurrentRow(0);
        delete listWidget->takeItem(row);
    }
}

void PhotoOperation::dropButtonSlot(ButtonUsage use)
{
    // A locked order moves nothing, whichever way the move was asked for.
    if (Config::isLocked)
        return;
    // Rejecting takes finished photos only and recovering rejected ones only: the library moves
    // by name, so a selection of another album would move its namesakes.
    const PHOTOTYPE album = ImageData::getInstance()->getType();
    if (use == USAGE_REJECT && album != PHOTO_FINE)
        return;
    if (use == USAGE_RECOVER && album != PHOTO_DELETED && album != PHOTO_DESIGNDELETED)
        return;

    // The goods-use refusal comes before anything is announced.
    const QStringList names = GetSelectedItems(album != PHOTO_DESIGNDELETED);
    if (names.isEmpty())
        return;
    dropUsage = use;
    m_pendingAlbum = album;
    m_pendingNames = names;

    if (use == USAGE_RECOVER) {
        deletePhotoSlot();
        return;
    }
    if (Config::isDelWarn
        && MessageBox::question(
               this, QStringLiteral("提示"), QStringLiteral("确定要将选中的照片移至 汰片 吗？"))
            != QMessageBox::Yes) {
        m_pendingNames.clear();
        return;
    }
    // The photos move first and the viewer's notice tells of those that moved: a photo that could
    // not move has its own box, never a success word. The notice's end then finds nothing pending.
    const QStringList moved = carryOutPendingMove();
    if (!moved.isEmpty())
        emit showCryPicture(moved);
}

void PhotoOperation::recoverToFinal()
{
    const PHOTOTYPE album = ImageData::getInstance()->getType();
    if (!Config::isLocked && (album == PHOTO_DELETED || album == PHOTO_DESIGNDELETED))
        dropButtonSlot(USAGE_RECOVER);
}

void PhotoOperation::deletePhotoSlot()
{
    carryOutPendingMove();
}

QStringList PhotoOperation::carryOutPendingMove()
{
    // The names confirmed when the move started, once: a second end of a notice moves nothing.
    const QStringList names = m_pendingNames;
    m_pendingNames.clear();
    if (names.isEmpty() || Config::isLocked || ImageData::getInstance()->getType() != m_pendingAlbum)
        return {};
    ImageData *library = ImageData::getInstance();
    const int row = shownViewCurrentRow();

    if (dropUsage == USAGE_REJECT) {
        const QStringList moved = library->fineImageToDeleted(names);
        qCDebug(lcSelection) << "rejected" << moved.size() << "of" << names.size();
        postImageLog(QStringLiteral("1"), getPicPaths(moved));
        removeListItem(moved);
        refreshWholeTable();
        selectAfterMove(row);
        return moved;
    }

    QStringList moved;
    if (m_pendingAlbum == PHOTO_DESIGNDELETED) {
        if (!askBeforeRecover(QStringLiteral("设计")))
            return {};
        moved = library->deletedDesignImageToDesign(names);
    } else {
        if (!askBeforeRecover(QStringLiteral("成品")))
            return {};
        moved = library->deletedImageToFine(names);
        postImageLog(QStringLiteral("2"), getPicPaths(moved));
    }
    qCDebug(lcSelection) << "recovered" << moved.size() << "of" << names.size();
    removeListItem(moved);
    refreshWholeTable();
    if (listWidget->count() == 0) {
        emit SendImage();
        MessageBox::information(this, QStringLiteral("提醒"),
            m_pendingAlbum == PHOTO_DESIGNDELETED ? QStringLiteral("设计汰片已经全部恢复")
                                                  : QStringLiteral("汰片已经全部恢复"),
            QMessageBox::Ok, QMessageBox::Ok);
        return moved;
    }
    selectAfterMove(row);
    return moved;
}

bool PhotoOperation::askBeforeRecover(const QString &target)
{
    QString question;
    if (Config::isRecoverWarn)
        question = QStringLiteral("确定要将选中的照片移至 %1 吗？").arg(target);
    else if (listWidget->count() == 1)
        question = QStringLiteral("是否恢复最后一张至 %1 吗？").arg(target);
    return question.isEmpty()
        || MessageBox::question(this, QStringLiteral("提示"), question) == QMessageBox::Yes;
}

void PhotoOperation::del_designphoto()
{
    if (Config::isLocked || !Config::is_del_design_photo
        || ImageData::getInstance()->getType() != PHOTO_DESIGN)
        return;
    if (Config::is_del_design_prompt
        && MessageBox::question(this, QStringLiteral("提示"), QStringLiteral("确定要删除吗？"))
            != QMessageBox::Yes)
        return;
    const QStringList names = GetSelectedItems(true);
    if (names.isEmpty())
        return;
    const QStringList moved = ImageData::getInstance()->deleteDesignImage(names);
    if (moved.isEmpty())
        return;

    // The notice only tells; the photos are already in 设计汰片.
    MoviceDialog::tip = QStringLiteral("删除完成");
    auto *notice = new MoviceDialog(this);
    notice->move(width() / 2 - 110, height() / 2);
    notice->setWindowModality(Qt::ApplicationModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    connect(notice, &MoviceDialog::finishTipDailog, this, &PhotoOperation::finishTipDailog);
    notice->show();

    const int row = shownViewCurrentRow();
    removeListItem(moved);
    refreshWholeTable();
    selectAfterMove(row);
}

void PhotoOperation::finishTipDailog() { }

void PhotoOperation::deleteRawImage()
{
    if (Config::isLocked || ImageData::getInstance()->getType() != PHOTO_RAW)
        return;
    if (MessageBox::question(nullptr, QString(), QStringLiteral("是否删除照片？\n（注意：删除后无法恢复！）"))
        != QMessageBox::Yes)
        return;
    const QStringList names = GetSelectedItems(true);
    if (names.isEmpty())
        return;
    const QStringList deleted = ImageData::getInstance()->deleteRawImage(names);
    qCDebug(lcSelection) << "raw photos deleted:" << deleted.size() << "of" << names.size();
    const int row = shownViewCurrentRow();
    refreshThumb(true);
    refreshWholeTable();
    selectAfterMove(row);
}

int PhotoOperation::shownViewCurrentRow() const
{
    return isThumbnailView ? listWidget->currentRow() : tableView->currentIndex().row();
}

void PhotoOperation::selectAfterMove(int row)
{
    // The photo that moved up into the place of the first moved one, or the first photo when the
    // moved ones were at the end.
    const int count = listWidget->count();
    if (row >= count)
        row = 0;
    if (row < 0 || row >= count) {
        // Nothing to select: the viewer still shows the library's current photo, not a moved one.
        emit SendImage();
        return;
    }
    if (isThumbnailView) {
        selectThumbRow(row);
        return;
    }
    m_tableFill->finish();
    // The change of the current row shows the photo; the click after it only when the row stayed.
    const QModelIndex index = tableModel->index(row, 0);
    tableView->setCurrentIndex(index);
    emit tableView->clicked(index);
}

QString PhotoOperation::getPicPaths(QStringList names)
{
    return names.join(QLatin1Char(','));
}

void PhotoOperation::postImageLog(QString type, QString picpaths)
{
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("companyid", Config::super_id)
                                .add("uid", Config::manager_id)
                                .add("type", type)
                                .add("picpath", picpaths)
                                .add("order_sample_infoid", Config::order_sample_infoid);
    // The address carries the token; the request log masks it.
    sendForm(Config::update_img_log, body, QStringLiteral("move log"), &PhotoOperation::queryCallBackLog);
}
