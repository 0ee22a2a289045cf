// The album panel's albums and filters: which album is shown, the goods marks of the finished
// photos with the 已选 and 未选 lists, the table and its label, and clicks on rows and thumbnails.

#include "selection/photooperation.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/plaintooltip.h"
#include "core/progresswindow.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "selection/albumtablefill.h"
#include "selection/thumbnaillisting.h"

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

QList<Image> &PhotoOperation::shownList()
{
    return ImageData::getInstance()->getImagelist(static_cast<SELETYPE>(selType));
}

void PhotoOperation::chooseAlbum(int type, MenuUse menu, const QString &compareText)
{
    setContextMenu(menu, compareText);
    currentType = type;
}

void PhotoOperation::clickRawPhoto()
{
    chooseAlbum(PHOTO_RAW, MenuUse::Off);
    getPicInfo();
}

void PhotoOperation::clickFinePhoto()
{
    chooseAlbum(PHOTO_FINE, MenuUse::CompareAndRefresh, QStringLiteral("多图对比"));
    selType = SELE_ALL;
    getPicInfo();
}

void PhotoOperation::clickDeletePhoto()
{
    chooseAlbum(PHOTO_DELETED, MenuUse::Recover, QStringLiteral("恢复至成品"));
    getPicInfo();
}

void PhotoOperation::clickDesignPhoto()
{
    chooseAlbum(PHOTO_DESIGN, MenuUse::Off);
    getPicInfo();
}

void PhotoOperation::clickDesignDeletePhoto()
{
    chooseAlbum(PHOTO_DESIGNDELETED, MenuUse::Recover, QStringLiteral("恢复至设计"));
    getPicInfo();
}

void PhotoOperation::clickUsedPhoto()
{
    chooseAlbum(PHOTO_FINE, MenuUse::Compare, QStringLiteral("多图对比"));
    selType = SELE_USED;
    startSelectImage();
}

void PhotoOperation::clickUnusedPhoto()
{
    chooseAlbum(PHOTO_FINE, MenuUse::Compare, QStringLiteral("多图对比"));
    selType = SELE_UNUSED;
    startSelectImage();
}

void PhotoOperation::showWhichType(int type)
{
    if (type >= PHOTO_RAW && type <= PHOTO_DESIGNDELETED)
        readAlbum(type);
    refreshSortStatusLab();
}

void PhotoOperation::readAlbum(int type)
{
    // A share can take its time over a folder listing: the folders are read off the GUI thread,
    // while the progress window holds the user off as the listing that follows does. The listing
    // under way is superseded; its last picture must not close the window meanwhile. The read
    // starts first: showing the window takes the GUI thread a while.
    dropListing();
    const ImageData::AlbumFolders folders = ImageData::currentFolders();
    const QPointer<PhotoOperation> panel(this);
    m_albumReader.start([panel, folders, type] {
        ImageData::Albums albums = ImageData::readAlbums(folders);
        if (QCoreApplication *application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application,
                [panel, albums = std::move(albums), type] {
                    if (panel)
                        panel->showAlbum(type, albums);
                },
                Qt::QueuedConnection);
        }
    });
    progressWindow->showWaiting();
    // The listing that follows finds its threads started meanwhile.
    ListingQueue::startThreads(&m_listingPool);
}

void PhotoOperation::showAlbum(int type, const ImageData::Albums &albums)
{
    ImageData::getInstance()->importImage(static_cast<PHOTOTYPE>(type), albums);
    compareButton->setEnabled(type == PHOTO_FINE);
    produceButton->setEnabled(type == PHOTO_FINE);
    setDragging(type == PHOTO_DESIGN || (type != PHOTO_RAW && !Config::isLocked));
    if (type == PHOTO_FINE) {
        refreshImageProduct();
        emit sendPhotoModel(MODEL_FINE, PHOTO_FINE, static_cast<SELETYPE>(selType));
    } else {
        refreshTableAndThumbs();
        emit producePhoto(false);
        productPanelShown = false;
        emit sendPhotoModel(static_cast<PHOTOMODEL>(type), type, static_cast<SELETYPE>(selType));
    }
    // Only now is the current photo settled: the ordering may have moved the finished photos
    // and the selection window put the position on the first one again.
    emit SendImage();
}

QString PhotoOperation::goodsMarks(const QString &name)
{
    QString marks;
    for (int line = 0; line < ProductData::m_products.size(); ++line) {
        const QStringList &names = ProductData::m_products.at(line).picpath;
        for (const QString &entry : names) {
            if (entry == name)
                marks += QStringLiteral("用") + QString::number(line + 1);
        }
    }
    return marks;
}

QString PhotoOperation::cropText(const QRect &crop)
{
    const auto none = [](int side) { return side == 0 || side == 1; };
    if (none(crop.width()) || none(crop.height()))
        return QString();
    return QStringLiteral("宽：") + QString::number(crop.width()) + QStringLiteral("||高：")
        + QString::number(crop.height());
}

void PhotoOperation::rebuildMarksAndSubLists()
{
    ProductData::useImages.clear();
    QList<Image> &finished = ImageData::getInstance()->GetSeletedImages();
    for (Image &photo : finished) {
        const QString name = FileOperation::getFileName(photo.GetImagePath());
        const QString marks = goodsMarks(name);
        if (!marks.isEmpty())
            ProductData::useImages.insert(name);
        photo.setProductId(marks);
    }
    if (selType != SELE_USED && selType != SELE_UNUSED)
        return;
    const QList<Image> copy = finished;
    QList<Image> used;
    QList<Image> unused;
    for (const Image &photo : copy) {
        if (ProductData::useImages.contains(photo.GetImageName()))
            used.append(photo);
        else
            unused.append(photo);
    }
    ImageData::getInstance()->setMyUsedimages(used);
    ImageData::getInstance()->setMyUnUsedimages(unused);
}

void PhotoOperation::refreshImageProduct()
{
    rebuildMarksAndSubLists();
    if (Config::getOrderMode() == 1)
        ImageData::getInstance()->orderFineImage();
    refreshTableAndThumbs();
}

void PhotoOperation::refreshTableAndThumbs()
{
    // The thumbnails first, so that their jobs run while the table is filled; the table's label
    // check then finds the list's rows in number and does not list them a second time.
    refreshThumb(true);
    refreshWholeTable();
}

void PhotoOperation::refreshImageProduct(QStringList names)
{
    ImageData *library = ImageData::getInstance();
    const Image before = library->getCurrentImage();
    rebuildMarksAndSubLists();
    refreshWholeTable();
    refreshThumb(names);
    // A photo that left the 已选 or 未选 list it was current in leaves the first one current.
    const Image after = library->getCurrentImage();
    if (after.GetImageName() != before.GetImageName() || after.GetPicType() != before.GetPicType())
        emit SendImage();
}

void PhotoOperation::refreshWholeTable()
{
    m_tableFill->begin(shownList());
    updateLabel();
}

void PhotoOperation::updateLabel()
{
    const int count = shownList().size();
    QString album;
    switch (ImageData::getInstance()->getType()) {
    case PHOTO_FINE: {
        static const char *const filters[] = { "成品(", "已选(", "未选(" };
        album = QString::fromUtf8(filters[qBound(0, selType, 2)]);
        break;
    }
    case PHOTO_DELETED:
        album = QStringLiteral("汰片(");
        break;
    case PHOTO_DESIGN:
        album = QStringLiteral("设计(");
        break;
    case PHOTO_DESIGNDELETED:
        album = QStringLiteral("设计汰片(");
        break;
    default:
        album = QStringLiteral("照片(");
        break;
    }
    albumLabel->setText(QStringLiteral("当前相册：") + album + QString::number(count) + QLatin1Char(')'));
    if (count != listWidget->count()) {
        refreshThumb(true);
        return;
    }
    // A goods change can swap the members of 已选 or 未选 at an equal count.
    const QStringList bare = followShownList();
    for (const QString &name : bare)
        refreshThumb(thumbRowFor(name, 0));
}

QStringList PhotoOperation::followShownList()
{
    const QList<Image> &photos = shownList();
    const int count = listWidget->count();
    if (photos.size() != count)
        return {};
    const auto sameRow = [&](int row) {
        const QString tip = listWidget->item(row)->toolTip();
        const QString name = photos.at(row).GetImageName();
        return tip == name || tip == plainToolTip(name);
    };
    int row = 0;
    while (row < count && sameRow(row))
        ++row;
    if (row == count)
        return {};
    QStringList tips;
    tips.reserve(count);
    for (const Image &photo : photos)
        tips.append(plainToolTip(photo.GetImageName()));

    QHash<QString, QIcon> pictures;
    QSet<QString> selected;
    for (row = 0; row < count; ++row) {
        const QListWidgetItem *item = listWidget->item(row);
        if (!item->icon().isNull())
            pictures.insert(item->toolTip(), item->icon());
        if (item->isSelected())
            selected.insert(item->toolTip());
    }
    // The selection follows its photos without announcing a click: a row that now shows another
    // photo must not stay selected for a move the user never chose.
    const QSignalBlocker quiet(listWidget);
    QStringList bare;
    for (row = 0; row < count; ++row) {
        QListWidgetItem *item = listWidget->item(row);
        const QString &tip = tips.at(row);
        if (item->toolTip() == tip)
            continue;
        const QString name = photos.at(row).GetImageName();
        item->setToolTip(tip);
        if (Config::isShowThumbName)
            item->setText(name);
        const QIcon picture = pictures.value(tip);
        item->setIcon(picture);
        if (picture.isNull())
            bare.append(name);
        item->setSelected(selected.contains(tip));
    }
    listWidget->viewport()->update();
    return bare;
}

void PhotoOperation::selectItem(QListWidgetItem *item)
{
    showRow(listWidget->row(item));
}

void PhotoOperation::selectRow(const QModelIndex &index)
{
    if (index.isValid())
        showRow(index.row());
}

void PhotoOperation::showRow(int row)
{
    ImageData *library = ImageData::getInstance();
    const QList<Image> &photos = shownList();
    const QString name = row >= 0 && row < photos.size() ? photos.at(row).GetImageName() : QString();
    // The click that ends a press (or a step) whose selection change already showed this photo
    // shows nothing more: the photo would be decoded twice.
    if (!name.isEmpty() && name == m_shownBySelection && library->getCurrentImage().GetImageName() == name
        && library->getType() == currentType)
        return;
    library->setIterator(row, static_cast<SELETYPE>(selType));
    emit SendImage();
}

void PhotoOperation::selectTableRow(const QModelIndex &index, const QModelIndex &)
{
    // While the home-decor panel is open only real clicks change the viewer's photo.
    if (familyOpen)
        return;
    m_shownBySelection.clear();
    emit tableView->clicked(index);
    m_shownBySelection = index.sibling(index.row(), 0).data().toString();
}

void PhotoOperation::itemChanged()
{
    if (familyOpen)
        return;
    const QList<QListWidgetItem *> selected = listWidget->selectedItems();
    if (selected.size() != 1)
        return;
    m_shownBySelection.clear();
    emit listWidget->itemClicked(selected.first());
    selected.first()->setSelected(true);
    m_shownBySelection = selected.first()->toolTip();
}

void PhotoOperation::isDrag(QListWidgetItem *item)
{
    const int row = listWidget->row(item);
    if (row < 0 || row >= shownList().size())
        return;
    QString path = shownList().at(row).GetImagePath();
    emit sendDragMessage(true, path);
}

void PhotoOperation::isDrag(const QModelIndex &item)
{
    const int row = item.row();
    if (row < 0 || row >= shownList().size())
        return;
    QString path = shownList().at(row).GetImagePath();
    emit sendDragMessage(true, path);
}

void PhotoOperation::startComparePhoto()
{
    const QStringList names = GetSelectedItems(false);
    if (names.isEmpty())
        return;
    QStringList paths;
    for (const QString &name : names)
        paths.append(DirServer::getFineImageMidThumbPath() + name);
    emit comparePhoto(paths);
}
