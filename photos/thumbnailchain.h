#pragma once

#include "photos/image.h"

#include <QImage>
#include <QString>

// The three thumbnail files of one photo: the middle preview, the small thumbnail and the list
// thumbnail, each fitted from the one before it. The photo is decoded once, straight at the JPEG
// decoder's reduced scale nearest above the first size needed, never at full size.
class ThumbnailChain
{
public:
    static constexpr int kListSide = 200;

    // Paths that are not absolute (an order folder never set) make the chain do nothing, rather
    // than read and write beside the working folder.
    ThumbnailChain(const QString &photo, const QString &middle, const QString &small, const QString &list);

    // The files of a photo as they lie on the share, whose names may differ in case from the
    // library's. Written only into real thumbnail folders of the order folder.
    static ThumbnailChain forPhoto(const Image &photo);

    // Makes the middle and small files where missing and then the list file, each from the
    // picture made before it (or from the photo when there is none); returns the list picture.
    QImage makeMissing() const;
    // Makes all three from the photo, whether present or not; a missing photo writes nothing.
    QImage rebuild() const;
    // The small picture, from its file when present, else made from the photo and saved.
    QImage smallPicture() const;
    // The middle and small files from the photo, both smooth (the rebuild job); false when the
    // photo cannot be read.
    bool rebuildMiddleAndSmall() const;

    // The picture at `path` fitted into side x side with its aspect kept (keep-aspect truncation,
    // as QSize::scaled), decoded at the reduced scale where the format allows; null when unreadable.
    static QImage decodeFitted(const QString &path, int side);
    static QImage fitted(const QImage &image, int side, Qt::TransformationMode mode);

private:
    // Saves at quality 100, the format named by the file's suffix; in a chain of an order's photo
    // only into a real folder of that order.
    void save(const QImage &image, const QString &path) const;

    QString m_photo;
    QString m_middle;
    QString m_small;
    QString m_list;
    QString m_order;
    bool m_usable = false;
};
