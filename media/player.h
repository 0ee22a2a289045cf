#pragma once

#include <QMediaPlayer>
#include <QStringList>
#include <QWidget>

class PlayerControls;
class PlaylistModel;
class QAbstractItemView;
class QDialog;
class QLabel;
class QListView;
class QMediaPlaylist;
class QModelIndex;
class QPushButton;
class QSlider;
class VideoWidget;

// The window that plays the order's trial-shoot or retouched videos: the picture with the
// playlist beside it, a seek row, the transport row and full screen; the playlist's menu opens
// the remark of the video on a line.
class Player : public QWidget
{
    Q_OBJECT
public:
    explicit Player(QWidget *parent = nullptr);
    ~Player() override;

    // The order's videos of one kind (1 trial-shoot, 2 retouched), for their remarks.
    void setVideList(QStringList list, int type);
    void play();

    // The order's video that a playlist line plays; empty when the line holds none of them.
    QString videoAtRow(int row) const;
    // "mm:ss / mm:ss", or with hours once either time reaches an hour; empty when both are 0.
    static QString durationText(qint64 elapsedSeconds, qint64 totalSeconds);

public slots:
    void open();
    void durationChanged(qint64 duration);
    void positionChanged(qint64 progress);
    void metaDataChanged();
    void previousClicked();
    void seek(int seconds);
    void jump(const QModelIndex &index);
    void playlistPositionChanged(int currentItem);
    void statusChanged(QMediaPlayer::MediaStatus status);
    void bufferingProgress(int progress);
    void videoAvailableChanged(bool available);
    void displayErrorMessage();
    void setStartOrPaus();
    void show_contextmenu1(const QPoint &pos);
    void edit_menu1();
    void showColorDialog();
    void addToPlaylist(const QStringList &fileNames);

private:
    void updateDurationInfo(qint64 currentInfo);
    void setTrackInfo(const QString &info);
    void setStatusInfo(const QString &info);
    void handleCursor(QMediaPlayer::MediaStatus status);
    // Counts one report of a broken video and returns its playlist row (-1 for none).
    int brokenVideoReported();
    // Says on the video's playlist line that it cannot be played, with the error once known.
    void markBroken(int row, const QString &error);
    // Goes on with the video at `row`; past the last one the playlist ends.
    void playFrom(int row);

    QStringList videoList;
    int remarkType = 0;
    QMediaPlayer *player = nullptr;
    QMediaPlaylist *playlist = nullptr;
    VideoWidget *videoWidget = nullptr;
    QSlider *slider = nullptr;
    QLabel *labelDuration = nullptr;
    QPushButton *fullScreenButton = nullptr;
    QPushButton *colorButton = nullptr;
    QDialog *colorDialog = nullptr;
    PlaylistModel *playlistModel = nullptr;
    QListView *playlistView = nullptr;
    PlayerControls *controls = nullptr;
    QString trackInfo;
    QString statusInfo;
    qint64 duration = 0;
    // A broken video is reported twice in a row, by its status and by an error, in either order.
    // The row of the broken video whose reports are coming in, or -1.
    int brokenRow = -1;
};
