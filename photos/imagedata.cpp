/*
 * Holds the album lists of the opened order in one process-wide instance. It reads the five album
 * folders from disk into lists of Image, copying recorded edits onto finished photos, and keeps a
 * shared position made of a list id and an index that the viewers step through. Move operations
 * rename files between album folders through moveOne, then take the photos out of the lists with
 * removeFrom, which leaves the position just before the photo that followed. Failures are gathered
 * and shown in one message box per batch. The Used and Unused lists are only filled from outside
 * through setMyUsedimages and setMyUnUsedimages.
 */
#include "photos/imagedata.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/logging.h"
#include "core/messagebox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

// Recorded edits (need text, crop and ellipse) for finished photos; currentFolders snapshots it
// into each load.
QList<Image> ImageData::changedImages;

namespace
{

// The "*.jpg" files of an album folder as they are named on disk, in name order ignoring case.
// An order root that was never set yields nothing rather than the working folder.
// What QDir::entryList({"*.jpg"}, QDir::Files, QDir::Name | QDir::IgnoreCase) gives, in the
// same order, without matching a pattern and keeping a file record per entry: an album of
// thousands of photos is listed at every album switch.
QStringList jpgFilesOnDisk(const QString &folder)
{
    if (!FileOperation::isDirExist(folder))
        return {};
    struct Entry {
        QString lowered;
        QString name;
    };
    std::vector<Entry> entries;
    // Only plain files are listed, so a folder whose name ends in .jpg is skipped.
    QDirIterator it(FileOperation::existingPath(folder), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // The suffix test ignores case, so a.JPG is kept, and the stored name keeps its case.
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            entries.push_back({ name.toLower(), name });
    }
    // QDir's order: the lower-cased names; names equal that way keep the folder's order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.lowered.compare(b.lowered) < 0; });
    QStringList names;
    names.reserve(int(entries.size()));
    for (const Entry &entry : entries)
        names.append(entry.name);
    return names;
}

// Each Image carries only the file name and the album type, in the listed order; no folder is
// stored.
QList<Image> album(const QString &folder, PHOTOTYPE type)
{
    QList<Image> images;
    const QStringList files = jpgFilesOnDisk(folder);
    for (const QString &file : files) {
        Image image;
        QString name = FileOperation::getFileName(file);
        image.Setpath(name);
        image.SetPhotoType(type);
        images.append(image);
    }
    return images;
}

// First exact, case-sensitive name match at or after `from`, or -1. Starting past an earlier hit
// lets callers walk duplicate names.
int indexOfName(const QList<Image> &images, const QString &name, int from = 0)
{
    for (int i = from; i < images.size(); ++i) {
        if (images.at(i).GetImageName() == name)
            return i;
    }
    return -1;
}

// Orders by the hex MD5 of each name, so the order looks shuffled but is the same at every load of
// the same names. Keys are computed once up front rather than inside the comparator.
void sortByDigest(QList<Image> &images)
{
    if (images.isEmpty())
        return;
    QVector<QPair<QString, Image>> keyed;
    keyed.reserve(images.size());
    for (const Image &image : qAsConst(images))
        keyed.append({ ImageData::encryptionName(image.GetImageName()), image });
    std::stable_sort(keyed.begin(), keyed.end(),
        [](const auto &a, const auto &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    images.clear();
    for (const auto &entry : qAsConst(keyed))
        images.append(entry.second);
}

} // namespace

// In the shown code the network manager only sends the design deletion log.
ImageData::ImageData()
    : m_manager(new QNetworkAccessManager)
{
}

ImageData *ImageData::getInstance()
{
    // Created on first call and never deleted, so references handed out by getImagelist and
    // currentTypeList stay valid.
    static ImageData *instance = new ImageData;
    return instance;
}

QList<Image> *ImageData::list(ListId id)
{
    // Reuses the const mapping; the lists are members of a non-const object, so writing through
    // the cast result is allowed.
    return const_cast<QList<Image> *>(static_cast<const ImageData *>(this)->list(id));
}

const QList<Image> *ImageData::list(ListId id) const
{
    switch (id) {
    case ListId::Raw:
        return &m_rawImages;
    case ListId::Fine:
        return &m_fineImages;
    case ListId::Used:
        return &m_usedImages;
    case ListId::Unused:
        return &m_unusedImages;
    case ListId::Deleted:
        return &m_deletedImages;
    case ListId::Design:
        return &m_designImages;
    case ListId::DesignDeleted:
        return &m_designDeletedImages;
    // ListId::None gives null, as does any value outside the cases.
    case ListId::None:
        break;
    }
    return nullptr;
}

// Only the finished album splits by filter; every other album ignores it. An unknown type or
// filter gives None.
ImageData::ListId ImageData::listOf(PHOTOTYPE kind, SELETYPE filter) const
{
    switch (kind) {
    case PHOTO_RAW:
        return ListId::Raw;
    case PHOTO_FINE:
        switch (filter) {
        case SELE_ALL:
            return ListId::Fine;
        case SELE_USED:
            return ListId::Used;
        case SELE_UNUSED:
            return ListId::Unused;
        }
        return ListId::None;
    case PHOTO_DELETED:
        return ListId::Deleted;
    case PHOTO_DESIGN:
        return ListId::Design;
    case PHOTO_DESIGNDELETED:
        return ListId::DesignDeleted;
    }
    return ListId::None;
}

void ImageData::importImage(PHOTOTYPE kind)
{
    // Reading (currentFolders, readAlbums) is kept apart from installing, which takes already-read
    // albums.
    importImage(kind, readAlbums(currentFolders()));
}

ImageData::AlbumFolders ImageData::currentFolders()
{
    // The getters are still called without an order path; jpgFilesOnDisk then finds no folder and
    // every album comes back empty.
    if (DirServer::getOrderPath().isEmpty())
        qCWarning(lcPhotos) << "no order folder is set; the albums stay empty";
    // Snapshots changedImages and the rejected-album ordering setting into a value, so readAlbums
    // reads no member of the instance.
    return { DirServer::getOriginalImagePath(), DirServer::getFineImagePath(),
        DirServer::getDeletedImagePath(), DirServer::getDesignImagePath(),
        DirServer::getDesignDeletedImagePath(), changedImages, Config::recoverPhotoSortType };
}

ImageData::Albums ImageData::readAlbums(const AlbumFolders &folders)
{
    Albums albums;
    albums.raw = album(folders.raw, PHOTO_RAW);

    albums.fine = album(folders.fine, PHOTO_FINE);
    // The last record of a name is the one that holds.
    QHash<QString, int> records;
    // Inserting in order overwrites earlier entries: records for a.jpg at 2 and at 5 leave 5.
    for (int i = 0; i < folders.changed.size(); ++i)
        records.insert(folders.changed.at(i).GetImageName(), i);
    // Only the need text, crop and ellipse flag are copied; the name, album type and product id
    // stay as read from disk.
    for (Image &image : albums.fine) {
        const auto record = records.constFind(image.GetImageName());
        if (record == records.constEnd())
            continue;
        const Image &changed = folders.changed.at(*record);
        image.SetStrneed(changed.GetStrneed());
        image.setClipRect(changed.GetTrimrc(), changed.isEllipse());
    }

    // This ordering value sorts the rejected album by each file's last-modified time, newest
    // first.
    if (folders.deletedOrdering == QStringLiteral("创建日期排序")) {
        const QString folder = FileOperation::existingPath(folders.deleted);
        const QStringList files = jpgFilesOnDisk(folders.deleted);
        QList<FileInfo> infos;
        for (const QString &file : files) {
            const QFileInfo disk(QDir(folder).filePath(file));
            // Seconds since the epoch are cut to int; the stable sort keeps name order among files
            // with equal times.
            infos.append({ static_cast<int>(disk.lastModified().toSecsSinceEpoch()),
                FileOperation::getFileName(file) });
        }
        std::stable_sort(infos.begin(), infos.end(), compareBarData);
        for (const FileInfo &info : qAsConst(infos)) {
            Image image;
            QString name = info.fileName;
            image.Setpath(name);
            image.SetPhotoType(PHOTO_DELETED);
            albums.deleted.append(image);
        }
    } else {
        // Name order by default; the value checked next reorders by digest after the listing.
        albums.deleted = album(folders.deleted, PHOTO_DELETED);
        if (folders.deletedOrdering == QStringLiteral("固定规则乱序"))
            sortByDigest(albums.deleted);
    }

    albums.design = album(folders.design, PHOTO_DESIGN);
    albums.designDeleted = album(folders.designDeleted, PHOTO_DESIGNDELETED);
    return albums;
}

void ImageData::importImage(PHOTOTYPE kind, const Albums &albums)
{
    // Every album list is replaced; Used and Unused are left as setMyUsedimages and
    // setMyUnUsedimages last set them.
    m_rawImages = albums.raw;
    m_fineImages = albums.fine;
    m_deletedImages = albums.deleted;
    m_designImages = albums.design;
    m_designDeletedImages = albums.designDeleted;

    // Puts the position at the start of the chosen album before any reordering.
    setType(kind, SELE_ALL);
    // In order mode 2, a cp_sortmodel of "2" gives the fixed digest order and any other value a
    // time-seeded shuffle. Both also reorder Used and Unused.
    if (Config::getOrderMode() == 2) {
        if (Config::cp_sortmodel == QLatin1String("2"))
            sortCpImgs();
        else
            disorder();
    }
}

// Greater-than on times, so the stable sort puts the newest first.
bool ImageData::compareBarData(const FileInfo &a, const FileInfo &b)
{
    return a.modifiedTime > b.modifiedTime;
}

// A finished album with an unknown filter falls back to all finished photos. Anything else without
// a list gets m_noImages, emptied on each such call, so nothing written to it survives.
QList<Image> &ImageData::getImagelist(SELETYPE filter)
{
    ListId id = listOf(m_type, filter);
    if (id == ListId::None && m_type == PHOTO_FINE)
        id = ListId::Fine;
    if (QList<Image> *images = list(id))
        return *images;
    m_noImages.clear();
    return m_noImages;
}

void ImageData::setMyUsedimages(const QList<Image> &images)
{
    replaceSubList(ListId::Used, images);
}

void ImageData::setMyUnUsedimages(const QList<Image> &images)
{
    replaceSubList(ListId::Unused, images);
}

void ImageData::replaceSubList(ListId id, const QList<Image> &images)
{
    // The current name is read before the list is overwritten. With the position on b.jpg at 3 and
    // b.jpg at 1 in the new list, the index becomes 1. A missing name gives -1, which qMax turns
    // into 0, and so does an empty name when the position is past the end.
    const bool holdsPosition = m_positionList == id;
    const QString current = holdsPosition ? getCurrentImage().GetImageName() : QString();
    *list(id) = images;
    // The position stays on its photo when the new list still has it, else on the first photo.
    if (holdsPosition)
        m_positionIndex = qMax(0, current.isEmpty() ? 0 : indexOfName(images, current));
}

// Counts come from the lists in memory, not from disk.
int ImageData::getSelImageNum(SELETYPE filter) const
{
    switch (filter) {
    case SELE_ALL:
        return m_fineImages.size();
    case SELE_USED:
        return m_usedImages.size();
    case SELE_UNUSED:
        return m_unusedImages.size();
    }
    return 0;
}

int ImageData::getChengPinImgs() const
{
    // Lists the folder on disk at every call, so the count can differ from the finished list when
    // files changed since the import.
    return jpgFilesOnDisk(DirServer::getFineImagePath()).size();
}

int ImageData::getDeletedImgs() const
{
    return jpgFilesOnDisk(DirServer::getDeletedImagePath()).size();
}

Image ImageData::getFineImage(QString name, SELETYPE filter)
{
    // An unknown filter gives an empty Image. The name with its last suffix upper-cased also
    // matches: "a.b.jpg" becomes "a.JPG", since section 0 stops at the first dot.
    const QList<Image> *images = list(listOf(PHOTO_FINE, filter));
    if (!images)
        return Image();
    const QString upperSuffix = name.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.')
        + name.section(QLatin1Char('.'), -1).toUpper();
    for (const Image &image : *images) {
        if (image.GetImageName() == name || image.GetImageName() == upperSuffix)
            return image;
    }
    return Image();
}

void ImageData::orderFineImage()
{
    // Higher getProductNum first; photos with equal counts keep their order.
    std::stable_sort(m_fineImages.begin(), m_fineImages.end(),
        [](const Image &a, const Image &b) { return a.getProductNum() > b.getProductNum(); });
}

// One path in the finished small-thumbnail folder for each finished file on disk, followed by the
// jpg files of the marker and clip-thumbnail folders. A slash is added when existingPath gives
// none.
QStringList ImageData::getFine100Image() const
{
    QStringList paths;
    const QString thumbs = FileOperation::existingPath(DirServer::getFineImageSmallThumbPath());
    const QString thumbFolder = thumbs.endsWith(QLatin1Char('/')) ? thumbs : thumbs + QLatin1Char('/');
    const QStringList fine = jpgFilesOnDisk(DirServer::getFineImagePath());
    for (const QString &file : fine)
        paths.append(thumbFolder + file);
    for (const QString &folder : { DirServer::getMarkerPath(), DirServer::getClipThumbPath() }) {
        const QDir dir(FileOperation::existingPath(folder));
        const QStringList files = jpgFilesOnDisk(folder);
        for (const QString &file : files)
            paths.append(dir.filePath(file));
    }
    return paths;
}

void ImageData::clearImages()
{
    // Used and Unused are left as they are, and the position goes back to the start of the raw
    // album.
    m_rawImages.clear();
    m_fineImages.clear();
    m_deletedImages.clear();
    m_designImages.clear();
    m_designDeletedImages.clear();
    m_type = PHOTO_RAW;
    m_positionList = ListId::Raw;
    m_positionIndex = 0;
}

QString ImageData::encryptionName(QString name)
{
    // Lower-case hex MD5 of the UTF-8 name; sortByDigest uses it as its sort key.
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex());
}

void ImageData::sortCpImgs()
{
    // The rejected and design-rejected lists keep their read order, here and in disorder.
    for (QList<Image> *images :
        { &m_rawImages, &m_fineImages, &m_designImages, &m_unusedImages, &m_usedImages })
        sortByDigest(*images);
    iteratorMoveFirst();
}

void ImageData::disorder()
{
    // Seeded by the second, so two loads within the same second shuffle alike.
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentSecsSinceEpoch()));
    for (QList<Image> *images :
        { &m_rawImages, &m_fineImages, &m_designImages, &m_unusedImages, &m_usedImages }) {
        const int n = images->size();
        // n swaps per list; an empty list runs none, so the modulo never meets zero. A pair closer
        // than 8 apart moves b to a+8, wrapped: n=20, a=15, b=17 gives b=3.
        for (int swap = 0; swap < n; ++swap) {
            const int a = static_cast<int>(random.generate() % static_cast<quint32>(n));
            int b = static_cast<int>(random.generate() % static_cast<quint32>(n));
            if (qAbs(a - b) < 8)
                b = (a + 8) % n;
            images->swapItemsAt(a, b);
        }
    }
}

const QList<Image> &ImageData::positionList() const
{
    // Dereferences the position's list. m_positionList is set here only after a None check or to
    // Raw.
    return *list(m_positionList);
}

void ImageData::setType(PHOTOTYPE kind, SELETYPE filter)
{
    m_type = kind;
    m_seleType = filter;
    // Sets index 0 on the list for the new album and filter; on an empty list the index becomes
    // its size, 0.
    setIterator(0, filter);
}

void ImageData::setIterator(int n, SELETYPE filter)
{
    const ListId id = listOf(m_type, filter);
    if (id == ListId::None)
        return;
    m_positionList = id;
    const int count = list(id)->size();
    // An out-of-range n puts the index at count, one past the last photo, where getCurrentImage
    // gives an empty Image and currentElement null: n=7 on 5 photos gives 5.
    m_positionIndex = (n >= 0 && n < count) ? n : count;
}

bool ImageData::setIterator(QString name, SELETYPE filter)
{
    // Only the finished lists are searched. A miss changes nothing; a hit switches the album to
    // finished with this filter.
    const QList<Image> *images = list(listOf(PHOTO_FINE, filter));
    const int index = images ? indexOfName(*images, name) : -1;
    if (index < 0)
        return false;
    qCDebug(lcPhotos) << "设置迭代器" << index;
    qCDebug(lcPhotos) << "设置迭代器1";
    // setType first puts the index at 0; the second call moves it to the match.
    setType(PHOTO_FINE, filter);
    setIterator(index, filter);
    qCDebug(lcPhotos) << "设置迭代器2";
    return true;
}

bool ImageData::moveToName(const QString &name)
{
    // Searches only the list the position is on; a missing name leaves the position where it was.
    const int index = indexOfName(positionList(), name);
    if (index < 0)
        return false;
    m_positionIndex = index;
    return true;
}

QList<Image>::iterator ImageData::getIterator()
{
    // An index outside the list gives that list's end().
    QList<Image> &images = *list(m_positionList);
    const bool names = m_positionIndex >= 0 && m_positionIndex < images.size();
    return names ? images.begin() + m_positionIndex : images.end();
}

Image *ImageData::currentElement()
{
    QList<Image> &images = *list(m_positionList);
    if (m_positionIndex < 0 || m_positionIndex >= images.size())
        return nullptr;
    return &images[m_positionIndex];
}

QList<Image> &ImageData::currentTypeList()
{
    // The current album's whole list whatever the filter: for finished, all finished photos rather
    // than Used or Unused.
    if (QList<Image> *images = list(listOf(m_type, SELE_ALL)))
        return *images;
    m_noImages.clear();
    return m_noImages;
}

int ImageData::getCurrentIndex() const
{
    static const char *const labels[] = { "All", "SELE", "UNUSED", "DESIGN", "DESIGNDELETED" };
    // A type outside 0 to 4 logs an empty label.
    qCDebug(lcPhotos) << "getCurrentIndex: " << (m_type >= 0 && m_type <= 4 ? labels[m_type] : "");
    const int count = positionList().size();
    // -1 when the index lies outside the list, as 0 does on an empty list.
    return (m_positionIndex >= 0 && m_positionIndex < count) ? m_positionIndex : -1;
}

Image ImageData::getCurrentImage() const
{
    const QList<Image> &images = positionList();
    if (m_positionIndex < 0 || m_positionIndex >= images.size())
        return Image();
    return images.at(m_positionIndex);
}

QList<Image>::iterator ImageData::getSeleIterator(int n, SELETYPE filter)
{
    QList<Image> *images = list(listOf(PHOTO_FINE, filter));
    if (!images)
        images = &m_fineImages;
    return (n >= 0 && n < images->size()) ? images->begin() + n : images->end();
}

void ImageData::iteratorMoveFirst()
{
    m_positionIndex = 0;
}

void ImageData::iteratorMoveEnd()
{
    // On an empty list the index becomes 0, not -1.
    m_positionIndex = qMax(0, positionList().size() - 1);
}

void ImageData::iteratorMoveNext()
{
    // Wraps forward, from the last photo to 0. The -1 left by removeFrom steps to 0, and an empty
    // list leaves the index as it is.
    const int count = positionList().size();
    if (count == 0)
        return;
    ++m_positionIndex;
    if (m_positionIndex >= count)
        m_positionIndex = 0;
}

void ImageData::iteratorMovePre()
{
    // Wraps back: index 0 of 5 goes to 4, and an index one past the end lands on the last photo.
    const int count = positionList().size();
    if (count == 0)
        return;
    if (m_positionIndex <= 0)
        m_positionIndex = count;
    --m_positionIndex;
}

bool ImageData::isFirstOne() const
{
    // An empty list counts as both first and last, here and in isLastOne.
    return positionList().isEmpty() || m_positionIndex == 0;
}

bool ImageData::isLastOne() const
{
    return positionList().isEmpty() || m_positionIndex + 1 == positionList().size();
}

bool ImageData::iteratorMoveNextToEnd(QList<Image>::iterator start)
{
    // The start is only read when it still names an element of the position's list.
    const QList<Image> &images = positionList();
    // The iterator is only compared, never dereferenced, so one from another list or from before a
    // removal does no harm; a match hands over to the name overload.
    for (int i = 0; i < images.size(); ++i) {
        if (start == images.constBegin() + i)
            return iteratorMoveNextToEnd(images.at(i).GetImageName());
    }
    // An empty list ends the show.
    if (images.isEmpty())
        return true;
    qCWarning(lcPhotos) << "the slideshow's start is no longer in the album; the show ends";
    // With the start gone the position still steps once, and the show is reported as ended.
    iteratorMoveNext();
    return true;
}

bool ImageData::iteratorMoveNextToEnd(const QString &startName)
{
    // True when the step wraps onto the start's name: a 3-photo show started on a.jpg goes to b,
    // then c, and returns true on the third step, back at a.
    if (positionList().isEmpty())
        return true;
    iteratorMoveNext();
    return getCurrentImage().GetImageName() == startName;
}

void ImageData::removeFrom(ListId id, int index)
{
    // Callers pass an index found by indexOfName. With the position at 4: removing 2 gives 3,
    // removing 4 gives 3 (the photo that followed now sits at 4), and removing 6 leaves 4.
    QList<Image> &images = *list(id);
    images.removeAt(index);
    if (id != m_positionList)
        return;
    // Taking the current photo leaves the position one step before its place, so a forward
    // step shows the photo that followed it.
    if (index < m_positionIndex)
        --m_positionIndex;
    else if (index == m_positionIndex)
        m_positionIndex = images.isEmpty() ? 0 : index - 1;
    // Removing index 0 while the position is on it gives -1, which the next forward step turns
    // into 0.
    m_positionIndex = qBound(-1, m_positionIndex, images.size());
}

bool ImageData::moveOne(const Image &photo, PHOTOTYPE target)
{
    // Source and destination are the same name in two albums: the photo's current album folder and
    // the target's folder. The lists are not changed here.
    const QString source = photo.GetBigImagePath();
    Image moved = photo;
    moved.SetPhotoType(target);
    const QString destination = moved.GetBigImagePath();
    // An album folder that leads out of the order (a link) would put the photo elsewhere.
    if (!DirServer::isInsideOrder(QFileInfo(source).absolutePath())
        || !DirServer::isInsideOrder(QFileInfo(destination).absolutePath())) {
        qCWarning(lcPhotos) << "photo not moved: its album folder is not inside the order:" << source << "->"
                            << destination;
        return false;
    }
    // fileMove refuses a missing source and an occupied target and removes only what it created.
    if (FileOperation::fileMove(source, destination, true))
        return true;
    qCWarning(lcPhotos) << "photo not moved:" << source << "->" << destination;
    return false;
}

// The message is the album word, then the names joined by 、, then the failure text.
void ImageData::reportStayed(const QString &albumWord, const QStringList &names, const QString &failureText)
{
    // One box for the whole batch, however many photos stayed.
    if (!names.isEmpty())
        MessageBox::information(
            nullptr, QStringLiteral("警告"), albumWord + names.join(QStringLiteral("、")) + failureText);
}

QStringList ImageData::moveFirstMatches(ListId from, const QStringList &names, PHOTOTYPE target,
    const QString &albumWord, const QString &failureText)
{
    QStringList moved;
    QStringList stayed;
    for (const QString &name : names) {
        // Moves only the first photo of each name. The list is searched again for each name
        // because removeFrom shifts indexes. Names that are absent count neither as moved nor as
        // stayed.
        const int index = indexOfName(*list(from), name);
        if (index < 0)
            continue;
        const Image photo = list(from)->at(index);
        if (!moveOne(photo, target)) {
            stayed.append(FileOperation::getFileName(photo.GetBigImagePath()));
            continue;
        }
        removeFrom(from, index);
        moved.append(FileOperation::getFileName(photo.GetBigImagePath()));
    }
    reportStayed(albumWord, stayed, failureText);
    return moved;
}

// Moves finished photos to the rejected album by name, first match only. A moved photo leaves the
// finished list and, if present, the Unused list; Used is not touched.
QStringList ImageData::rejectFine(const QStringList &names)
{
    QStringList moved;
    QStringList stayed;
    // Photos whose name 汰片 holds already: the user is told so, not sent looking for other programs.
    QStringList nameTaken;
    for (const QString &name : names) {
        const int index = indexOfName(m_fineImages, name);
        if (index < 0)
            continue;
        const Image photo = m_fineImages.at(index);
        // A photo that goods lines use stays; the callers ask the user before this.
        if (!photo.getProductId().isEmpty()) {
            qCWarning(lcPhotos) << "a photo used by goods lines is not rejected:" << name;
            continue;
        }
        // A failed move is sorted into one of two report lines: a name the rejected album already
        // holds, or any other cause.
        if (!moveOne(photo, PHOTO_DELETED)) {
            Image target = photo;
            target.SetPhotoType(PHOTO_DELETED);
            // Looked up as the move looks it up: in any letter case, a link counting as taken.
            const QFileInfo there(FileOperation::existingPath(target.GetBigImagePath()));
            const bool taken = there.exists() || there.isSymLink();
            (taken ? nameTaken : stayed).append(FileOperation::getFileName(photo.GetBigImagePath()));
            continue;
        }
        removeFrom(ListId::Fine, index);
        // Looked up by name in its own list, since the index in the finished list says nothing
        // about it.
        const int unused = indexOfName(m_unusedImages, name);
        if (unused >= 0)
            removeFrom(ListId::Unused, unused);
        moved.append(name);
    }
    // One box for the whole batch, one line for each cause.
    QStringList lines;
    const QString separator = QStringLiteral("、");
    if (!nameTaken.isEmpty())
        lines.append(QStringLiteral("成品") + nameTaken.join(separator)
            + QStringLiteral("移至汰片失败，汰片中已有同名照片"));
    if (!stayed.isEmpty())
        lines.append(QStringLiteral("成品") + stayed.join(separator)
            + QStringLiteral("移至汰片失败，请检查是否有其他软件使用"));
    if (!lines.isEmpty())
        MessageBox::information(nullptr, QStringLiteral("警告"), lines.join(QLatin1Char('\n')));
    return moved;
}

QStringList ImageData::fineImageToDeleted(QStringList names)
{
    qCDebug(lcPhotos) << "unUseImgs:" << m_unusedImages.size();
    qCDebug(lcPhotos) << "selImgs:" << m_fineImages.size();
    return rejectFine(names);
}

// Same as fineImageToDeleted; the log afterwards shows the photo the position ended on after the
// removals.
QStringList ImageData::fullScreenViewfineImageToDeleted(QStringList names)
{
    const QStringList moved = rejectFine(names);
    qCDebug(lcPhotos) << "修复后的" << getCurrentImage().GetImageName();
    return moved;
}

// Moves every rejected photo with the name, not just the first. After a success the search
// restarts at the same index, where the next entry has shifted; after a failure it goes on past
// it, so the loop ends. The name is appended once per moved copy.
QStringList ImageData::deletedImageToFine(QStringList names)
{
    QStringList moved;
    QStringList stayed;
    for (const QString &name : qAsConst(names)) {
        for (int index = indexOfName(m_deletedImages, name); index >= 0;) {
            const Image photo = m_deletedImages.at(index);
            if (moveOne(photo, PHOTO_FINE)) {
                removeFrom(ListId::Deleted, index);
                moved.append(name);
                index = indexOfName(m_deletedImages, name, index);
            } else {
                stayed.append(FileOperation::getFileName(photo.GetBigImagePath()));
                index = indexOfName(m_deletedImages, name, index + 1);
            }
        }
    }
    reportStayed(QStringLiteral("汰片"), stayed, QStringLiteral("移至成品失败"));
    return moved;
}

QStringList ImageData::deletedDesignImageToDesign(QStringList names)
{
    // First match of each name goes from design-rejected back to design.
    return moveFirstMatches(ListId::DesignDeleted, names, PHOTO_DESIGN, QStringLiteral("设计汰片"),
        QStringLiteral("移至设计失败"));
}

QStringList ImageData::deleteDesignImage(QStringList names)
{
    qCDebug(lcPhotos) << "要删除的图片是：" << names;
    // The log is posted even when nothing moved, with an empty name list.
    const QStringList moved = moveFirstMatches(ListId::Design, names, PHOTO_DESIGNDELETED,
        QStringLiteral("设计"), QStringLiteral("移至设计汰片失败"));
    postDesignDeletionLog(moved);
    return moved;
}

void ImageData::postDesignDeletionLog(const QStringList &moved)
{
    // Fields are read from Config when the log is sent; imgs_name joins the moved names with
    // commas.
    const QByteArray body = FormBody::withLeadingAmpersand()
                                .add("uid", Config::manager_id)
                                .add("companyid", Config::super_id)
                                .add("shopid", Config::shop_id)
                                .add("imgs_name", moved.join(QLatin1Char(',')))
                                .add("orderid", Config::orderOneId)
                                .add("order_photo_id", Config::order_id)
                                .add("order_sample_infoid", Config::order_sample_infoid)
                                .add("version", Config::version)
                                .addToken();
    QNetworkReply *reply = FormPost::send(
        m_manager, Config::url_del_design_logpost, body, QStringLiteral("design delete log"));
    // Nothing is read from the reply; a failed log leaves the moved photos moved.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

// Deletes raw files outright instead of moving them, every copy of each name in the raw list.
QStringList ImageData::deleteRawImage(QStringList names)
{
    QStringList deleted;
    QStringList stayed;
    for (const QString &name : qAsConst(names)) {
        for (int index = indexOfName(m_rawImages, name); index >= 0;) {
            const Image photo = m_rawImages.at(index);
            const QString path = photo.GetBigImagePath();
            // Only a file this call removed counts: one that cannot be seen (the share went away)
            // was not deleted, and a raw album leading out of the order is never touched.
            const bool removed = DirServer::isInsideOrder(QFileInfo(path).absolutePath())
                && FileOperation::removeFile(path) && !FileOperation::isFileExist(path);
            // A kept photo stays in the list, and the search goes on past it.
            if (!removed) {
                stayed.append(FileOperation::getFileName(path));
                index = indexOfName(m_rawImages, name, index + 1);
                continue;
            }
            // The thumbnails go only once the photo itself is gone, and only from real thumbnail
            // folders: a linked one may lead onto another album's photos.
            for (const QString &thumb :
                { photo.GetImagePath(), photo.GetThumbPath100(), photo.GetMiddleImagePath() }) {
                // Thumbnail removal results are not checked; the photo leaves the list either way.
                if (DirServer::isCopyInOrder(DirServer::getOrderPath(), thumb))
                    FileOperation::removeFile(thumb);
            }
            removeFrom(ListId::Raw, index);
            deleted.append(name);
            // After the removal the next copy of the name has shifted to this index, so the search
            // restarts there.
            index = indexOfName(m_rawImages, name, index);
        }
    }
    reportStayed(QStringLiteral("照片"), stayed, QStringLiteral("删除失败，请重试"));
    return deleted;
}
