/*
 * Builds a player window: a QMediaPlayer with its QMediaPlaylist, a video widget beside the
 * playlist view, a seek slider with an elapsed/total label, and playback controls. Player signals
 * update the slider, label, window title and controls, and the controls and slider drive the
 * player back. Right-clicking a playlist line opens a remark window for the order video on that
 * line, matched against the list given to setVideList. When a video fails, brokenVideoReported and
 * markBroken mark its line as unplayable, and playback resumes with the next line once both
 * failure reports are in.
 */
#include "media/player.h"

#include "core/fileoperation.h"
#include "core/messagebox.h"
#include "media/medialogging.h"
#include "media/playercontrols.h"
#include "media/playlistmodel.h"
#include "media/videoremark.h"
#include "media/videowidget.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QMediaMetaData>
#include <QMediaPlaylist>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

Player::Player(QWidget *parent)
    : QWidget(parent)
{
    player = new QMediaPlayer(this);
    // Released by the destructor, after everything that watches it.
    playlist = new QMediaPlaylist();
    player->setPlaylist(playlist);

    connect(player, &QMediaPlayer::durationChanged, this, &Player::durationChanged);
    connect(player, &QMediaPlayer::positionChanged, this, &Player::positionChanged);
    connect(player, QOverload<>::of(&QMediaObject::metaDataChanged), this, &Player::metaDataChanged);
    connect(playlist, &QMediaPlaylist::currentIndexChanged, this, &Player::playlistPositionChanged);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, &Player::statusChanged);
    connect(player, &QMediaPlayer::bufferStatusChanged, this, &Player::bufferingProgress);
    connect(player, &QMediaPlayer::videoAvailableChanged, this, &Player::videoAvailableChanged);
    connect(
        player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, &Player::displayErrorMessage);

    videoWidget = new VideoWidget(this);
    videoWidget->setObjectName(QStringLiteral("videoWidget"));
    player->setVideoOutput(videoWidget);

    playlistModel = new PlaylistModel(this);
    playlistModel->setPlaylist(playlist);
    playlistView = new QListView(this);
    playlistView->setObjectName(QStringLiteral("playlistView"));
    playlistView->setModel(playlistModel);
    // Before anything is loaded, the current index is -1, which gives an invalid model index and
    // no selected line.
    playlistView->setCurrentIndex(playlistModel->index(playlist->currentIndex(), 0));
    connect(playlistView, &QAbstractItemView::activated, this, &Player::jump);
    playlistView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(playlistView, &QWidget::customContextMenuRequested, this, &Player::show_contextmenu1);

    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("seekSlider"));
    // The slider works in seconds. The duration is still 0 here, so the range stays 0..0 until
    // durationChanged.
    slider->setRange(0, int(player->duration() / 1000));
    labelDuration = new QLabel(this);
    labelDuration->setObjectName(QStringLiteral("durationLabel"));
    connect(slider, &QSlider::sliderMoved, this, &Player::seek);

    controls = new PlayerControls(this);
    controls->setObjectName(QStringLiteral("playerControls"));
    controls->setState(player->state());
    controls->setVolume(player->volume());
    controls->setMuted(controls->isMuted());
    connect(controls, &PlayerControls::play, player, &QMediaPlayer::play);
    connect(controls, &PlayerControls::pause, player, &QMediaPlayer::pause);
    connect(controls, &PlayerControls::stop, player, &QMediaPlayer::stop);
    connect(controls, &PlayerControls::next, playlist, &QMediaPlaylist::next);
    connect(controls, &PlayerControls::previous, this, &Player::previousClicked);
    connect(controls, &PlayerControls::changeVolume, player, &QMediaPlayer::setVolume);
    connect(controls, &PlayerControls::changeMuting, player, &QMediaPlayer::setMuted);
    connect(controls, &PlayerControls::changeRate, player, &QMediaPlayer::setPlaybackRate);
    // Stop also repaints the video widget so the last frame does not linger.
    connect(controls, &PlayerControls::stop, videoWidget, QOverload<>::of(&QWidget::update));
    // These keep the controls in step when the player changes state, volume or muting by other
    // means.
    connect(player, &QMediaPlayer::stateChanged, controls, &PlayerControls::setState);
    connect(player, &QMediaPlayer::volumeChanged, controls, &PlayerControls::setVolume);
    connect(player, &QMediaPlayer::mutedChanged, controls, &PlayerControls::setMuted);
    connect(videoWidget, &VideoWidget::setStartOrPaus, this, &Player::setStartOrPaus);

    fullScreenButton = new QPushButton(QStringLiteral("全屏"), this);
    fullScreenButton->setObjectName(QStringLiteral("fullScreenButton"));
    fullScreenButton->setCheckable(true);
    colorButton = new QPushButton(QStringLiteral("Color Options..."), this);
    colorButton->setObjectName(QStringLiteral("colorButton"));
    colorButton->setEnabled(false);
    colorButton->hide();
    connect(colorButton, &QPushButton::clicked, this, &Player::showColorDialog);

    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(videoWidget, 2);
    pictureRow->addWidget(playlistView);
    auto *seekRow = new QHBoxLayout;
    seekRow->addWidget(slider);
    seekRow->addWidget(labelDuration);
    auto *controlRow = new QHBoxLayout;
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->addStretch(1);
    controlRow->addWidget(controls);
    controlRow->addStretch(1);
    controlRow->addWidget(fullScreenButton);
    controlRow->addWidget(colorButton);
    auto *rows = new QVBoxLayout(this);
    rows->addLayout(pictureRow);
    rows->addLayout(seekRow);
    rows->addLayout(controlRow);

    // Without a media service, every control that would drive the player is disabled.
    if (!player->isAvailable()) {
        MessageBox::warning(this, QStringLiteral("Service not available"),
            QStringLiteral("The QMediaPlayer object does not have a valid service.\n"
                           "Please check the media service plugins are installed."));
        controls->setEnabled(false);
        playlistView->setEnabled(false);
        colorButton->setEnabled(false);
        fullScreenButton->setEnabled(false);
    }

    // Sets the window title at once if metadata is already available.
    metaDataChanged();
    // The process's command-line arguments are not the order's videos: the playlist holds only
    // what the opener hands over, so every line is one of the videos its remarks are about.
}

Player::~Player()
{
    // The model and the player let go of the playlist before it is deleted; it has no parent to
    // delete it otherwise.
    playlistModel->setPlaylist(nullptr);
    player->setPlaylist(nullptr);
    delete playlist;
}

void Player::setVideList(QStringList list, int type)
{
    // videoAtRow matches lines against this list, and the type is handed on to each remark window.
    videoList = list;
    remarkType = type;
}

void Player::play()
{
    player->play();
}

QString Player::videoAtRow(int row) const
{
    if (row < 0 || row >= playlist->mediaCount())
        return QString();
    // Compares absolute paths, so a relative entry in videoList matches when it resolves against
    // the current directory. The entry is returned as written in the list. Out-of-range rows,
    // non-file URLs and unlisted files give an empty string.
    const QUrl location = playlist->media(row).request().url();
    if (!location.isLocalFile())
        return QString();
    const QString file = QFileInfo(location.toLocalFile()).absoluteFilePath();
    for (const QString &video : videoList) {
        if (QFileInfo(video).absoluteFilePath() == file)
            return video;
    }
    return QString();
}

void Player::open()
{
    addToPlaylist(QFileDialog::getOpenFileNames(this, QStringLiteral("Open Files")));
}

void Player::addToPlaylist(const QStringList &fileNames)
{
    for (const QString &name : fileNames) {
        const QFileInfo file(name);
        if (file.exists()) {
            // A file URL, so that "#", "?" or "%" in a file name stay part of the name.
            const QUrl location = QUrl::fromLocalFile(file.absoluteFilePath());
            // An .m3u file is loaded as a playlist; any other existing file is added as one line.
            if (file.suffix().toLower() == QLatin1String("m3u"))
                playlist->load(location);
            else
                playlist->addMedia(location);
        } else {
            // Names that are not existing files are tried as URLs. Invalid ones are skipped.
            const QUrl location(name, QUrl::TolerantMode);
            if (location.isValid())
                playlist->addMedia(location);
        }
    }
}

void Player::durationChanged(qint64 newDuration)
{
    // Kept in whole seconds. For example, 125500 ms becomes 125.
    duration = newDuration / 1000;
    slider->setMaximum(int(duration));
}

void Player::positionChanged(qint64 progress)
{
    // Leaves the slider alone while the user is dragging it, so playback does not pull it from
    // under the mouse.
    if (!slider->isSliderDown())
        slider->setValue(int(progress / 1000));
    updateDurationInfo(progress / 1000);
}

void Player::metaDataChanged()
{
    if (!player->isMetaDataAvailable())
        return;
    setTrackInfo(QStringLiteral("%1 - %2").arg(player->metaData(QMediaMetaData::AlbumArtist).toString(),
        player->metaData(QMediaMetaData::Title).toString()));
}

void Player::previousClicked()
{
    // Past the first five seconds "previous" means the start of this video.
    if (player->position() > 5000)
        player->setPosition(0);
    else
        playlist->previous();
}

void Player::jump(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Activating a line switches to it and starts playing at once.
    playlist->setCurrentIndex(index.row());
    player->play();
}

void Player::playlistPositionChanged(int currentItem)
{
    playlistView->setCurrentIndex(playlistModel->index(currentItem, 0));
}

void Player::seek(int seconds)
{
    player->setPosition(qint64(seconds) * 1000);
}

void Player::statusChanged(QMediaPlayer::MediaStatus status)
{
    handleCursor(status);
    switch (status) {
    case QMediaPlayer::UnknownMediaStatus:
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        setStatusInfo(QString());
        break;
    case QMediaPlayer::LoadingMedia:
        setStatusInfo(QStringLiteral("Loading..."));
        break;
    case QMediaPlayer::StalledMedia:
        setStatusInfo(QStringLiteral("Media Stalled"));
        break;
    case QMediaPlayer::EndOfMedia:
        QApplication::alert(this);
        break;
    case QMediaPlayer::InvalidMedia:
        setStatusInfo(player->errorString());
        // The error text may still be the one of an earlier video: the line gets it with the error.
        markBroken(brokenVideoReported(), QString());
        break;
    }
}

int Player::brokenVideoReported()
{
    // The second report returns the row the first one recorded, because the current index may
    // already have moved on.
    if (brokenRow >= 0)
        return brokenRow;
    // The first report comes while the broken video is still the current one.
    brokenRow = playlist->currentIndex();
    // With no current line, nothing is recorded, and markBroken ignores row -1.
    if (brokenRow < 0)
        return -1;
    // The player steps on after each of the two reports, the second time past the video that
    // follows: its steps end the playlist instead, and playback goes on with the next video once
    // both reports are in.
    const QMediaPlaylist::PlaybackMode mode = playlist->playbackMode();
    // The original mode is captured before this change and restored by the queued call.
    playlist->setPlaybackMode(QMediaPlaylist::CurrentItemOnce);
    QMetaObject::invokeMethod(
        this,
        [this, mode] {
            // brokenRow is read when the queued call runs, after the current event has been
            // handled. It is then reset, so the next broken video starts a new pair of reports.
            // For example, with row 2 broken, the mode is restored and playback goes on from row
            // 3.
            const int next = brokenRow + 1;
            brokenRow = -1;
            playlist->setPlaybackMode(mode);
            playFrom(next);
        },
        Qt::QueuedConnection);
    return brokenRow;
}

void Player::markBroken(int row, const QString &error)
{
    const QModelIndex line = playlistModel->index(row, 0);
    if (!line.isValid())
        return;
    // The line label is the file name from the decoded URL path, so escaped characters show as
    // they are in the name.
    const QString name = QFileInfo(playlist->media(row).request().url().path(QUrl::FullyDecoded)).fileName();
    // A report without error text relabels only a line that still shows the bare file name. This
    // keeps it from replacing a label that already carries the error.
    if (error.isEmpty() && line.data().toString() != name)
        return;
    const QString said = error.isEmpty() ? QStringLiteral("无法播放") : QStringLiteral("无法播放：") + error;
    playlistModel->setData(line, QStringLiteral("%1（%2）").arg(name, said), Qt::DisplayRole);
}

void Player::playFrom(int row)
{
    // A row past the end clears the current index and does not play. For example, with 3 lines,
    // playFrom(3) stops at the end of the list.
    const int next = row < playlist->mediaCount() ? row : -1;
    // Already on that line, so nothing happens and playback is not restarted.
    if (playlist->currentIndex() == next)
        return;
    playlist->setCurrentIndex(next);
    if (next >= 0)
        player->play();
}

void Player::handleCursor(QMediaPlayer::MediaStatus status)
{
#ifndef QT_NO_CURSOR
    if (status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::StalledMedia)
        setCursor(QCursor(Qt::BusyCursor));
    else
        unsetCursor();
#endif
}

void Player::bufferingProgress(int progress)
{
    // arg fills the lowest-numbered placeholder, here %4. For example, 40 gives "Buffering 40%".
    setStatusInfo(QStringLiteral("Buffering %4%").arg(progress));
}

void Player::videoAvailableChanged(bool available)
{
    if (!available) {
        disconnect(fullScreenButton, &QPushButton::clicked, videoWidget, &QVideoWidget::setFullScreen);
        disconnect(videoWidget, &QVideoWidget::fullScreenChanged, fullScreenButton, &QPushButton::setChecked);
        videoWidget->setFullScreen(false);
    } else {
        // UniqueConnection keeps repeated availability changes from connecting the full-screen
        // toggle twice. A checked button re-enters full screen when video returns.
        connect(fullScreenButton, &QPushButton::clicked, videoWidget, &QVideoWidget::setFullScreen,
            Qt::UniqueConnection);
        connect(videoWidget, &QVideoWidget::fullScreenChanged, fullScreenButton, &QPushButton::setChecked,
            Qt::UniqueConnection);
        if (fullScreenButton->isChecked())
            videoWidget->setFullScreen(true);
    }
    colorButton->setEnabled(available);
}

void Player::setTrackInfo(const QString &info)
{
    trackInfo = info;
    // The title is "track | status", or just the track while there is no status.
    if (statusInfo.isEmpty())
        setWindowTitle(trackInfo);
    else
        setWindowTitle(QStringLiteral("%1 | %2").arg(trackInfo, statusInfo));
}

void Player::setStatusInfo(const QString &info)
{
    statusInfo = info;
    if (statusInfo.isEmpty())
        setWindowTitle(trackInfo);
    else
        setWindowTitle(QStringLiteral("%1 | %2").arg(trackInfo, statusInfo));
}

void Player::displayErrorMessage()
{
    setStatusInfo(player->errorString());
    // This is the report that carries error text, so the line gets the message.
    markBroken(brokenVideoReported(), player->errorString());
}

QString Player::durationText(qint64 elapsedSeconds, qint64 totalSeconds)
{
    if (elapsedSeconds == 0 && totalSeconds == 0)
        return QString();
    // Hours are not wrapped, so a long recording never shows a wrong time.
    const bool withHours = qMax(elapsedSeconds, totalSeconds) >= 3600;
    const auto clock = [withHours](qint64 seconds) {
        const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        if (!withHours)
            return minutesAndSeconds;
        return QStringLiteral("%1:").arg(seconds / 3600, 2, 10, QLatin1Char('0')) + minutesAndSeconds;
    };
    return clock(elapsedSeconds) + QStringLiteral(" / ") + clock(totalSeconds);
}

void Player::updateDurationInfo(qint64 currentInfo)
{
    labelDuration->setText(durationText(currentInfo, duration));
}

void Player::setStartOrPaus()
{
    // Toggles between playing and paused. A stopped player is left stopped.
    if (player->state() == QMediaPlayer::PlayingState)
        player->pause();
    else if (player->state() == QMediaPlayer::PausedState)
        player->play();
}

void Player::show_contextmenu1(const QPoint &)
{
    if (!playlistView->selectionModel()->hasSelection())
        return;
    qCDebug(lcMedia) << "show_contextmenu1";
    QMenu menu(playlistView);
    QAction *remark = menu.addAction(QStringLiteral("备注"));
    connect(remark, &QAction::triggered, this, &Player::edit_menu1);
    // exec blocks until the menu closes, so the remark action runs while the selection still
    // exists. The selection is cleared only afterwards.
    menu.exec(QCursor::pos());
    playlistView->selectionModel()->clear();
}

void Player::edit_menu1()
{
    if (!playlistView->selectionModel()->hasSelection())
        return;
    // The remark belongs to the file on that line; a line that is not one of the order's
    // videos has none.
    const QString video = videoAtRow(playlistView->currentIndex().row());
    if (video.isEmpty()) {
        qCDebug(lcMedia) << "no order video on playlist line" << playlistView->currentIndex().row();
        return;
    }
    // The remark window has no parent, so it opens as its own window and deletes itself when
    // closed.
    auto *remark = new VideoRemark(nullptr);
    remark->setAttribute(Qt::WA_DeleteOnClose);
    remark->setData(FileOperation::getFileName(video), remarkType);
    remark->show();
}

void Player::showColorDialog()
{
    // The dialog is built on first use and shown again afterwards with the same sliders.
    if (!colorDialog) {
        // Each slider runs from -100 to 100 and is bound both ways: moving it sets the video
        // widget, and changes from the widget move it.
        const auto colourSlider
            = [this](int value, void (QVideoWidget::*setter)(int), void (QVideoWidget::*changed)(int)) {
                  auto *row = new QSlider(Qt::Horizontal);
                  row->setRange(-100, 100);
                  row->setValue(value);
                  connect(row, &QSlider::sliderMoved, videoWidget, setter);
                  connect(videoWidget, changed, row, &QSlider::setValue);
                  return row;
              };
        QSlider *brightness = colourSlider(
            videoWidget->brightness(), &QVideoWidget::setBrightness, &QVideoWidget::brightnessChanged);
        QSlider *contrast = colourSlider(
            videoWidget->contrast(), &QVideoWidget::setContrast, &QVideoWidget::contrastChanged);
        QSlider *hue = colourSlider(videoWidget->hue(), &QVideoWidget::setHue, &QVideoWidget::hueChanged);
        QSlider *saturation = colourSlider(
            videoWidget->saturation(), &QVideoWidget::setSaturation, &QVideoWidget::saturationChanged);

        colorDialog = new QDialog(this);
        colorDialog->setWindowTitle(QStringLiteral("Color Options"));
        // addRow reparents each slider and the Close button to the dialog. Close only hides the
        // dialog, so it keeps its settings for the next time.
        auto *form = new QFormLayout(colorDialog);
        form->addRow(QStringLiteral("Brightness"), brightness);
        form->addRow(QStringLiteral("Contrast"), contrast);
        form->addRow(QStringLiteral("Hue"), hue);
        form->addRow(QStringLiteral("Saturation"), saturation);
        auto *close = new QPushButton(QStringLiteral("Close"));
        form->addRow(close);
        connect(close, &QPushButton::clicked, colorDialog, &QDialog::close);
    }
    colorDialog->show();
}
