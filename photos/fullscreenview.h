#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>

class AnimImageView;
class QLabel;
class QMediaPlayer;
class QMediaPlaylist;

namespace Ui
{
class FullScreenView;
}

// Full-screen viewer of the current album: steps through it on the library's shared
// position, runs the slideshow, zooms into the photo file and moves finished photos to
// 汰片 or deletes design photos. Reports the removed names when it closes.
class FullScreenView : public QWidget
{
    Q_OBJECT
public:
    explicit FullScreenView(QWidget *parent = nullptr);
    ~FullScreenView() override;

    // True while a viewer is open; image jobs read it on pool threads.
    static std::atomic<bool> isValid;
    // How long the end-of-album notice stays, in milliseconds.
    static int lastOneNoticeMs;

    AnimImageView *canvas() const { return m_imagelabel; }
    int currentLoadToken() const { return loadToken; }
    QString acceptedName() const { return currentName; }
    bool showsOriginal() const { return isShownOriginalImage; }
    int zoomLevel() const { return scaleLevel; }
    bool slideshowRunning() const { return timer.isActive(); }
    QStringList removedNames() const { return deletedNames; }
    QString countsText() const;
    QLabel *scaleNumberLabel() const { return scaleLabel; }
    QLabel *endNoticeLabel() const { return lastOneLabel; }
    QLabel *positionLabel() const { return numLabel; }
    QLabel *shiftCountLabel() const { return countLabel; }

signals:
    void updateView(QStringList names);

public slots:
    void onTimer();
    void timerDone();
    void receiveMouseMove(int x, int y);
    void loadFinished(QImage img, QString imgPath, bool isOriginal, int loadToken);
    void stopGif();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPhoto();
    void showSmallThenBig();
    void showSmallThenMid();
    void showBigPhoto();
    void showSmallPhoto();
    void showPrevious();
    void showNext();
    void showFirst();
    void showLast();
    void showNextTimer();
    void showLastOneLab();
    // At the last photo: shows the notice; true when the step ends there.
    bool stopsAtEnd();
    void toggleTimer();
    void deleteImage();
    void deleteFinishedPhoto();
    void deleteDesignPhoto();
    // A notice over the viewer that runs stopGif() when it has gone.
    void showDeleteNotice(const QString &text);
    // After the photo at the position left the album (or failed to): shows the photo that followed
    // it, or closes the viewer on an empty list. False when the slideshow is not to go on.
    bool showAfterRemoval(bool wasLast);
    // The slideshow waits while an operation's question and notice are up, and goes on after.
    void pauseSlideshow();
    void resumeSlideshow();
    // showAfterRemoval, then the paused slideshow goes on unless the viewer closed or the album
    // ended.
    void stepOnThenResume(bool wasLast);
    void showScaleNum(int percent);
    void showImageNum();
    void playSound();
    void importSongs();
    void stopSound();
    void queueLoad(const QString &path, bool isOriginal);
    void queueLoadAfterPaint(const QString &path, bool isOriginal);
    static int randomTransition();

    AnimImageView *m_imagelabel = nullptr;
    Ui::FullScreenView *ui;
    QTimer timer;
    QTimer *scaleTimer = nullptr;
    QLabel *scaleLabel = nullptr;
    QLabel *numLabel = nullptr;
    QLabel *lastOneLabel = nullptr;
    QString currentName;
    int loadToken = 0;
    bool isShownOriginalImage = false;
    int scaleLevel = 0;
    QStringList deletedNames;
    QMediaPlayer *player = nullptr;
    QMediaPlaylist *playlist = nullptr;
    int volume = 0;
    bool isOpen = false;
    QLabel *countLabel = nullptr;
    bool m_reported = false;
    // The slideshow was running when an operation paused it.
    bool slideshowPaused = false;
    // A photo has left the album; the viewer steps on from it when the notice has gone.
    bool stepAfterNotice = false;
    bool removedWasLast = false;
};
