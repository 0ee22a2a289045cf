#pragma once

#include <QRect>
#include <QString>

// The album of a photo, that is the order folder its file lies in.
enum PHOTOTYPE : qint32 {
    PHOTO_RAW = 0,
    PHOTO_FINE = 1,
    PHOTO_DELETED = 2,
    PHOTO_DESIGN = 3,
    PHOTO_DESIGNDELETED = 4,
};

// The filter inside the finished album.
enum SELETYPE : qint32 {
    SELE_ALL = 0,
    SELE_USED = 1,
    SELE_UNUSED = 2,
};

// One photo of the opened order as a copyable value. It stores no folder: every path is derived
// from the album and the file name through the order-folder getters.
class Image
{
public:
    Image() = default;

    PHOTOTYPE GetPicType() const { return m_picType; }
    void SetPhotoType(PHOTOTYPE type) { m_picType = type; }
    QString GetStrneed() const { return m_strNeed; }
    void SetStrneed(QString need) { m_strNeed = need; }
    QRect GetTrimrc() const { return m_clipRect; }
    void setClipRect(QRect rect, bool ellipse);
    bool isEllipse() const { return m_ellipse; }
    // Sets the file name only, whatever the name says.
    void Setpath(QString &name) { m_imageName = name; }
    QString GetImageName() const { return m_imageName; }
    void setProductId(QString marks) { m_productId = marks; }
    QString getProductId() const { return m_productId; }
    int getProductNum() const;

    QString GetBigImagePath() const;
    QString GetImagePath() const;
    QString GetThumbPath100() const;
    QString GetMiddleImagePath() const;
    QString GetCompareImagePath() const;

private:
    PHOTOTYPE m_picType = PHOTO_RAW;
    QString m_strNeed;
    QString m_imageName;
    // Left, top, right and bottom all 0 stand for a photo without crop.
    QRect m_clipRect { QPoint(0, 0), QPoint(0, 0) };
    bool m_ellipse = false;
    QString m_productId;
};
