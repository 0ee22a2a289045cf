#pragma once

#include "photos/image.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRunnable>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>

// One image job on the global thread pool: make or remake thumbnails, load a picture, fill the
// thumbnail folder of a printed sheet, or turn an album's photos upright. The mode is fixed by the
// constructor. When done it calls the slot named by the mode on the widget that asked, queued on
// the GUI thread and only while that widget exists. The job works on its own copies.
class ThumbnailThread : public QRunnable
{
public:
    // 1: list icon of a goods line's photo for the product panel.
    ThumbnailThread(Image photo, int index, int row, QWidget *widget);
    // 2: the thumbnail folder of a printed sheet.
    ThumbnailThread(QList<Image> photos, QWidget *widget, int size);
    // 3: icon of a room template picture.
    ThumbnailThread(QString path, int index, QWidget *widget);
    // 4: a picture at full size for a viewer.
    ThumbnailThread(QWidget *widget, QString path, bool isOriginal, bool onlyWhileFullScreen, int loadToken);
    // 5: the middle preview and small thumbnail remade.
    ThumbnailThread(QWidget *widget, Image photo);
    // 6: list icon for the album panel.
    ThumbnailThread(Image photo, int index, QWidget *widget);
    // 7: a picture at full size for the canvas's comparison.
    ThumbnailThread(int index, QString path, QWidget *widget);
    // 8: the crop thumbnail of a photo.
    ThumbnailThread(Image photo, QWidget *widget, int size);
    // 9: list icon after remaking all three thumbnail files.
    ThumbnailThread(Image photo, int index, QString note, QWidget *widget);
    // The generic form; 10 is the upright pass over the album shown (read here, on the GUI thread).
    ThumbnailThread(int mode, QWidget *widget);
    ~ThumbnailThread() override;

    // Mode 4: the picture also comes prepared to fit `box` (a viewer's canvas), made on the pool.
    void fitInto(const QSize &box);

    void run() override;

    // Inside a reply slot: the file name of the photo (or picture) the reply is about, so that an
    // asker whose list changed meanwhile can tell whether the row still shows it. Empty outside a
    // reply; read it on the GUI thread only, like QObject::sender().
    static QString replyFileName();
    // Inside a reply slot of the upright pass: why the photo was left as it is (a picture above
    // the size limit, damaged data, a failed write); empty when it was turned or needed no turn.
    static QString replyNote();
    // Inside a reply slot of a picture load asked to fit a box: the picture fitted into it; null otherwise.
    static QImage replyFittedPicture();

    // Jobs asked with onlyWhileFullScreen deliver only while this flag is set. The full-screen
    // viewer points it at its open flag; until it does, such jobs deliver nothing.
    static void setFullScreenFlag(const std::atomic<bool> *flag);

private:
    ThumbnailThread();

    // Modes 1, 6 and 9.
    void listIcon();
    void saveThumbs();
    void getFamilyThumb();
    void loadPicture();
    void reLoadThumbImg();
    void compareLoad();
    void saveClipThumbs();
    void phototoup();

    static bool fullScreenOpen();
    // Runs `call` on the GUI thread with the asker, if it still exists by then.
    void reply(const QString &fileName, const std::function<void(QWidget *)> &call) const;
    void reply(
        const QString &fileName, const QString &note, const std::function<void(QWidget *)> &call) const;
    void reply(const QString &fileName, const QString &note, const QImage &fitted,
        const std::function<void(QWidget *)> &call) const;
    // Mode 4's one answer to the asker.
    void answerLoad(const QImage &picture, const QImage &fitted) const;

    Image m_image;
    int m_index = 0;
    int m_row = 0;
    QString m_filePath;
    QList<Image> m_images;
    Image m_clipImage;
    QString m_loadPath;
    bool m_onlyWhileFullScreen = false;
    bool m_isOriginal = false;
    int m_loadToken = 0;
    QSize m_fitBox;
    bool m_loadAnswered = false;
    QPointer<QWidget> m_receiver;
    int m_thumbSize = 0;
    int m_mode = 0;
    QString m_cmpPath;
    int m_cmpIndex = 0;
    // Taken on the GUI thread when the job is made, where the sheet windows set it.
    QString m_sheetFolder;
    // The order folder as it was when the job was made; every path the job derives comes from it.
    QString m_orderFolder;
};
