// The album panel's selection by name and the thumbnails taken out by name; the moves between
// albums that act on them.

#include "selection/photooperation.h"

#include "core/messagebox.h"
#include "photos/imagedata.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>

QStringList PhotoOperation::GetSelectedItems(bool refuseUsed)
{
    struct Selected {
        QString name;
        QString marks;
    };
    QList<Selected> selected;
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
        for (int row = listWidget->count() - 1; row >= 0; --row) {
            if (listWidget->item(row)->toolTip() != names.at(n))
                continue;
            if (row == listWidget->count() - 1 && listWidget->count() > 1)
                listWidget->setCurrentRow(0);
            delete listWidget->takeItem(row);
        }
    }
}

// Moving photos between albums is answered by its own step; until then a drop, the recover entry
// of the menu and the end of the viewer's notice move nothing.
void PhotoOperation::dropButtonSlot(ButtonUsage) { }

void PhotoOperation::recoverToFinal() { }

void PhotoOperation::deletePhotoSlot() { }
