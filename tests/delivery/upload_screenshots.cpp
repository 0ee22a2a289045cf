// Screenshots of the photo uploader against the stand-in server, for a look by eye:
//   scripts/make-demo-share SHARE
//   xvfb-run -a -s "-screen 0 1920x1080x24" upload-screenshots SHARE OUTPUT_FOLDER
// The demo order's finished photos are copied into an order folder of its own with thumbnails,
// marks and crops; two thumbnails are left out so that the run rebuilds them.

#include "core/config.h"
#include "core/dirserver.h"
#include "delivery/uploadphotolistdialog.h"
#include "photos/thumbnailchain.h"
#include "testutils.h"
#include "uploadorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
// Runs the event loop in slices of up to 20 ms until done() holds or ms have passed. done() is
// checked once more at the end, so a condition met right at the timeout still counts. With a
// predicate that is always false it works as a pause that keeps the window painting.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A finished photo as the retoucher marks it: numbered circles over the places to work on.
QImage marked(QImage picture)
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(picture.height() / 18);
    font.setBold(true);
    painter.setFont(font);
    for (int i = 0; i < 3; ++i) {
        // Circles step across the picture: for i = 0, 1, 2 the centres sit at 20/50/80% of the
        // width and 30/50/70% of the height. For 1000x600, i = 1 gives centre (500,300) and radius
        // 50.
        const QPoint centre(picture.width() * (2 + i * 3) / 10, picture.height() * (3 + i * 2) / 10);
        const int radius = picture.height() / 12;
        painter.setPen(QPen(QColor(230, 40, 40), picture.height() / 150));
        painter.drawEllipse(centre, radius, radius);
        // The number goes into a square of side 2*radius above and to the right of its circle.
        painter.drawText(QRect(centre.x() + radius, centre.y() - radius * 2, radius * 2, radius * 2),
            Qt::AlignCenter, QString::number(i + 1));
    }
    return picture;
}

int shoot(QWidget *window, const QString &path)
{
    // Returns 1 on failure so that main can add up the failed shots.
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("  %s\n", qPrintable(path));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Usage errors exit with 2, kept apart from the 1 used for a missing share or a missing
    // server.
    if (argc < 3) {
        std::fprintf(stderr, "usage: upload-screenshots SHARE OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir demo(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/photos/orders/XP100001/成品"));
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);
    // Sorting by name makes the same photos land at the same indices on every run.
    const QStringList photos = demo.entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
    if (photos.isEmpty()) {
        std::fprintf(stderr, "no finished photos in %s (run scripts/make-demo-share first)\n",
            qPrintable(demo.path()));
        return 1;
    }

    TestSandbox sandbox;
    StandinProcess server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    server.useForConfig();
    ScriptedMessageBoxes boxes;

    UploadOrder order(sandbox.filePath(QStringLiteral("share/photos/orders/XP100001/")));
    // At most 14 photos are copied.
    const int count = std::min<int>(photos.size(), 14);
    for (int i = 0; i < count; ++i) {
        const QString name = photos.at(i);
        QDir().mkpath(order.path(QStringLiteral("成品")));
        QFile::copy(demo.filePath(name), order.path(QStringLiteral("成品/") + name));
        // Every derived image (thumbnails, marks, crops) is made from this one decoded picture,
        // not from the original file.
        const QImage thumb = ThumbnailChain::decodeFitted(demo.filePath(name), 1000);
        // Photos at indices 4 and 9 get no 成品缩略图 file, so the dialog has to rebuild those two.
        if (i != 4 && i != 9) {
            QDir().mkpath(order.path(QStringLiteral("成品缩略图")));
            thumb.save(order.path(QStringLiteral("成品缩略图/") + name), "JPG", 92);
        }
        QDir().mkpath(order.path(QStringLiteral("成品缩略图100")));
        ThumbnailChain::fitted(thumb, 200, Qt::SmoothTransformation)
            .save(order.path(QStringLiteral("成品缩略图100/") + name), "JPG", 92);
        // Only the first three photos get a marks image.
        if (i < 3) {
            QDir().mkpath(order.path(QStringLiteral("marks")));
            marked(thumb).save(order.path(QStringLiteral("marks/") + name), "JPG", 92);
        }
        if (i == 5 || i == 7) {
            QDir().mkpath(order.path(QStringLiteral("crops")));
            // The crop is the middle of the picture. For a 1000x666 thumbnail this is the rect at
            // (200,111) of size 600x444.
            const QRect part(
                thumb.width() / 5, thumb.height() / 6, thumb.width() * 3 / 5, thumb.height() * 2 / 3);
            thumb.copy(part).save(order.path(QStringLiteral("crops/") + name), "JPG", 92);
        }
    }
    // The server takes its time over each file and refuses one of them once.
    setUploadBehaviour(server, "delay=700&failure=code0&failNames=" + photos.at(7).toUtf8());

    auto *dialog = new UploadPhotoListDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QTableWidget *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    // Gives the dialog time to lay out and paint before the first grab.
    waitFor([] { return false; }, 400);
    int failed = 0;
    failed += shoot(dialog, output + QStringLiteral("/upload-list.png"));

    dialog->findChild<QPushButton *>(QStringLiteral("btnStartUpload"))->click();
    // Counts the rows whose status column (2) reads 成功.
    const auto succeeded = [table] {
        int rows = 0;
        for (int row = 0; row < table->rowCount(); ++row)
            rows += table->item(row, 2)->text() == QStringLiteral("成功");
        return rows;
    };
    // Looks only at the first row that reads 上传中, and is true once its progress column (3) has
    // moved off 0%.
    const auto sending = [table] {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 2)->text() == QStringLiteral("上传中"))
                return table->item(row, 3)->text() != QStringLiteral("0%");
        }
        return false;
    };
    // The result is ignored, so the running shot is taken even if the 30 s run out first.
    waitFor([&] { return succeeded() >= 6 && sending(); }, 30000);
    failed += shoot(dialog, output + QStringLiteral("/upload-running.png"));

    // The first scripted message box is taken as the sign that the run has ended with the refused
    // file.
    waitFor([&] { return !boxes.shown().isEmpty(); }, 60000);
    // Scrolls each failed row to the centre so that it shows in the last shot.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 2)->text() == QStringLiteral("失败"))
            table->scrollToItem(table->item(row, 1), QAbstractItemView::PositionAtCenter);
    }
    waitFor([] { return false; }, 300);
    failed += shoot(dialog, output + QStringLiteral("/upload-failed.png"));
    // The dialog is never closed, so WA_DeleteOnClose does not fire and it is deleted here
    // directly.
    delete dialog;
    // The exit code is the number of screenshots that could not be written.
    return failed;
}
