#pragma once

#include <QString>

// Folder roots of the process and the layout of an order folder. Every sub-folder getter
// joins a root and a fixed folder name without adding a separator, so roots end with "/".
class DirServer
{
public:
    DirServer() = default;

    // While it lives, every getter on the creating thread reads `folder` as the order folder. A
    // job on the pool pins the folder it was made for: the GUI thread sets the order folder anew
    // on each album load, and the job must neither read that string while it is rewritten nor
    // work in another order's folder.
    class OrderFolderPin
    {
    public:
        explicit OrderFolderPin(const QString &folder);
        ~OrderFolderPin();
        OrderFolderPin(const OrderFolderPin &) = delete;
        OrderFolderPin &operator=(const OrderFolderPin &) = delete;

    private:
        const QString m_folder;
        const QString *m_previous;
    };

    static void setServerPath(QString path);
    static void setOrderPath(QString path);
    static void setHomeModelPath(QString path);
    static void setBackgroundMusicPath(QString path);
    static void setWebPageThumbPath(QString path);

    static QString getServerPath();
    static QString getOrderPath();
    static QString getHomeModelPath();
    static QString getBackgroundMusicPath();
    static QString getTempPath();
    static QString getWebPageThumbPath();

    static QString getOriginalImagePath();
    static QString getOriginalImageSmallThumbPath();
    static QString getOriginalImageThumbPath100();
    static QString getOriginalImageMidThumbPath();
    static QString getDesignImagePath();
    static QString getDesignImageSmallThumbPath();
    static QString getDesignImageThumbPath100();
    static QString getDesignImageMidThumbPath();
    static QString getDesignDeletedImagePath();
    static QString getFineImagePath();
    static QString getFineImageSmallThumbPath();
    static QString getFineImageThumbPath100();
    static QString getFineImageMidThumbPath();
    static QString getDeletedImagePath();
    static QString getMarkerPath();
    static QString getClipThumbPath();

    // True when `folder`, followed through any links, lies inside the opened order's folder, as
    // an album folder must; a folder not made yet counts when it would be made right in it.
    static bool isInsideOrder(const QString &folder);
    // True when `path`, followed through any links, lies inside the share's mount root: a folder
    // the server names on the share may be a link to anywhere. A path not made yet counts when
    // its folder does.
    static bool isOnShare(const QString &path);
    // `folder` as a real folder right inside the order folder `order`, canonical and with its
    // separator: copies (thumbnails, crops) are written only there, since a linked thumbnail folder
    // may lead onto the photos themselves or out of the order. Empty, with the reason for the user
    // in `problem`, when it is a link, lies elsewhere or is missing (made first with `makeMissing`).
    static QString realFolderInOrder(
        const QString &order, const QString &folder, bool makeMissing, QString *problem = nullptr);
    // True when the folder holding `file` is such a real folder of `order`.
    static bool isCopyInOrder(const QString &order, const QString &file);

    static QString getBedRoomHomeModelPath();
    static QString getLivingRoomHomeModelPath();
    static QString getOtherHomeModelPath();

private:
    static QString orderFolder();

    static QString dir_server;
    static QString dir_order;
    static QString dir_family;
    static QString dir_backmusic;
    static QString dir_temp;
    static QString dir_webpage_thumb;
};
