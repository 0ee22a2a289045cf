#pragma once

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ImageEditer;
class OpenGlWidget;
class QLabel;

namespace Ui
{
class PhotoView;
}

// The viewer pane of the selection window: the photo library's current photo on the canvas, at
// once from its small thumbnail and then at the size the loading mode asks for, and the
// room-template preview. The selection window is the only one that connects it.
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

    bool isShownImage() const { return !shownImage.isNull(); }
    // 0 browse, 1 compare, 2 crop, 3 room template.
    int state() const { return viewState; }
    ImageEditer *canvas() const { return imageEditer; }

signals:
    void updateProductThumb();
    void sendClipChanged();
    void sendRemarkChanged();
    void sendDeleteImage(QStringList imgName);
    void sendAnimalStopDeleteIMG();
    void sendTitleChange();
    void sendUpdateMiddleRefresh(QStringList deletedImageNames);
    void sendUpdateRotateImg(int num);
    void sendUpdateThumbIconOneRefresh(int index, QPixmap pic);
    void sendProAddImg(QStringList imgs);

public slots:
    // Called by name from the picture jobs.
    void loadFinished(QImage img, QString imgPath, bool isOriginal, int loadToken);
    void stopTimerAcitve();
    void slt_photoNumLabVisible(bool visible);

private:
    void showSmallThenBig();
    void showSmallThenMid();
    void showBigPhoto();
    void showSmallPhoto();
    void showLeftImage();
    void queueLoad(const QString &path, bool isOriginal);
    void setBottomButtonEnable(int mode);
    void showCanvas();

    Ui::PhotoView *ui;
    bool fullSizeShown = false;
    int viewState = 0;
    QTimer playTimer;
    QImage shownImage;
    QString currentName;
    int loadToken = 0;
    ImageEditer *imageEditer = nullptr;
    // Made when a room template is first shown: the preview needs an OpenGL context.
    OpenGlWidget *glWidget = nullptr;
    QLabel *countLabel = nullptr;
};
