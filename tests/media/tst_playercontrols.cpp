/*
 * Tests PlayerControls on its own, with no media player behind it. The state set from outside
 * decides whether stop is enabled and which icon play shows. The play button asks for play or
 * pause depending on that state, and the mute button asks for the opposite of the reported muting.
 * The volume slider and the rate box emit change requests. Buttons are found by object name, and
 * icons are compared as rendered 16-pixel images.
 */
#include "media/playercontrols.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QtTest>

namespace
{
QAbstractButton *button(PlayerControls &controls, const char *name)
{
    return controls.findChild<QAbstractButton *>(QLatin1String(name));
}

bool showsIcon(PlayerControls &controls, const char *name, QStyle::StandardPixmap icon)
{
    // Both icons are rendered at 16 pixels and compared pixel for pixel, so this holds only when
    // the button shows exactly the style's standard icon.
    const QImage shown = button(controls, name)->icon().pixmap(16).toImage();
    return shown == controls.style()->standardIcon(icon).pixmap(16).toImage();
}
} // namespace

class TestPlayerControls : public QObject
{
    Q_OBJECT
private slots:
    void startsStoppedAtNormalRate();
    void stateDrivesButtons_data();
    void stateDrivesButtons();
    void playButtonAsksByState_data();
    void playButtonAsksByState();
    void muteFollowsThePlayersReport();
    void volumeSliderAndRates();
    void unknownRateIsAdded();
};

void TestPlayerControls::startsStoppedAtNormalRate()
{
    PlayerControls controls;
    QCOMPARE(controls.state(), QMediaPlayer::StoppedState);
    QVERIFY(!button(controls, "stopButton")->isEnabled());
    QVERIFY(!controls.isMuted());
    // The rate box starts on 1.0x, and the volume slider's maximum is 100.
    QCOMPARE(controls.playbackRate(), 1.0);
    QCOMPARE(controls.findChild<QComboBox *>()->currentText(), QStringLiteral("1.0x"));
    QCOMPARE(controls.findChild<QSlider *>()->maximum(), 100);
}

void TestPlayerControls::stateDrivesButtons_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("stopEnabled");
    QTest::addColumn<int>("playIcon");
    // Stopped is not a row here; the test sets it after each row and expects stop disabled and the
    // play icon back.
    QTest::newRow("playing") << int(QMediaPlayer::PlayingState) << true << int(QStyle::SP_MediaPause);
    QTest::newRow("paused") << int(QMediaPlayer::PausedState) << true << int(QStyle::SP_MediaPlay);
}

void TestPlayerControls::stateDrivesButtons()
{
    QFETCH(int, state);
    QFETCH(bool, stopEnabled);
    QFETCH(int, playIcon);
    PlayerControls controls;
    controls.setState(QMediaPlayer::State(state));
    QCOMPARE(button(controls, "stopButton")->isEnabled(), stopEnabled);
    QVERIFY(showsIcon(controls, "playButton", QStyle::StandardPixmap(playIcon)));
    controls.setState(QMediaPlayer::StoppedState);
    QVERIFY(!button(controls, "stopButton")->isEnabled());
    QVERIFY(showsIcon(controls, "playButton", QStyle::SP_MediaPlay));
}

void TestPlayerControls::playButtonAsksByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("asksPlay");
    QTest::newRow("stopped") << int(QMediaPlayer::StoppedState) << true;
    QTest::newRow("paused") << int(QMediaPlayer::PausedState) << true;
    QTest::newRow("playing") << int(QMediaPlayer::PlayingState) << false;
}

void TestPlayerControls::playButtonAsksByState()
{
    QFETCH(int, state);
    QFETCH(bool, asksPlay);
    PlayerControls controls;
    // The state is set before the spies exist, so only the click's signal is counted: paused and
    // stopped ask for play, playing asks for pause.
    controls.setState(QMediaPlayer::State(state));
    QSignalSpy play(&controls, &PlayerControls::play);
    QSignalSpy pause(&controls, &PlayerControls::pause);
    button(controls, "playButton")->click();
    QCOMPARE(play.count(), asksPlay ? 1 : 0);
    QCOMPARE(pause.count(), asksPlay ? 0 : 1);
}

void TestPlayerControls::muteFollowsThePlayersReport()
{
    PlayerControls controls;
    QSignalSpy muting(&controls, &PlayerControls::changeMuting);
    // A click asks for the opposite of the reported muting: not muted, so true.
    button(controls, "muteButton")->click();
    QCOMPARE(muting.count(), 1);
    QCOMPARE(muting.first().first().toBool(), true);
    QVERIFY(!controls.isMuted()); // until the player reports back
    controls.setMuted(true);
    QVERIFY(controls.isMuted());
    QVERIFY(showsIcon(controls, "muteButton", QStyle::SP_MediaVolumeMuted));
    // Once muting has been reported, the next click asks for false.
    button(controls, "muteButton")->click();
    QCOMPARE(muting.last().first().toBool(), false);
}

void TestPlayerControls::volumeSliderAndRates()
{
    PlayerControls controls;
    controls.setVolume(35);
    QCOMPARE(controls.volume(), 35);
    QSignalSpy volume(&controls, &PlayerControls::changeVolume);
    // Moving the slider emits one change request; its value is not checked here.
    emit controls.findChild<QSlider *>()->sliderMoved(60);
    QCOMPARE(volume.count(), 1);

    QSignalSpy rate(&controls, &PlayerControls::changeRate);
    auto *rates = controls.findChild<QComboBox *>();
    // Index 0 holds 0.5x and index 2 holds 2.0x; activated is emitted by hand because
    // setCurrentIndex alone does not emit it.
    for (int i : { 0, 2 }) {
        rates->setCurrentIndex(i);
        emit rates->activated(i);
    }
    QCOMPARE(rate.count(), 2);
    QCOMPARE(rate.at(0).first().toReal(), 0.5);
    QCOMPARE(rate.at(1).first().toReal(), 2.0);
}

void TestPlayerControls::unknownRateIsAdded()
{
    PlayerControls controls;
    auto *rates = controls.findChild<QComboBox *>();
    // 2.0 is already among the three starting rates, so the count stays at 3; 1.5 is not, so it is
    // added and selected.
    controls.setPlaybackRate(2.0f);
    QCOMPARE(rates->currentText(), QStringLiteral("2.0x"));
    QCOMPARE(rates->count(), 3);
    controls.setPlaybackRate(1.5f);
    QCOMPARE(rates->count(), 4);
    QCOMPARE(rates->currentText(), QStringLiteral("1.5x"));
    QCOMPARE(controls.playbackRate(), 1.5);
}

QTEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
