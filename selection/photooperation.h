#pragma once

#include "photos/image.h"
#include "photos/imagedata.h"
#include "selection/dropbutton.h"

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>

class AlbumTableFill;
class ProgressWindow;
class QAction;
class QButtonGroup;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QModelIndex;
class QNetworkAccessManager;
class QNetworkReply;
class QProcess;
class QStandardItemModel;
class QTableView;
class N8Exchange;
class ListingQueue;
class ThumbnailListing;
struct PhotoInformation;

// What the album panel announces when it shows an album: the album itself (0 to 4).
enum PHOTOMODEL : qint32 {
    MODEL_RAW = 0,
    MODEL_FINE = 1,
    MODEL_DELETED = 2,
    MODEL_DESIGN = 3,
    MODEL_DESIGNDELETED = 4,
};

// The album panel of the selection window: the album buttons, the current album as a table or
// as thumbnails, and the context menu. It loads the order (photo information, then the order
// folder) and keeps both views in step with the photo library. Only the selection window
// connects it to the other panels.
class PhotoOperation : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoOperation(QWidget *parent = nullptr);
    ~PhotoOperation() override;

    // Written by the selection window's 家居 toggle only.
    bool familyOpen = false;

    void setLocked();
    // The crop or the retouch requirement of the finished photo `name` changed: its information
    // is posted and its row redrawn.
    void onClipChanged(const QString &name);
    void onRemarkChanged(const QString &name);
    void removeListItem(QStringList names);
    void refreshWholeTable();
    void refreshImageProduct();
    void refreshImageProduct(QStringList names);
    // The selected photos' names in the shown view; with `refuseUsed` a selection holding a photo
    // that a goods line uses is refused whole (empty result, after the box).
    QStringList GetSelectedItems(bool refuseUsed);
    // The selected design photos to 设计汰片; the selected raw photos deleted for good.
    void del_designphoto();
    void deleteRawImage();
    // The "picpath" of a move log: the names joined by ",".
    static QString getPicPaths(QStringList names);
    void postImageLog(QString type, QString picpaths);
    void showWhichType(int type);

    void getPicInfo();
    void getPicPath();
    void startSelectImage();
    void createOrderDirIfNotExist();
    void postPicInfo(QString picname, QString descr, QRect rect, bool ellipse);
    void updateLabel();
    void refreshThumb(bool showProgress);
    void refreshThumb(QStringList names);
    void refreshThumb(int row);

    // The order folder the load road confirmed: under the mount root, or the desk's local folder.
    // Empty until then; nothing is removed or made outside it.
    QString confirmedOrderFolder() const { return m_orderFolder; }
    // The goods marks of a finished photo: "用" and the line's number once per mention.
    static QString goodsMarks(const QString &name);
    // The "裁剪" cell of a crop.
    static QString cropText(const QRect &crop);

signals:
    void sendDragMessage(bool isdrag, QString &imagepath);
    void sendPhotoModel(PHOTOMODEL model, int currentType, SELETYPE selType);
    void comparePhoto();
    void comparePhoto(QStringList paths);
    void familyPhoto();
    void producePhoto(bool isVisible);
    void SendImage();
    void showCryPicture(QStringList selectedImages);
    void sumbitSampleReslut(int type);
    void sign_sendPhotoViewPhotoNumLabVisable(bool visable);

public slots:
    void clickRawPhoto();
    void clickFinePhoto();
    void clickDeletePhoto();
    void clickDesignPhoto();
    void clickDesignDeletePhoto();
    void clickCompare();
    void clickFamily();
    void clickProduce();
    void clickSwitchView();
    void clickReloadThumb();
    void clickUsedPhoto();
    void clickUnusedPhoto();
    void clickVideo();
    void clickFinalVideo();
    void deletePhotoSlot();
    void updateThumbIconOneRefresh(int index, QPixmap pic);
    void clickN8Photo();
    void dropButtonSlot(ButtonUsage use);
    void isDrag(QListWidgetItem *item);
    void isDrag(const QModelIndex &item);
    void updateThumbIcon(int index, QPixmap pic, int type);
    void showDefaultThumb(QList<Image> imageList);
    void selectRow(const QModelIndex &index);
    void selectItem(QListWidgetItem *item);
    void itemChanged();
    void clickNextThumb();
    void clickPreviousThumb();
    void queryPicInfoCallBack(QNetworkReply *reply);
    void queryCallBack(QNetworkReply *reply);
    void queryCallBackLog(QNetworkReply *reply);
    void queryPostPicInfoCallBack(QNetworkReply *reply);
    void selectTableRow(const QModelIndex &index, const QModelIndex &index2);
    void updateMiddleThumimg(int num);
    void queryN8InfoCallBack(QNetworkReply *reply);
    void querySynN8InfoCallBack(QNetworkReply *reply);
    void querySynN8PostInfoCallBack(QNetworkReply *reply);
    void finishTipDailog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void showMouseRightButton(const QPoint &pos);
    void recoverToFinal();
    void showMouseRightButtonForTable(const QPoint &pos);
    void startComparePhoto();
    void refreshSelectImgs();
    void clickSynN8Photo();
    void N8finished(int exitCode);

private:
    enum class MenuUse { Off, Compare, CompareAndRefresh, Recover };

    void iniTabelView();
    void iniListWidget();
    void iniView();
    void iniAction();
    void applyShopSwitches();
    void refreshSortStatusLab();
    void setContextMenu(MenuUse use, const QString &compareText = QString());
    void setDragging(bool enabled);
    void chooseAlbum(int type, MenuUse menu, const QString &compareText = QString());
    // The album `type` read from the order folder off the GUI thread, then shown by showAlbum.
    void readAlbum(int type);
    void showAlbum(int type, const ImageData::Albums &albums);
    // The shown list: the library's current album, for 成品 through the filter.
    QList<Image> &shownList();
    void rebuildMarksAndSubLists();
    void refreshTableAndThumbs();
    void startListingJob(const Image &photo, int row, bool forced);
    // Drops the full listing under way: its jobs not yet taken, the single ones queued, and the
    // receiver of those running.
    void dropListing();
    void thumbnailArrived(int generation, int index, const QPixmap &pic, int type);
    // A single thumbnail remade outside the listing's count.
    void singleThumbnailArrived(int generation, int index, const QPixmap &pic, int type);
    // The row of the thumbnail list that shows the photo `name`, looked for from `hint` on;
    // without a name `hint` itself when it is a row. -1 when no row shows it.
    int thumbRowFor(const QString &name, int hint) const;
    // Renames the thumbnail rows whose photo changed to the photo the shown list holds there,
    // keeping the pictures and the selection with their photos; returns the names of the rows
    // left without a picture.
    QStringList followShownList();
    void applyPhotoInformation(const PhotoInformation &information);
    void confirmOrderFolder(const QString &folder);
    // The N8 album exchange; the file work is N8Exchange's.
    void getN8Info();
    void getSynN8Info();
    void settingPath(QString folder);
    void postSynN8Info(QString comments, int yqnumber, QString remark, QString n8resultdata);
    void sendForm(const QString &url, const QByteArray &body, const QString &label,
        void (PhotoOperation::*slot)(QNetworkReply *));
    void selectThumbRow(int row);
    // Makes photo `row` of the shown list the current photo and announces it.
    void showRow(int row);
    void stepThumb(int step);
    int shownViewCurrentRow() const;
    void selectAfterMove(int row);
    // Moves the photos confirmed for the pending move; gives those that moved.
    QStringList carryOutPendingMove();
    bool askBeforeRecover(const QString &target);
    // The listed videos whose files are on the share, as paths under the mount root.
    static QStringList existingVideos(const QStringList &serverPaths);
    void openVideos(const QStringList &serverPaths, int kind, const QString &noneText);

    int selType = SELE_ALL;
    int n8RunType = 0;
    int currentType = PHOTO_FINE;
    QStringList testVideoPaths;
    QStringList retouchVideoPaths;
    QProcess *n8Process = nullptr;
    QPushButton *rawButton = nullptr;
    DropButton *fineButton = nullptr;
    DropButton *deleteButton = nullptr;
    QPushButton *designButton = nullptr;
    QPushButton *designDeleteButton = nullptr;
    QPushButton *selectedButton = nullptr;
    QPushButton *unselectButton = nullptr;
    QPushButton *n8Button = nullptr;
    QPushButton *n8SyncButton = nullptr;
    bool n8SyncPending = false;
    QPushButton *familyButton = nullptr;
    QPushButton *compareButton = nullptr;
    QPushButton *produceButton = nullptr;
    QLabel *albumLabel = nullptr;
    QPushButton *refreshButton = nullptr;
    QPushButton *modelButton = nullptr;
    QTableView *tableView = nullptr;
    QStandardItemModel *tableModel = nullptr;
    QListWidget *listWidget = nullptr;
    QPushButton *testVideoButton = nullptr;
    QPushButton *retouchVideoButton = nullptr;
    int dropUsage = USAGE_REJECT;
    ProgressWindow *progressWindow = nullptr;
    int reloadTotal = 0;
    int reloadDone = 0;
    bool isThumbnailView = false;
    bool productPanelShown = false;
    QNetworkAccessManager *manager = nullptr;
    QAction *compareAction = nullptr;
    QMenu *contextMenu = nullptr;
    QAction *refreshThumbAction = nullptr;
    QButtonGroup *albumGroup = nullptr;
    QLabel *orderModeLabel = nullptr;

    QString m_orderFolder;
    N8Exchange *m_n8Exchange = nullptr;
    // The move under way: its album and the names confirmed when it started. A reject waits for
    // the viewer's notice; what it moves is bound here, not read again afterwards.
    PHOTOTYPE m_pendingAlbum = PHOTO_FINE;
    QStringList m_pendingNames;
    // The listing jobs run on a pool of their own: dropping a superseded listing's queue must not
    // drop the viewer's picture loads, which share the global pool.
    QThreadPool m_listingPool;
    int m_listingGeneration = 0;
    QElapsedTimer m_progressShown;
    QPointer<ThumbnailListing> m_listing;
    // The receiver of single thumbnails (a crop, a turn, goods changes): not counted as the
    // listing's, dropped with it.
    QPointer<ThumbnailListing> m_singles;
    // The photo the last selection change of the views showed: the click ending the same mouse
    // press, or the step that made the change, shows it no second time. A new press forgets it.
    QString m_shownBySelection;
    QSharedPointer<ListingQueue> m_listingQueue;
    AlbumTableFill *m_tableFill = nullptr;
    // One folder read at a time, in the order asked: each album shown is the one asked last.
    QThreadPool m_albumReader;
};
