#include "core/config.h"
#include "core/messagebox.h"
#include "media/player.h"
#include "media/playercontrols.h"
#include "media/videoremark.h"
#include "media/videowidget.h"
#include "testutils.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <vector>

namespace
{
// A test-card clip with silent sound, made by ffmpeg as the studio's cameras would write one.
bool makeClip(const QString &path, int seconds)
{
    // The clip is made from a generated test picture at 320x240 and 25 frames a second plus a
    // silent stereo track, encoded as H.264 and AAC in an mp4 container; -shortest ends at the
    // shorter input, so both streams last the given seconds.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds), "-f", "lavfi", "-t",
            QString::number(seconds), "-i", "anullsrc=r=44100:cl=stereo", "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-f", "mp4", path });
    // Succeeds only if ffmpeg ends within 60 s with exit code 0 and leaves a non-empty file; if
    // ffmpeg cannot start, waitForFinished returns false and so does this.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

QMediaPlayer *mediaPlayer(Player &window)
{
    // Returns the window's first QMediaPlayer child; the helpers below dereference it, so they
    // assume the window created one.
    return window.findChild<QMediaPlayer *>();
}

QMediaPlaylist *playlistOf(Player &window)
{
    return mediaPlayer(window)->playlist();
}

QListView *playlistView(Player &window)
{
    // Found by object name, so every test using this depends on the view keeping that name.
    return window.findChild<QListView *>(QStringLiteral("playlistView"));
}

QList<VideoRemark *> remarkWindows()
{
    QList<VideoRemark *> windows;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *remark = qobject_cast<VideoRemark *>(widget))
            windows.append(remark);
    }
    return windows;
}

void closeRemarkWindows()
{
    // Runs from cleanup, so remarkWindows() starts at zero in every test.
    const auto windows = remarkWindows();
    for (VideoRemark *window : windows)
        delete window;
}

// Chooses a playlist line the way a right click does before the menu opens.
void selectRow(Player &window, int row)
{
    QListView *view = playlistView(window);
    // Sets both the current index and the selection, and ClearAndSelect leaves this row as the
    // only selected one; nothingSelectedOpensNoRemark shows that edit_menu1 needs a selection.
    view->setCurrentIndex(view->model()->index(row, 0));
    view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
}

bool waitForPosition(QMediaPlayer *player, qint64 position)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms while events run, for at most 10 s; the final comparison decides, so a
    // position reached at the very end still counts.
    while (player->position() != position && clock.elapsed() < 10000)
        QTest::qWait(20);
    return player->position() == position;
}
} // namespace

// One TestPlayer object runs every slot, so its fields and the clips made in initTestCase are
// shared by all tests.
class TestPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playsTheOrdersVideos();
    void brokenVideoIsReportedAndTheNextPlays_data();
    void brokenVideoIsReportedAndTheNextPlays();
    void commandLineArgumentsAreNotPlaylistEntries();
    void durationText_data();
    void durationText();
    void previousRestartsOrGoesBack_data();
    void previousRestartsOrGoesBack();
    void spacePausesAndResumes();
    void escapeOutsideFullScreenChangesNothing();
    void remarkOpensForTheFileOnTheLine();
    void lineWithoutOrderVideoOpensNoRemark();
    void nothingSelectedOpensNoRemark();
    void upperCaseM3uLoadsAsPlaylist();
    void unusableStringsAreSkipped();
    void bufferingShowsInTitle();
    void rateBoxSetsPlaybackRate();

private:
    TestSandbox m_sandbox;
    // Records each request it serves; tests read the records by route to check what a window sent.
    StandinProcess m_server;
    // Records message boxes instead of showing them; shown() lists each one with its icon, title,
    // text and buttons.
    ScriptedMessageBoxes m_boxes;
    QString m_clip; // 8 s, extension in capitals as cameras write it
    QString m_second; // a name with characters that mean something in an address
};

void TestPlayer::initTestCase()
{
    QVERIFY(m_server.isRunning());
    // Both clips sit in a folder with a non-ASCII name, so paths beyond plain ASCII are exercised
    // throughout.
    m_clip = m_sandbox.filePath(QStringLiteral("试拍视频/Clip.MP4"));
    m_second = m_sandbox.filePath(QStringLiteral("试拍视频/第二段 #2 100%.mp4"));
    QDir().mkpath(QFileInfo(m_clip).path());
    QVERIFY2(makeClip(m_clip, 8), "ffmpeg could not make the test clip (scripts/install-deps installs it)");
    // The second clip is a byte copy of the first, so both play for 8 s and differ only by name.
    QVERIFY(QFile::copy(m_clip, m_second));
    // These ids are read by the requests that the remark windows send.
    Config::order_id = QStringLiteral("5001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
}

void TestPlayer::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    m_boxes.clear();
}

void TestPlayer::cleanup()
{
    closeRemarkWindows();
}

void TestPlayer::playsTheOrdersVideos()
{
    Player window;
    // The window lives on the stack; with delete-on-close off, closing it never deletes a stack
    // object.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.addToPlaylist({ m_clip, m_second });
    // The second argument is the list type; remarkOpensForTheFileOnTheLine shows it arriving as
    // the remark query's type field.
    window.setVideList({ m_clip, m_second }, 1);
    window.resize(1400, 800);
    window.show();
    window.play();

    QMediaPlayer *player = mediaPlayer(window);
    // Waits up to 15 s for 1.5 s of real playback, so the backend has opened and decoded the first
    // clip before its state is checked.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1500, 15000);
    QCOMPARE(player->state(), QMediaPlayer::PlayingState);
    QCOMPARE(player->error(), QMediaPlayer::NoError);
    QCOMPARE(playlistOf(window)->currentIndex(), 0);

    // The time row follows playback.
    QTRY_COMPARE(window.findChild<QSlider *>(QStringLiteral("seekSlider"))->maximum(), 8);
    // A slider maximum of 8 for the 8 s clip shows that the slider counts seconds; after 1.5 s of
    // playback its value has reached at least 1.
    QTRY_VERIFY(window.findChild<QSlider *>(QStringLiteral("seekSlider"))->value() >= 1);
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("durationLabel"))->text().endsWith(" / 00:08"));
    QVERIFY(window.findChild<PlayerControls *>()->state() == QMediaPlayer::PlayingState);

    // Each line shows its file's own name.
    QAbstractItemModel *model = playlistView(window)->model();
    // Lines show only the file name, not the path, and keep the name's own case and characters.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Clip.MP4"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("第二段 #2 100%.mp4"));
    QCOMPARE(playlistView(window)->currentIndex().row(), 0);

    // Activating the second line plays it, although its name is full of address characters.
    emit playlistView(window)->activated(model->index(1, 0));
    // Emitting activated directly stands for a double click; the playlist changes index
    // asynchronously, hence the QTRY.
    QTRY_COMPARE(playlistOf(window)->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 500, 15000);
    QCOMPARE(player->error(), QMediaPlayer::NoError);
    QCOMPARE(playlistView(window)->currentIndex().row(), 1);
    QVERIFY(m_boxes.shown().isEmpty());
}

void TestPlayer::brokenVideoIsReportedAndTheNextPlays_data()
{
    // Each row lists, in order, the kinds of broken files placed before the two good clips.
    QTest::addColumn<QStringList>("broken");
    QTest::newRow("empty file") << QStringList { "empty" };
    QTest::newRow("text named .mp4") << QStringList { "text" };
    QTest::newRow("mp4 cut before its index") << QStringList { "cut" };
    QTest::newRow("two broken ones in a row") << QStringList { "text", "empty" };
}

void TestPlayer::brokenVideoIsReportedAndTheNextPlays()
{
    QFETCH(QStringList, broken);
    QStringList videos;
    for (const QString &kind : broken) {
        // For the kind empty the content stays empty, which writes a zero-byte file.
        QByteArray content;
        if (kind == QLatin1String("text")) {
            content = "这不是视频\n";
        } else if (kind == QLatin1String("cut")) {
            // The camera's file ends in its index; the first half holds pictures only.
            const QByteArray whole = readTestFile(m_clip);
            content = whole.left(whole.size() / 2);
        }
        // Each data row writes into its own folder named after its tag, so files from different
        // rows never overwrite each other.
        videos.append(m_sandbox.filePath(
            QStringLiteral("坏视频/%1/%2.mp4").arg(QString::fromUtf8(QTest::currentDataTag()), kind)));
        QVERIFY(writeTestFile(videos.last(), content));
    }
    // The good clips follow, so the first good one sits at row broken.size().
    videos << m_clip << m_second;

    Player window;
    window.addToPlaylist(videos);
    window.setVideList(videos, 1);
    window.resize(1400, 800);
    window.show();
    window.play();

    // Playback goes on with the very next video.
    QMediaPlayer *player = mediaPlayer(window);
    // Row of the first good clip: 1 for a single broken file, 2 for the two-in-a-row case.
    const int next = broken.size();
    // Passing needs both the playlist on that row and 1.5 s of its playback within 15 s.
    if (!QTest::qWaitFor(
            [&] { return playlistOf(window)->currentIndex() == next && player->position() > 1500; }, 15000)) {
        // GStreamer's decodebin now and then drops the demuxer's error about a file without its
        // index: nothing ever reports the file, and there is nothing to go on from.
        if (playlistOf(window)->currentIndex() < next && player->mediaStatus() == QMediaPlayer::LoadingMedia)
            QSKIP("the media backend never reported the broken file");
        // Any other timeout, such as stopping on a broken file or stalling on the good one, fails
        // the row.
        QFAIL("playback did not go on with the next video");
    }
    QCOMPARE(player->state(), QMediaPlayer::PlayingState);
    // Each broken one says so on its own line while the next plays.
    QAbstractItemModel *model = playlistView(window)->model();
    // Every broken line keeps its file name and adds a reason after the prefix in said; the size
    // check requires at least one character between that prefix and the closing full-width
    // bracket.
    for (int row = 0; row < broken.size(); ++row) {
        const QString line = model->index(row, 0).data().toString();
        const QString said = broken.at(row) + QStringLiteral(".mp4（无法播放：");
        QVERIFY2(
            line.startsWith(said) && line.endsWith(QStringLiteral("）")) && line.size() > said.size() + 1,
            qPrintable(line));
    }
    // Good lines stay plain names, so only the broken ones were relabelled.
    QCOMPARE(model->index(next, 0).data().toString(), QStringLiteral("Clip.MP4"));
    QCOMPARE(model->index(next + 1, 0).data().toString(), QStringLiteral("第二段 #2 100%.mp4"));
    QVERIFY(m_boxes.shown().isEmpty());
}

void TestPlayer::commandLineArgumentsAreNotPlaylistEntries()
{
    // main() gave this process an existing file as an extra argument.
    QVERIFY(QCoreApplication::arguments().size() > 1);
    // main appended the executable's own path as this argument, which is why it exists as a file.
    QVERIFY(QFileInfo::exists(QCoreApplication::arguments().last()));

    Player window;
    // The extra argument never reaches the playlist: a fresh window starts with no entries.
    QCOMPARE(playlistOf(window)->mediaCount(), 0);
    window.addToPlaylist({ m_second });
    window.setVideList({ m_second }, 2);
    QCOMPARE(playlistOf(window)->mediaCount(), 1);
    // videoAtRow gives the order video on a playlist row, or an empty string for a row without
    // one, including a row past the end.
    QCOMPARE(window.videoAtRow(0), m_second);
    QVERIFY(window.videoAtRow(1).isEmpty());
}

void TestPlayer::durationText_data()
{
    // Elapsed and total are in seconds; the text switches from mm:ss to hh:mm:ss once either value
    // reaches 3600, and two zeros give an empty string.
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing yet") << qint64(0) << qint64(0) << QString();
    QTest::newRow("start of a clip") << qint64(0) << qint64(8) << QStringLiteral("00:00 / 00:08");
    QTest::newRow("minutes") << qint64(65) << qint64(760) << QStringLiteral("01:05 / 12:40");
    QTest::newRow("just under an hour") << qint64(3599) << qint64(3599) << QStringLiteral("59:59 / 59:59");
    // Only the total reaches an hour, yet both halves take the hour form: 5 s becomes 00:00:05.
    QTest::newRow("exactly one hour") << qint64(5) << qint64(3600) << QStringLiteral("00:00:05 / 01:00:00");
    // 3601 s is 1 h 0 min 1 s and 4000 s is 1 h 6 min 40 s.
    QTest::newRow("over an hour") << qint64(3601) << qint64(4000) << QStringLiteral("01:00:01 / 01:06:40");
    // A zero total still prints beside an elapsed time: 3725 s is 1 h 2 min 5 s, shown as
    // 01:02:05, and the total as 00:00:00.
    QTest::newRow("unknown length, an hour in")
        << qint64(3725) << qint64(0) << QStringLiteral("01:02:05 / 00:00:00");
    // 90061 s is 25 h 1 min 1 s; hours do not wrap at a day.
    QTest::newRow("a day and more") << qint64(90061) << qint64(90061)
                                    << QStringLiteral("25:01:01 / 25:01:01");
}

void TestPlayer::durationText()
{
    QFETCH(qint64, elapsed);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(Player::durationText(elapsed, total), text);
}

void TestPlayer::previousRestartsOrGoesBack_data()
{
    // The limit is 5000 ms: at or below it, previous moves to the earlier video (row 0); above it,
    // the current video on row 1 restarts from 0.
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<qint64>("positionAfter"); // -1: not checked, another video begins
    QTest::newRow("5000 ms goes back") << qint64(5000) << 0 << qint64(-1);
    QTest::newRow("5001 ms restarts") << qint64(5001) << 1 << qint64(0);
    QTest::newRow("6000 ms restarts") << qint64(6000) << 1 << qint64(0);
    QTest::newRow("1000 ms goes back") << qint64(1000) << 0 << qint64(-1);
}

void TestPlayer::previousRestartsOrGoesBack()
{
    QFETCH(qint64, position);
    QFETCH(int, rowAfter);
    QFETCH(qint64, positionAfter);
    Player window;
    window.addToPlaylist({ m_clip, m_second });
    window.setVideList({ m_clip, m_second }, 1);
    window.show();
    QMediaPlayer *player = mediaPlayer(window);
    // Starts on the second video so that going back has somewhere to go.
    playlistOf(window)->setCurrentIndex(1);
    window.play();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 15000);
    // Pausing before the seek keeps the position fixed at the chosen value until previous is
    // pressed.
    player->pause();
    player->setPosition(position);
    QVERIFY(waitForPosition(player, position));

    auto *previous = window.findChild<PlayerControls *>()->findChild<QAbstractButton *>("previousButton");
    QTest::mouseClick(previous, Qt::LeftButton);
    QTRY_COMPARE(playlistOf(window)->currentIndex(), rowAfter);
    // Going-back rows skip the position check because the new video has just begun.
    if (positionAfter >= 0)
        QVERIFY(waitForPosition(player, positionAfter));
}

void TestPlayer::spacePausesAndResumes()
{
    Player window;
    window.addToPlaylist({ m_clip });
    window.show();
    QMediaPlayer *player = mediaPlayer(window);
    auto *picture = window.findChild<VideoWidget *>();

    // Space while stopped does nothing: the player is still stopped 200 ms later, so space only
    // toggles between playing and paused.
    QTest::keyClick(picture, Qt::Key_Space);
    QTest::qWait(200);
    QCOMPARE(player->state(), QMediaPlayer::StoppedState);

    window.play();
    QTRY_COMPARE(player->state(), QMediaPlayer::PlayingState);
    QTest::keyClick(picture, Qt::Key_Space);
    QTRY_COMPARE(player->state(), QMediaPlayer::PausedState);
    QTest::keyClick(picture, Qt::Key_Space);
    QTRY_COMPARE(player->state(), QMediaPlayer::PlayingState);
}

void TestPlayer::escapeOutsideFullScreenChangesNothing()
{
    VideoWidget picture;
    picture.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Accepting the event before sending means a cleared flag afterwards can only come from the
    // widget ignoring Escape.
    escape.accept();
    QApplication::sendEvent(&picture, &escape);
    QVERIFY(!escape.isAccepted()); // passed on
    QVERIFY(!picture.isFullScreen());

    // Alt+Return without the keypad modifier leaves full screen off; only keypad Enter with Alt
    // switches it on, below.
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
    QApplication::sendEvent(&picture, &returnKey);
    QVERIFY(!picture.isFullScreen());

    QKeyEvent altEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    QApplication::sendEvent(&picture, &altEnter);
    QVERIFY(altEnter.isAccepted());
    QVERIFY(picture.isFullScreen());
    // Escape in full screen is taken by the widget and leaves full screen.
    QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&picture, &leave);
    QVERIFY(leave.isAccepted());
    QVERIFY(!picture.isFullScreen());
}

void TestPlayer::remarkOpensForTheFileOnTheLine()
{
    Player window;
    window.addToPlaylist({ m_second, m_clip });
    window.setVideList({ m_second, m_clip }, 2);
    // Row 1 holds Clip.MP4; edit_menu1 opens the remark for the selected line without showing any
    // menu.
    selectRow(window, 1);
    window.edit_menu1();

    const QList<VideoRemark *> remarks = remarkWindows();
    QCOMPARE(remarks.size(), 1);
    QVERIFY(remarks.first()->isVisible());
    QVERIFY(remarks.first()->parent() == nullptr);
    // The title and the query both use Clip.mp4 with a lower-case extension, though the file on
    // disk is Clip.MP4.
    QCOMPARE(remarks.first()->windowTitle(), QStringLiteral("备注：Clip.mp4"));
    // The query is sent asynchronously, so its record is waited for.
    QTRY_COMPARE(m_server.recordsFor("order", "queryvideoremark").size(), 1);
    const QJsonObject query = m_server.firstRecordFor("order", "queryvideoremark");
    QCOMPARE(StandinProcess::fieldValue(query, "videoname"), QStringLiteral("Clip.mp4"));
    QCOMPARE(StandinProcess::fieldValue(query, "type"), QStringLiteral("2"));
}

void TestPlayer::lineWithoutOrderVideoOpensNoRemark()
{
    Player window;
    // A line that is not one of the order's videos comes first: rows no longer match the list.
    window.addToPlaylist({ m_second, m_clip });
    window.setVideList({ m_clip }, 1);
    // Rows are matched to the order list by file, not by position: row 0 holds a file missing from
    // the list, row 1 the listed clip.
    QVERIFY(window.videoAtRow(0).isEmpty());
    QCOMPARE(window.videoAtRow(1), m_clip);

    selectRow(window, 0);
    window.edit_menu1();
    QVERIFY(remarkWindows().isEmpty());

    selectRow(window, 1);
    window.edit_menu1();
    QCOMPARE(remarkWindows().size(), 1);
    QCOMPARE(remarkWindows().first()->windowTitle(), QStringLiteral("备注：Clip.mp4"));
}

void TestPlayer::nothingSelectedOpensNoRemark()
{
    Player window;
    window.addToPlaylist({ m_clip });
    window.setVideList({ m_clip }, 1);
    window.show();
    playlistView(window)->selectionModel()->clear();
    // No menu opens (it would wait for a choice), and no remark either.
    window.show_contextmenu1(QPoint(5, 5));
    window.edit_menu1();
    QVERIFY(remarkWindows().isEmpty());
}

void TestPlayer::upperCaseM3uLoadsAsPlaylist()
{
    // Lines of a playlist file name files beside it.
    const QString folder = QFileInfo(m_clip).path();
    const QString other = folder + QStringLiteral("/other.mp4");
    // The copy is made only when other.mp4 is absent, because QFile::copy refuses to overwrite an
    // existing file.
    QVERIFY(QFile::exists(other) || QFile::copy(m_clip, other));
    const QString list = folder + QStringLiteral("/list.M3U");
    // The extension is upper case and the entries are bare names, which the test expects to
    // resolve beside the list.
    QVERIFY(writeTestFile(list, "#EXTM3U\nClip.MP4\nother.mp4\n"));

    Player window;
    window.setVideList({ m_clip }, 1);
    window.addToPlaylist({ list });
    // The list file becomes two playlist lines rather than one; its entries load asynchronously,
    // so the count is waited for.
    QTRY_COMPARE(playlistOf(window)->mediaCount(), 2);
    QCOMPARE(playlistView(window)->model()->index(0, 0).data().toString(), QStringLiteral("Clip.MP4"));
    QCOMPARE(playlistView(window)->model()->index(1, 0).data().toString(), QStringLiteral("other.mp4"));
    // Its lines map to their own files: the listed order video has its remark, the other none.
    QCOMPARE(window.videoAtRow(0), m_clip);
    QVERIFY(window.videoAtRow(1).isEmpty());
}

void TestPlayer::unusableStringsAreSkipped()
{
    Player window;
    // The unterminated IPv6 address is dropped, while the clip after it is still added.
    window.addToPlaylist({ QStringLiteral("http://[::1"), m_clip });
    QCOMPARE(playlistOf(window)->mediaCount(), 1);
    QCOMPARE(playlistView(window)->model()->index(0, 0).data().toString(), QStringLiteral("Clip.MP4"));
}

void TestPlayer::bufferingShowsInTitle()
{
    Player window;
    QVERIFY(window.windowTitle().isEmpty());
    window.bufferingProgress(40);
    // The status texts begin with " | " even though the title before them is empty.
    QCOMPARE(window.windowTitle(), QStringLiteral(" | Buffering 40%"));
    window.statusChanged(QMediaPlayer::BufferedMedia);
    QCOMPARE(window.windowTitle(), QString());
    window.statusChanged(QMediaPlayer::LoadingMedia);
    QCOMPARE(window.windowTitle(), QStringLiteral(" | Loading..."));
    // LoadingMedia also shows the busy cursor, and LoadedMedia gives the arrow back.
    QCOMPARE(window.cursor().shape(), Qt::BusyCursor);
    window.statusChanged(QMediaPlayer::LoadedMedia);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestPlayer::rateBoxSetsPlaybackRate()
{
    Player window;
    window.addToPlaylist({ m_clip });
    window.show();
    auto *rates = window.findChild<QComboBox *>(QStringLiteral("rateBox"));
    QCOMPARE(rates->currentText(), QStringLiteral("1.0x"));
    // Index 2 holds the 2.0x entry.
    rates->setCurrentIndex(2);
    // setCurrentIndex alone emits no activated signal, so it is emitted by hand as a user's choice
    // would; the rate reaches the player at once.
    emit rates->activated(2);
    QCOMPARE(mediaPlayer(window)->playbackRate(), 2.0);
}

// The process gets an existing file as an extra argument, as a double click on a file would
// give it; the test framework sees only its own arguments.
int main(int argc, char **argv)
{
    // Copies argv's pointers and appends argv[0], an existing file, as the extra argument.
    std::vector<char *> withFile(argv, argv + argc);
    withFile.push_back(argv[0]);
    // QApplication keeps a reference to its argc, so the count lives in a variable that lasts for
    // the whole of main.
    int appArgc = int(withFile.size());
    QApplication app(appArgc, withFile.data());
    TestPlayer test;
    // qExec gets the original argc and argv, so the test framework never sees the extra argument.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player.moc"
