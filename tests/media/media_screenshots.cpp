// Screenshots of the video player and a video's remark window for a look by eye:
//   xvfb-run -a -s "-screen 0 1920x1080x24" media-screenshots <output folder> <video>...
// The remark comes from a stand-in studio server started here with the demo data.

#include "core/config.h"
#include "media/player.h"
#include "media/videoremark.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QMediaPlayer>
#include <QMenu>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace
{
bool waitUntil(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

// The screen itself, so the video shows as it is drawn.
bool shoot(const QString &file, const QRect &area)
{
    const QPixmap shot
        = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = shot.save(file);
    std::printf("  %s%s\n", qPrintable(file), saved ? "" : " (not saved)");
    return saved;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: media-screenshots <output folder> <video>...\n");
        return 2;
    }
    const QString out = arguments.first();
    const QStringList videos = arguments.mid(1);
    QDir().mkpath(out);

    StandinProcess server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "media-screenshots: the stand-in server did not start\n");
        return 1;
    }
    server.useForConfig();
    Config::order_id = QStringLiteral("5001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");

    // As the album panel opens it: 1400 wide, the panel's height, at the top left.
    auto *player = new Player;
    player->setAttribute(Qt::WA_DeleteOnClose);
    player->addToPlaylist(videos);
    player->setVideList(videos, 1);
    player->resize(1400, 900);
    player->move(0, 0);
    player->show();
    player->play();
    auto *media = player->findChild<QMediaPlayer *>();
    // Taken while it plays, before the first photograph fades into the next.
    if (!waitUntil([media] { return media->position() > 1000; })) {
        std::fprintf(
            stderr, "media-screenshots: the video did not play (%s)\n", qPrintable(media->errorString()));
        return 1;
    }
    settle(400);
    const QRect playerArea = player->frameGeometry();
    int failures = shoot(out + QStringLiteral("/player.png"), playerArea) ? 0 : 1;
    media->pause();

    // The playlist's menu on the first line.
    auto *view = player->findChild<QListView *>();
    view->setCurrentIndex(view->model()->index(0, 0));
    view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
    QCursor::setPos(view->mapToGlobal(view->visualRect(view->currentIndex()).center()));
    QTimer::singleShot(600, [&] {
        failures += shoot(out + QStringLiteral("/player-menu.png"), playerArea) ? 0 : 1;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
    });
    player->show_contextmenu1(QPoint());

    // The remark of the first video, beside the player.
    view->setCurrentIndex(view->model()->index(0, 0));
    view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
    player->edit_menu1();
    VideoRemark *remark = nullptr;
    waitUntil([&remark] {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            if (auto *window = qobject_cast<VideoRemark *>(widget))
                remark = window;
        }
        return remark && !remark->findChild<QTextEdit *>()->toPlainText().isEmpty();
    });
    if (!remark) {
        std::fprintf(stderr, "media-screenshots: no remark window\n");
        return 1;
    }
    remark->move(1440, 120);
    settle(500);
    failures += shoot(out + QStringLiteral("/remark.png"), QRect(0, 0, 1920, 1000)) ? 0 : 1;
    remark->close();
    player->close();
    settle(200);
    return failures == 0 ? 0 : 1;
}
