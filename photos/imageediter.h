#pragma once

#include "photos/image.h"

#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class BaseThumbnailThread;
class HomeImage;
class QTimeLine;

// The canvas of the photo viewer: browses the current photo (zoom, pan, quarter turns),
// draws the crop frames, compares photos and runs the transitions. It paints everything
// itself; the viewer drives it.
class ImageEditer : public QLabel
{
    Q_OBJECT
public:
    explicit ImageEditer(QWidget *parent = nullptr);
    ~ImageEditer() override;

    // The viewer's entry; `crop` is in the 1000-pixel frame.
    void showImage(QImage image, QString path, QRect crop, PHOTOTYPE type, bool ellipse, int effect);
    // Shows a photo at once in browse mode.
    void showImage(QImage image, QRect crop, PHOTOTYPE type, bool ellipse);
    // `fitted` is `image` already fitted to the canvas (made on the pool); the next showImage of
    // `image` uses it instead of fitting on the GUI thread, if the canvas still has that size.
    void useFitted(const QImage &image, const QImage &fitted);

    void scaleLarge();
    void scaleSmall();
    void setScaleLevel(int level);
    QImage scaleImage(int level);

    void rotateClockWise();
    void rotateAntiClockWise();
    // The degrees turned since the photo was shown. Reading it also pins the photo shown now as
    // the one a save with this angle turns (`updateImageLib(int, int)`), so the files written are
    // those of the photo the user turned even if another is shown by the time the pool runs it.
    int roll_angle() const;
    // Saves the turn of the photo shown now into its photo file and its two large thumbnails,
    // on the thread pool. The photo is pinned here, on the GUI thread, so the files written
    // are those of the photo the user turned even if the current photo changes meanwhile.
    // `direction` is the viewer's last turn (0 clockwise, 1 anticlockwise). Emits
    // `rotateFinished()` on the GUI thread when done; failures are reported to the user.
    void saveRotation(int direction);
    // The viewer's form, started on the global pool with QtConcurrent::run and the viewer's last
    // turn (0 clockwise, 1 anticlockwise) and `roll_angle()`: turns the files of the photo pinned
    // when that angle was read (the photo shown, if the angle was never read), tells the user on
    // the GUI thread what could not be turned and emits `rotateFinished()`. The canvas must
    // outlive the job; its destructor waits for one that is running.
    void updateImageLib(int direction, int angle);
    // The work of a save: turns each existing file by `angle` and replaces it through a
    // temporary file. Returns the paths that could not be turned. Runs on a pool thread.
    static QStringList updateImageLib(const QStringList &paths, int direction, int angle);
    // The three files a turn rewrites, full-size photo first.
    static QStringList rotationPaths(const Image &photo);

    void startClip(int width, int height);
    void startCircleClip(int width, int height);
    bool isEllipse();
    QRect getClipRectToThousand();
    QRect getClipRectToOriginalImage();
    QRect getClipRectToScaledImage();
    QRect getClipRectToLabel(QRect rect);
    QRect getImageRect();
    int getMousePositionInClipRect(int x, int y);
    void moveClipRect();

    void showCompare(QString path);
    void showCompare(QList<QString> paths);

    void clearPoints();
    QRect scaleRect(QImage from, QRect rect, QImage to);
    void showHomeImage(const HomeImage &home);
    void setImage(const QImage &image);
    void setEffect(int effect);

    int mode() const { return m_mode; }
    QString shownPath() const { return m_imagePath; }
    QSize originalSize() const { return m_image.size(); }
    int scaleLevel() const { return m_scaleLevel; }
    QRect clipRect() const { return m_clipRect; }
    QPoint pan() const { return QPoint(m_offsetX, m_offsetY); }
    QSize shownSize() const { return m_showImage.size(); }
    const QList<QImage> &compareImages() const { return m_cmpImages; }

signals:
    void updateGreyImage();
    void sendMouseMove(int x, int y);
    void rotateFinished();

public slots:
    void slot_timeOut(int frame);
    void onUpdateGreyImage();
    void onFinishLoad(QImage image);
    void onFinishLoadCmpImage(QImage image, int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // One zoom step up or down, browsing only; the level stays within 0 to 7.
    void zoom(int step);
    void drawBlackBackgroud(QPainter &painter);
    void drawBrosweModePixmap(QPainter &painter);
    void drawClipModePixmap(QPainter &painter);
    void drawCircleClipModePixmap(QPainter &painter);
    void drawCompareModePixmap(QPainter &painter);
    void drawMultiCompareModePixmap(QPainter &painter);
    void drawAnimPixmap(QPainter &painter);
    void drawClipFrame(QPainter &painter, bool ellipse);
    void iniTimer();
    void startDraw(const QImage &image, QRect crop, PHOTOTYPE type, bool ellipse, int effect);
    void startCrop(int width, int height, int mode);
    bool inCropMode() const { return m_mode == 1 || m_mode == 4; }
    // The photo fitted to the canvas, kept while the canvas size and the photo stay.
    QImage fittedPicture();
    QImage darkened(const QImage &picture, const QRect &rect) const;
    QImage screenFitted(const QImage &image) const;
    void retireLoader();
    void onRotationSaved();
    void reportUnturned(const QStringList &failed);
    // Held while a save writes: one save at a time, and a canvas waits for it before it goes.
    static QMutex &rotationSaves();

    int m_mode = 0;
    QPoint m_pressPoint;
    QPoint m_movePoint;
    bool m_isPressed = false;
    QImage m_showImage;
    QImage m_image;
    QRect m_trimRect;
    bool m_isEllipse = false;
    PHOTOTYPE m_picType = PHOTO_RAW;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_rollAngle = 0;
    int m_scaleLevel = 0;
    QString m_imagePath;
    double m_clipRatio = 1.0;
    QRect m_clipRect;
    int m_mousePos = 0;
    QList<QImage> m_cmpImages;
    // What the comparison under way still waits for: the counterpart's picture, or the grid's
    // pictures by cell. Showing a photo ends the wait.
    bool m_singleComparePending = false;
    QStringList m_comparePaths;
    BaseThumbnailThread *m_loadThread = nullptr;
    QImage m_animImage;
    QTimeLine *m_timeLine = nullptr;
    int m_animValue = 0;
    int m_effect = 0;
    QRect m_animTrimRect;
    bool m_animEllipse = false;
    bool m_isAnimating = false;

    // Earlier comparison loaders still running; they are waited for before the canvas goes.
    QList<BaseThumbnailThread *> m_retiredLoaders;
    // Caches of the fitted picture: rescaling a camera-sized photo on every paint or on
    // every frame drag would stall the GUI thread.
    QImage m_fitted;
    QSize m_fittedFor;
    qint64 m_fittedKey = 0;
    QSize m_browseFittedFor;
    QFutureWatcher<QStringList> *m_rotationWatcher = nullptr;
    // The three files of the photo shown, and of the photo whose angle was read last; written on
    // the GUI thread, taken by the save on a pool thread.
    mutable QMutex m_pinLock;
    QStringList m_shownPaths;
    mutable QStringList m_pinnedPaths;
};
