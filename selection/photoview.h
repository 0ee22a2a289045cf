#pragma once

#include "photos/image.h"
#include "selection/trimdlg.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ImageEditer;
class OpenGlWidget;
class ProgressWindow;
class QAction;
class QLabel;
class QMenu;
class QMovie;

namespace Ui
{
class PhotoView;
}

// The viewer pane of the selection window: the photo library's current photo on the canvas, at
// once from its small thumbnail and then at the size the loading mode asks for, and the
// room-template preview; under it the bar with the slideshow, zoom, turns, crop, retouch
// requirement and add-to-product. The selection window is the only one that connects it.
class PhotoView : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoView(QWidget *parent = nullptr);
    ~PhotoView() override;

    // The album the album panel showed last; written by the selection window.
    int currentType = 0;

    void showImage();
    void setLocked();
    void setButtonsEnable(bool flag);
    void showCryLabelNew(QStringList selectedImages);
    void showComparePic();
    void showComparePic(QStringList paths);
    void showFamilyPic(QString &path);
    void setImageEditerDragIndex(bool isdrag, QString &path);
    // The display-mode menu's choice; connected to the menu (not by name: there is no "menu").
    void on_menu_Triggered(QAction *action);

    bool isShownImage() const { return !shownImage.isNull(); }
    // The canvas shows a picture of the photo the viewer stands on: only then may an operation
    // act on that photo.
    bool currentOnCanvas() const;
    // 0 browse, 1 compare, 2 crop, 3 room template.
    int state() const { return viewState; }
    ImageEditer *canvas() const { return imageEditer; }
    OpenGlWidget *preview() const { return glWidget; }
    TrimDlg *cropChooser() { return &trimDlg; }
    ProgressWindow *uprightProgress() const { return progressWindow; }
    QString shownName() const { return currentName; }
    bool showsFullSize() const { return fullSizeShown; }
    bool slideshowRunning() const { return playTimer.isActive(); }
    int uprightReported() const { return uprightDone; }

signals:
    void updateProductThumb();
    // The crop or the retouch requirement of the photo `name` changed.
    void sendClipChanged(QString name);
    void sendRemarkChanged(QString name);
    void sendDeleteImage(QStringList imgName);
    void sendAnimalStopDeleteIMG();
    void sendTitleChange();
    void sendUpdateMiddleRefresh(QStringList deletedImageNames);
    void sendUpdateRotateImg(int num);
    void sendUpdateThumbIconOneRefresh(int index, QPixmap pic);
    void sendProAddImg(QStringList imgs);

public slots:
    void onTimer();
    void onReceiveClipSize(int width, int height, bool isEllipse);
    // Called by name from the picture jobs.
    void loadFinished(QImage img, QString imgPath, bool isOriginal, int loadToken);
    void slt_moreMenu_Click(QAction *action);
    void onUpdate(QStringList deletedImageNames);
    void receiveNeedMessage();
    void on_BottomButton_Play_Stop_clicked();
    void on_BottomButton_Pre_clicked();
    void on_BottomButton_Next_clicked();
    void on_BottomButton_ScaleBig_clicked();
    void on_BottomButton_ScaleSmall_clicked();
    void on_BottomButton_Clip_clicked();
    void on_BottomButton_CommitClip_clicked();
    void on_BottomButton_CancelClip_clicked();
    void on_BottomButton_Remark_clicked();
    void on_BottomButton_RotateClockWise_clicked();
    void on_BottomButton_RotateAntiClockWise_clicked();
    void on_BottomButton_PlaySpeed_clicked();
    void on_BottomButton_AllPhotoForward_clicked();
    // Called by name from the upright job, once per photo in list order.
    void phototoupOneFinishSlot(bool ischange, QPixmap pic);
    void rotateImgFinishSlot();
    void stopGif();
    void stopGifNew();
    void stopTimerAcitve();
    void slt_photoNumLabVisible(bool visible);
    void on_rotateSaveBtn_clicked();
    void on_pb_proadd_clicked();
    void finishTipDailog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitBarToTexts();
    // Shows the bar in its compact form (更多 in place of 全部转正 and 加入产品) or in its full one.
    void foldBar(bool folded);
    int barWidthFolded(bool folded);
    void buildMenus();
    void showSmallThenBig();
    void showSmallThenMid();
    void showBigPhoto();
    void showSmallPhoto();
    void showLeftImage();
    // The photo on screen as the library holds it now (crop and goods marks may have changed
    // since it was shown); the copy taken when it was shown once its album no longer lists it.
    Image photoOnScreen() const;
    void clearShownPhoto();
    void showWaitLabel(bool show);
    void queueLoad(const QString &path, bool isOriginal);
    void setBottomButtonEnable(int mode);
    void showCanvas();
    void followAlbumInBar();
    void showLastOneNotice();
    // A grey word over the canvas for a second; `height` is its top as a share of the canvas height.
    QLabel *showBriefWord(const QString &text, const QString &objectName, double height);
    // True when the photo the viewer stands on is not on the canvas yet: an operation pressed now
    // acts on nothing, and while its picture is on its way the user is told so.
    bool refusedWhileLoading();
    // The slideshow waits while an operation's question and notice are up, and goes on after.
    void pauseSlideshow();
    void resumeSlideshow();

    void showCryLabel(bool);
    // The "删除成功" notice as the user's delete style chooses; `onEnd` runs when it has closed.
    void showDeleteNotice(void (PhotoView::*onEnd)());
    void showAssignedNotice();
    // Moves the finished photo `name` to 汰片 at once; "删除成功" follows only when it has moved.
    void deleteFineImage(const QString &name);
    void deleteOringinalImage();
    void deleteDesignImage();
    void showFullScreenPhotoView();

    Ui::PhotoView *ui;
    bool fullSizeShown = false;
    TrimDlg trimDlg;
    int viewState = 0;
    QTimer playTimer;
    QImage shownImage;
    // `shownImage` fitted to the canvas by its load job, when it came so.
    QImage shownFitted;
    // The photo shown or being loaded: every operation acts on it, whatever the library's
    // position says meanwhile.
    Image shownPhoto;
    QString currentName;
    // The photo whose picture the canvas shows. In 只原图 it stays the photo before until the new
    // one's picture arrives.
    QString canvasName;
    int canvasType = -1;
    int loadToken = 0;
    // The picture of the photo the viewer stands on is on its way (the wait animation runs).
    bool pictureAwaited = false;
    // Picture jobs queued and not yet answered, and the load that waits for them.
    int loadsInFlight = 0;
    struct WaitingLoad {
        QString path;
        bool isOriginal = false;
        int token = 0;
    };
    WaitingLoad waitingLoad;
    ImageEditer *imageEditer = nullptr;
    // Made when a room template is first shown: the preview needs an OpenGL context.
    OpenGlWidget *glWidget = nullptr;
    // Children of the window, not of the viewer: the viewer takes them along when it goes first.
    QPointer<QLabel> waitLabel;
    QMovie *waitMovie = nullptr;
    QMenu *modeMenu = nullptr;
    QAction *midAction = nullptr;
    QAction *bigAction = nullptr;
    QAction *onlyBigAction = nullptr;
    QMenu *moreMenu = nullptr;
    QAction *allForwardAction = nullptr;
    QAction *proAddAction = nullptr;
    // The name of the photo the running slideshow started at: the end test follows the photo,
    // not a position that a change of the album would move.
    QString slideStart;
    ProgressWindow *progressWindow = nullptr;
    int uprightDone = 0;
    int uprightTotal = 0;
    // The photos of the running upright pass, to tell whether a report's row still shows its photo.
    QStringList uprightNames;
    // The photos of the pass left as they were, each with the reason.
    QStringList uprightLeft;
    int lastTurn = 0;
    // The bar mode last set, -1 before the first.
    int barMode = -1;
    bool compactBar = false;
    // The bar shows its compact form: on a small screen always, on a larger one while the pane is
    // narrower than the full bar.
    bool barFolded = false;
    // The least width of the full bar; 0 on a small screen, whose bar never unfolds.
    int fullBarWidth = 0;
    QPointer<QLabel> countLabel;

    // The photo a save of its turn is running for.
    QString rotatingName;
    // The slideshow was running when an operation paused it.
    bool slideshowPaused = false;
    // The photo the open retouch annotation editor was opened for.
    QString remarkName;
    QPointer<QLabel> lastOneLabel;
    QPointer<QLabel> loadingWord;
};
