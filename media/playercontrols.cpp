/*
 * Builds the transport row and keeps its look in step with the media player. The buttons, the
 * volume slider and the rate box turn user actions into signals, while the set slots, fed by the
 * player's own reports, update the icons, the enabled state and the cached state and mute flags.
 * Those cached flags decide what a click asks for, so play or pause and mute toggle against the
 * last reported state rather than against earlier clicks. The rate box carries each speed as item
 * data, and both reading and setting the rate go through that data.
 */
#include "media/playercontrols.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace
{
// Makes a tool button with an icon from the parent's style and an object name; the caller connects
// it and places it in the row.
QToolButton *transportButton(QWidget *parent, QStyle::StandardPixmap icon, const char *objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(parent->style()->standardIcon(icon));
    return button;
}
} // namespace

PlayerControls::PlayerControls(QWidget *parent)
    : QWidget(parent)
{
    playButton = transportButton(this, QStyle::SP_MediaPlay, "playButton");
    connect(playButton, &QAbstractButton::clicked, this, &PlayerControls::playClicked);

    stopButton = transportButton(this, QStyle::SP_MediaStop, "stopButton");
    // Starts disabled because the cached state starts as stopped; setState enables it once playing
    // or paused is reported.
    stopButton->setEnabled(false);
    connect(stopButton, &QAbstractButton::clicked, this, &PlayerControls::stop);

    nextButton = transportButton(this, QStyle::SP_MediaSkipForward, "nextButton");
    connect(nextButton, &QAbstractButton::clicked, this, &PlayerControls::next);

    previousButton = transportButton(this, QStyle::SP_MediaSkipBackward, "previousButton");
    connect(previousButton, &QAbstractButton::clicked, this, &PlayerControls::previous);

    muteButton = transportButton(this, QStyle::SP_MediaVolume, "muteButton");
    connect(muteButton, &QAbstractButton::clicked, this, &PlayerControls::muteClicked);

    volumeSlider = new QSlider(Qt::Horizontal, this);
    volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    volumeSlider->setRange(0, 100);
    // Only dragging the handle emits sliderMoved, and setVolume's setValue does not, so a volume
    // report from the player cannot loop back as a change request.
    connect(volumeSlider, &QSlider::sliderMoved, this, &PlayerControls::changeVolume);

    rateBox = new QComboBox(this);
    rateBox->setObjectName(QStringLiteral("rateBox"));
    rateBox->addItem(QStringLiteral("0.5x"), QVariant(0.5));
    rateBox->addItem(QStringLiteral("1.0x"), QVariant(1.0));
    rateBox->addItem(QStringLiteral("2.0x"), QVariant(2.0));
    // Index 1 is the 1.0x entry, the normal speed.
    rateBox->setCurrentIndex(1);
    // activated fires only on a user's choice, so setPlaybackRate's setCurrentIndex does not emit
    // changeRate again.
    connect(rateBox, QOverload<int>::of(&QComboBox::activated), this, &PlayerControls::updateRate);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(stopButton);
    row->addWidget(previousButton);
    row->addWidget(playButton);
    row->addWidget(nextButton);
    row->addWidget(muteButton);
    row->addWidget(volumeSlider);
    row->addWidget(rateBox);
}

int PlayerControls::volume() const
{
    return volumeSlider ? volumeSlider->value() : 0;
}

qreal PlayerControls::playbackRate() const
{
    return rateBox->itemData(rateBox->currentIndex()).toDouble();
}

void PlayerControls::setState(QMediaPlayer::State state)
{
    // A repeated report of the same state leaves the icons and the stop button as they are.
    if (state == playerState)
        return;
    playerState = state;
    switch (state) {
    case QMediaPlayer::StoppedState:
        stopButton->setEnabled(false);
        playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        break;
    case QMediaPlayer::PlayingState:
        stopButton->setEnabled(true);
        playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
        break;
    case QMediaPlayer::PausedState:
        stopButton->setEnabled(true);
        playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        break;
    }
}

void PlayerControls::setVolume(int volume)
{
    if (volumeSlider)
        volumeSlider->setValue(volume);
}

void PlayerControls::setMuted(bool muted)
{
    if (muted == playerMuted)
        return;
    playerMuted = muted;
    muteButton->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

void PlayerControls::setPlaybackRate(float rate)
{
    // Selects the entry whose data matches the rate. A rate that is not in the list, say 1.5, is
    // appended as "1.5x" and selected, so the box ends up showing the rate the player reported.
    for (int i = 0; i < rateBox->count(); ++i) {
        if (qFuzzyCompare(rate, float(rateBox->itemData(i).toDouble()))) {
            rateBox->setCurrentIndex(i);
            return;
        }
    }
    rateBox->addItem(QStringLiteral("%1x").arg(rate), QVariant(rate));
    rateBox->setCurrentIndex(rateBox->count() - 1);
}

void PlayerControls::playClicked()
{
    if (playerState == QMediaPlayer::PlayingState)
        emit pause();
    else
        emit play();
}

void PlayerControls::muteClicked()
{
    // The member follows the media player's report, not the click.
    emit changeMuting(!playerMuted);
}

void PlayerControls::updateRate()
{
    emit changeRate(playbackRate());
}
