#pragma once

#include "photos/image.h"

#include <QList>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// The opened order's photos, one list per album read from the order folder, with the one
// shared current position and the moves between albums. Used on the GUI thread only.
class ImageData
{
public:
    // A rejected photo's file time, to list the album newest first.
    struct FileInfo {
        int modifiedTime = 0;
        QString fileName;
    };

    // What reading the albums needs, taken on the GUI thread: the five album folders, the photo
    // information to give the finished photos and the ordering of 汰片.
    struct AlbumFolders {
        QString raw;
        QString fine;
        QString deleted;
        QString design;
        QString designDeleted;
        QList<Image> changed;
        QString deletedOrdering;
    };
    // The five albums as their folders hold them.
    struct Albums {
        QList<Image> raw;
        QList<Image> fine;
        QList<Image> deleted;
        QList<Image> design;
        QList<Image> designDeleted;
    };

    static ImageData *getInstance();
    static QList<Image> changedImages;

    void importImage(PHOTOTYPE kind);
    // importImage in two steps, so that the folders can be read off the GUI thread: the folders of
    // the order as they stand now, the albums read from them on any thread, and the albums taken
    // over on the GUI thread.
    static AlbumFolders currentFolders();
    static Albums readAlbums(const AlbumFolders &folders);
    void importImage(PHOTOTYPE kind, const Albums &albums);
    PHOTOTYPE getType() const { return m_type; }
    // The current filter of the finished album, as the last setType left it (the product panel
    // looks a goods line's photo up under it).
    SELETYPE getSeleType() const { return m_seleType; }
    QList<Image> &getImagelist(SELETYPE filter);
    QList<Image> &GetSeletedImages() { return m_fineImages; }
    QList<Image> &GetDesignImages() { return m_designImages; }
    QList<Image> &GetAllImages() { return m_rawImages; }
    QList<Image> &GetLeftImages() { return m_deletedImages; }
    void setMyUsedimages(const QList<Image> &images);
    void setMyUnUsedimages(const QList<Image> &images);

    int getRawImageNum() const { return m_rawImages.size(); }
    int getFinalImageNum() const { return m_fineImages.size(); }
    int getDeletedImageNum() const { return m_deletedImages.size(); }
    int getDesignImageNum() const { return m_designImages.size(); }
    int getDesignDeletedImageNum() const { return m_designDeletedImages.size(); }
    int getSelImageNum(SELETYPE filter) const;
    int getChengPinImgs() const;
    int getDeletedImgs() const;

    Image getFineImage(QString name, SELETYPE filter);
    void orderFineImage();
    QStringList getFine100Image() const;
    void clearImages();
    static QString encryptionName(QString name);
    void sortCpImgs();
    void disorder();
    static bool compareBarData(const FileInfo &a, const FileInfo &b);

    // The current position: a list of the library and an index in it. The index may stand
    // just before the first photo (-1, after the current first photo was moved away) or at
    // the end (the list's count); neither names a photo.
    void setType(PHOTOTYPE kind, SELETYPE filter);
    void setIterator(int n, SELETYPE filter);
    bool setIterator(QString name, SELETYPE filter);
    // Puts the position on the photo of that name in the list it stands in now (the viewer's
    // photo, before an operation that steps on from it); false, changing nothing, when that list
    // does not hold it.
    bool moveToName(const QString &name);
    // The position as an iterator into its list; the end when it names no photo. Valid only
    // until the list changes.
    QList<Image>::iterator getIterator();
    // The library's own element at the position, for edits in place; null when none.
    Image *currentElement();
    QList<Image> &currentTypeList();
    int getCurrentIndex() const;
    Image getCurrentImage() const;
    QList<Image>::iterator getSeleIterator(int n, SELETYPE filter);
    void iteratorMoveFirst();
    void iteratorMoveEnd();
    void iteratorMoveNext();
    void iteratorMovePre();
    bool isFirstOne() const;
    bool isLastOne() const;
    // One slideshow step; true when it arrives back at the photo the show started on.
    bool iteratorMoveNextToEnd(QList<Image>::iterator start);
    bool iteratorMoveNextToEnd(const QString &startName);

    // Moves between albums. Each returns the names whose files arrived in the target album
    // and left the source; a photo that did not move stays in its list and is reported.
    QStringList fineImageToDeleted(QStringList names);
    QStringList fullScreenViewfineImageToDeleted(QStringList names);
    QStringList deletedImageToFine(QStringList names);
    QStringList deletedDesignImageToDesign(QStringList names);
    QStringList deleteDesignImage(QStringList names);
    // Returns the names whose photo files were deleted.
    QStringList deleteRawImage(QStringList names);
    static void finishTipDailog() { }

private:
    enum class ListId { None, Raw, Fine, Used, Unused, Deleted, Design, DesignDeleted };

    ImageData();
    ImageData(const ImageData &) = delete;
    ImageData &operator=(const ImageData &) = delete;

    QList<Image> *list(ListId id);
    const QList<Image> *list(ListId id) const;
    ListId listOf(PHOTOTYPE kind, SELETYPE filter) const;
    const QList<Image> &positionList() const;
    void removeFrom(ListId id, int index);
    void replaceSubList(ListId id, const QList<Image> &images);
    // Moves one photo's file into the target album's folder; false when it stayed.
    bool moveOne(const Image &photo, PHOTOTYPE target);
    static void reportStayed(const QString &albumWord, const QStringList &names, const QString &failureText);
    QStringList moveFirstMatches(ListId from, const QStringList &names, PHOTOTYPE target,
        const QString &albumWord, const QString &failureText);
    QStringList rejectFine(const QStringList &names);
    void postDesignDeletionLog(const QStringList &moved);

    SELETYPE m_seleType = SELE_ALL;
    QNetworkAccessManager *m_manager = nullptr;
    QList<Image> m_rawImages;
    QList<Image> m_fineImages;
    QList<Image> m_usedImages;
    QList<Image> m_unusedImages;
    QList<Image> m_deletedImages;
    QList<Image> m_designImages;
    QList<Image> m_designDeletedImages;
    PHOTOTYPE m_type = PHOTO_RAW;
    ListId m_positionList = ListId::Raw;
    int m_positionIndex = 0;
    QList<Image> m_noImages;
};
