#pragma once

#include <QMediaPlayer>
#include <QWidget>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;

// The transport row under the picture: stop, previous, play or pause, next, mute, volume and rate.
// It only reports what the user asked for; the media player's own signals set its state.
class PlayerControls : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerControls(QWidget *parent = nullptr);

    QMediaPlayer::State state() const { return playerState; }
    int volume() const;
    bool isMuted() const { return playerMuted; }
    qreal playbackRate() const;

public slots:
    void setState(QMediaPlayer::State state);
    void setVolume(int volume);
    void setMuted(bool muted);
    void setPlaybackRate(float rate);

signals:
    void play();
    void pause();
    void stop();
    void next();
    void previous();
    void changeVolume(int volume);
    void changeMuting(bool muting);
    void changeRate(qreal rate);

private slots:
    void playClicked();
    void muteClicked();
    void updateRate();

private:
    QMediaPlayer::State playerState = QMediaPlayer::StoppedState;
    bool playerMuted = false;
    QAbstractButton *playButton = nullptr;
    QAbstractButton *stopButton = nullptr;
    QAbstractButton *nextButton = nullptr;
    QAbstractButton *previousButton = nullptr;
    QAbstractButton *muteButton = nullptr;
    QAbstractSlider *volumeSlider = nullptr;
    QComboBox *rateBox = nullptr;
};
