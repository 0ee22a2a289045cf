// The album panel's thumbnail list: listings on the pool, pictures put in place only on the photo
// and listing they were made for, single refreshes, 刷新 and the next or previous thumbnail.

#include "selection/photooperation.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/plaintooltip.h"
#include "core/progresswindow.h"
#include "photos/imagedata.h"
#include "photos/thumbnailthread.h"
#include "selection/selectionlogging.h"
#include "selection/thumbnaillisting.h"

#include <QListWidget>

namespace
{
const QSize kItemSize(100, 101);
const QSize kNamedItemSize(100, 130);
} // namespace

void PhotoOperation::showDefaultThumb(QList<Image> imageList)
{
    listWidget->clear();
    const bool named = Config::isShowThumbName;
    listWidget->setUpdatesEnabled(false);
    for (const Image &photo : qAsConst(imageList)) {
        auto *item = new QListWidgetItem;
        if (named)
            item->setText(photo.GetImageName());
        item->setSizeHint(named ? kNamedItemSize : kItemSize);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        item->setToolTip(plainToolTip(photo.GetImageName()));
        listWidget->addItem(item);
    }
    listWidget->setUpdatesEnabled(true);
}

void PhotoOperation::refreshThumb(bool showProgress)
{
    const QList<Image> photos = shownList();

    // A new listing: what the old one still has queued is dropped, and whatever it has running
    // reports to a receiver that is gone. Its jobs start before the rows are made: their pictures
    // are put in place from the event loop, once the rows stand.
    dropListing();
    ++m_listingGeneration;
    m_listing = new ThumbnailListing(
        m_listingGeneration, [this](int generation, int index, const QPixmap &pic, int type) {
            thumbnailArrived(generation, index, pic, type);
        });
    m_singles = new ThumbnailListing(
        m_listingGeneration, [this](int generation, int index, const QPixmap &pic, int type) {
            singleThumbnailArrived(generation, index, pic, type);
        });
    ListingQueue::Jobs jobs;
    jobs.reserve(size_t(photos.size()));
    for (int row = 0; row < photos.size(); ++row)
        jobs.emplace_back(new ThumbnailThread(photos.at(row), row, static_cast<QWidget *>(m_listing.data())));
    m_listingQueue = ListingQueue::start(&m_listingPool, std::move(jobs), m_listingPool.maxThreadCount());
    showDefaultThumb(photos);

    updateLabel();
    reloadDone = 0;
    reloadTotal = photos.size();
    if (showProgress) {
        progressWindow->show();
        progressWindow->setValue(reloadTotal, reloadDone);
        m_progressShown.start();
    }
}

void PhotoOperation::dropListing()
{
    if (m_listingQueue)
        m_listingQueue->drop();
    m_listingQueue.reset();
    m_listingPool.clear();
    delete m_listing.data();
    delete m_singles.data();
}

void PhotoOperation::startListingJob(const Image &photo, int row, bool forced)
{
    if (!m_singles)
        return;
    if (forced)
        m_listingPool.start(new ThumbnailThread(photo, row, QStringLiteral("refresh"), m_singles.data()));
    else
        m_listingPool.start(new ThumbnailThread(photo, row, static_cast<QWidget *>(m_singles.data())));
}

void PhotoOperation::thumbnailArrived(int generation, int index, const QPixmap &pic, int type)
{
    if (generation == m_listingGeneration)
        updateThumbIcon(index, pic, type);
}

void PhotoOperation::singleThumbnailArrived(int generation, int index, const QPixmap &pic, int type)
{
    if (generation != m_listingGeneration || type != ImageData::getInstance()->getType())
        return;
    const int row = thumbRowFor(ThumbnailThread::replyFileName(), index);
    if (row >= 0)
        listWidget->item(row)->setIcon(pic);
}

int PhotoOperation::thumbRowFor(const QString &name, int hint) const
{
    const int count = listWidget->count();
    if (name.isEmpty())
        return hint >= 0 && hint < count ? hint : -1;
    if (count == 0)
        return -1;
    const QString tip = plainToolTip(name);
    // Moves only take rows out, so the photo is mostly found at its old row or a little above.
    const int start = qBound(0, hint, count - 1);
    for (int row = start; row >= 0; --row) {
        if (listWidget->item(row)->toolTip() == tip)
            return row;
    }
    for (int row = start + 1; row < count; ++row) {
        if (listWidget->item(row)->toolTip() == tip)
            return row;
    }
    return -1;
}

void PhotoOperation::updateThumbIcon(int index, QPixmap pic, int type)
{
    if (type != ImageData::getInstance()->getType())
        return;
    listWidget->setSelectionMode(QAbstractItemView::NoSelection);
    // Every job of the listing is counted, also one whose photo has left the list meanwhile:
    // otherwise the application-modal progress window would never close.
    ++reloadDone;
    // The bar repaints itself on the spot with every step: a few steps a second are enough to
    // follow, and the last one, which closes it, is always shown.
    if (reloadDone >= reloadTotal || !m_progressShown.isValid() || m_progressShown.elapsed() >= 40) {
        progressWindow->setValue(reloadTotal, reloadDone);
        m_progressShown.start();
    }
    // Rows move under a listing (a move takes some out): the picture goes to the photo it was
    // made of, wherever its row is now.
    const int row = thumbRowFor(ThumbnailThread::replyFileName(), index);
    if (row >= 0)
        listWidget->item(row)->setIcon(pic);
    if (reloadDone >= reloadTotal) {
        listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (reloadDone == reloadTotal)
            qCDebug(lcSelection) << "thumbnails listed:" << reloadTotal;
    }
}

void PhotoOperation::refreshThumb(int row)
{
    if (row >= 0 && row < shownList().size())
        startListingJob(shownList().at(row), row, false);
}

void PhotoOperation::refreshThumb(QStringList names)
{
    for (const QString &name : qAsConst(names)) {
        const int row = thumbRowFor(name, 0);
        if (row >= 0)
            refreshThumb(row);
    }
}

void PhotoOperation::updateThumbIconOneRefresh(int index, QPixmap pic)
{
    if (listWidget->isHidden())
        return;
    // The index is the photo's place in the album as the library lists it; the rows on screen
    // may be its 已选 or 未选 list, so the photo's row is found by its name.
    const QList<Image> &album = ImageData::getInstance()->getImagelist(SELE_ALL);
    if (index < 0 || index >= album.size())
        return;
    const int row = thumbRowFor(album.at(index).GetImageName(), 0);
    if (row >= 0)
        listWidget->item(row)->setIcon(pic);
}

void PhotoOperation::updateMiddleThumimg(int num)
{
    if (num >= 0 && num < shownList().size())
        startListingJob(shownList().at(num), num, true);
}

void PhotoOperation::refreshSelectImgs()
{
    const QStringList names = GetSelectedItems(false);
    const int shown = shownList().size();
    for (const QString &name : names) {
        const int row = thumbRowFor(name, 0);
        if (row >= 0 && row < shown)
            startListingJob(shownList().at(row), row, true);
    }
}

void PhotoOperation::clickReloadThumb()
{
    QStringList folders;
    switch (currentType) {
    case PHOTO_RAW:
        folders = QStringList { DirServer::getOriginalImageThumbPath100(),
            DirServer::getOriginalImageSmallThumbPath(), DirServer::getOriginalImageMidThumbPath() };
        break;
    case PHOTO_FINE:
    case PHOTO_DELETED:
        // Rejected photos keep their thumbnails in the finished album's folders.
        folders = QStringList { DirServer::getFineImageThumbPath100(), DirServer::getFineImageMidThumbPath(),
            DirServer::getFineImageSmallThumbPath() };
        break;
    case PHOTO_DESIGN:
        folders = QStringList { DirServer::getDesignImageThumbPath100(),
            DirServer::getDesignImageSmallThumbPath(), DirServer::getDesignImageMidThumbPath() };
        break;
    default:
        return;
    }
    // Only ever inside the folder this order's load confirmed.
    if (!m_orderFolder.isEmpty() && DirServer::getOrderPath() == m_orderFolder) {
        for (const QString &folder : qAsConst(folders))
            FileOperation::removeDirThenMake(folder);
    }
    switch (currentType) {
    case PHOTO_RAW:
        clickRawPhoto();
        break;
    case PHOTO_FINE:
        clickFinePhoto();
        break;
    case PHOTO_DELETED:
        clickDeletePhoto();
        break;
    default:
        clickDesignPhoto();
        break;
    }
}

void PhotoOperation::selectThumbRow(int row)
{
    QListWidgetItem *item = listWidget->item(row);
    item->setSelected(true);
    emit listWidget->itemClicked(item);
    listWidget->setCurrentItem(item);
}

void PhotoOperation::clickNextThumb()
{
    stepThumb(1);
}

void PhotoOperation::clickPreviousThumb()
{
    stepThumb(-1);
}

void PhotoOperation::stepThumb(int step)
{
    const int count = listWidget->count();
    if (count == 0)
        return;
    const int row = listWidget->currentRow();
    if (QListWidgetItem *current = listWidget->currentItem())
        current->setSelected(false);
    // From the last to the first and from the first to the last.
    const int target = step > 0 ? (row < count - 1 ? row + 1 : 0) : (row >= 1 ? row - 1 : count - 1);
    selectThumbRow(target);
}
