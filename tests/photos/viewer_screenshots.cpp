// Screenshots of the viewers for a look by eye:
//   xvfb-run -a -s "-screen 0 1920x1080x24" viewer-screenshots <output folder>

#include "core/config.h"
#include "core/dirserver.h"
#include "photos/fullscreenview.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/openglwidget.h"
#include "viewerharness.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

namespace
{
// Waits for all work in the global thread pool, then keeps handling events for ms milliseconds in
// slices of at most 20 ms, so loaded pictures reach the widgets before a grab.
void settle(int ms = 300)
{
    QThreadPool::globalInstance()->waitForDone();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QImage wallpaper(int index, const QSize &size)
{
    QStringList sources;
    // Pictures come from the system wallpaper folder when it exists, and sorting makes the choice
    // the same from run to run.
    QDirIterator it(QStringLiteral("/usr/share/wallpapers"),
        { QStringLiteral("*.jpg"), QStringLiteral("*.png") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        sources.append(it.next());
    sources.sort();
    QImage picture;
    if (!sources.isEmpty()) {
        // index * 7 wraps around the list: for example, index 3 with 10 files gives 21 % 10 = 1,
        // the second file.
        QImageReader reader(sources.at(index * 7 % sources.size()));
        // Scales to cover the whole size with the aspect ratio kept, so the crop below leaves no
        // empty margin.
        reader.setScaledSize(reader.size().scaled(size, Qt::KeepAspectRatioByExpanding));
        picture = reader.read();
    }
    // With no wallpaper, or one that fails to read, a flat colour is used instead, its hue
    // stepping 50 degrees per index.
    if (picture.isNull()) {
        picture = QImage(size, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(index * 50 % 360, 150, 210));
    }
    // Cuts the top-left area of the requested size from the possibly larger scaled picture.
    return picture.copy(QRect(QPoint(0, 0), size));
}

void writePhoto(PHOTOTYPE album, const QString &name, const QImage &picture)
{
    Image photo;
    photo.SetPhotoType(album);
    QString copy = name;
    photo.Setpath(copy);
    // Writes the same picture at the big, normal and middle paths the Image derives for this album
    // and name, making each parent folder first.
    for (const QString &path :
        { photo.GetBigImagePath(), photo.GetImagePath(), photo.GetMiddleImagePath() }) {
        QDir().mkpath(QFileInfo(path).path());
        picture.save(path, "JPG", 92);
    }
}

// A room with two empty frames, and its hole file.
QString makeTemplate(const QString &folder)
{
    QDir().mkpath(folder);
    QImage room(1200, 800, QImage::Format_RGB32);
    QPainter p(&room);
    p.fillRect(room.rect(), QColor(226, 214, 196));
    p.fillRect(QRect(0, 620, 1200, 180), QColor(142, 104, 72));
    p.fillRect(QRect(380, 500, 440, 140), QColor(90, 110, 130));
    p.setPen(QPen(QColor(60, 45, 30), 14));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRect(180, 140, 360, 240));
    p.drawRect(QRect(700, 110, 260, 340));
    p.end();
    const QString path = folder + QStringLiteral("/客厅一.jpg");
    room.save(path, "JPG", 92);
    QFile holes(folder + QStringLiteral("/客厅一.txt"));
    holes.open(QIODevice::WriteOnly);
    // Each frame's corners are inset 7 pixels, half the 14-pixel pen: 180 + 7 = 187 and 180 + 360
    // - 7 = 533 for the first frame. After the leading 2 come four corners per frame.
    holes.write("2\n187,147\n187,373\n533,373\n533,147\n707,117\n707,443\n953,443\n953,117\n");
    return path;
}

void dropAt(OpenGlWidget *preview, const QImage &photo, const QPoint &at)
{
    QImage copy = photo;
    // The photo is handed over and drag mode set before the drop event is delivered.
    preview->setIsDrag(true);
    preview->receivePhoto(copy);
    QMimeData data;
    data.setText(QStringLiteral("photo"));
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // QWidget::event is protected, and calling through QObject, where event is public and virtual,
    // still reaches the widget's override.
    static_cast<QObject *>(preview)->event(&drop);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir work;
    // All photo files go under the temporary folder, which is removed when work is destroyed at
    // the end of main.
    DirServer::setOrderPath(work.path() + QLatin1Char('/'));
    // Six photos, IMG_1001 to IMG_1006, made from wallpapers 0 to 5.
    for (int i = 0; i < 6; ++i)
        writePhoto(PHOTO_FINE, QStringLiteral("IMG_%1.jpg").arg(1001 + i), wallpaper(i, QSize(1800, 1200)));
    // Only IMG_1002 gets a RAW counterpart, mirrored so the two sides of a compare differ visibly.
    writePhoto(
        PHOTO_RAW, QStringLiteral("IMG_1002.jpg"), wallpaper(1, QSize(1800, 1200)).mirrored(true, false));
    ImageData *library = ImageData::getInstance();
    library->importImage(PHOTO_FINE);
    // A crop rectangle on the current photo, shown in the first canvas screenshot.
    library->currentElement()->setClipRect(QRect(120, 90, 760, 500), false);
    Config::show_mode = 0;

    ViewerHarness harness;
    harness.resize(1600, 900);
    harness.show();
    harness.showCurrent();
    settle();
    harness.canvasArea()->grab().save(out + QStringLiteral("/canvas-browse-crop-darkened.png"));

    ImageEditer *canvas = harness.canvas();
    canvas->startClip(6, 4);
    settle(100);
    harness.canvasArea()->grab().save(out + QStringLiteral("/canvas-crop-frame.png"));
    canvas->startCircleClip(5, 7);
    settle(100);
    harness.canvasArea()->grab().save(out + QStringLiteral("/canvas-ellipse-frame.png"));

    library->setIterator(1, SELE_ALL);
    harness.showCurrent();
    settle();
    canvas->showCompare(library->getCurrentImage().GetCompareImagePath());
    settle();
    harness.canvasArea()->grab().save(out + QStringLiteral("/canvas-compare-two.png"));
    // The next picture has no RAW counterpart written, so its compare shows the missing case.
    library->setIterator(2, SELE_ALL);
    harness.showCurrent();
    settle();
    canvas->showCompare(library->getCurrentImage().GetCompareImagePath());
    settle();
    harness.canvasArea()->grab().save(out + QStringLiteral("/canvas-compare-missing-raw.png"));

    // The first five big-image paths make a five-picture compare grid.
    QList<QString> five;
    for (int i = 0; i < 5; ++i)
        five.append(library->getImagelist(SELE_ALL).at(i).GetBigImagePath());
    canvas->showCompare(five);
    settle();
    harness.canvasArea()->grab().save(out + QStringLiteral("/canvas-compare-grid.png"));

    QString room = makeTemplate(work.filePath(QStringLiteral("模板/客厅")));
    OpenGlWidget *preview = harness.preview();
    preview->showFamilyModelImage(room);
    settle(100);
    const QList<QVector<QPoint>> &holes = preview->widgetHoles();
    // Photos are dropped only if both holes from the hole file were read, each one at the centre
    // of its hole's bounding box.
    if (holes.size() == 2) {
        dropAt(preview, wallpaper(3, QSize(900, 600)), QPolygon(holes.at(0)).boundingRect().center());
        dropAt(preview, wallpaper(4, QSize(600, 800)), QPolygon(holes.at(1)).boundingRect().center());
    }
    settle(100);
    preview->grabFrameBuffer().save(out + QStringLiteral("/preview-room-template.png"));

    library->setIterator(1, SELE_ALL);
    auto *viewer = new FullScreenView();
    // close() later deletes the viewer through this attribute, so no delete follows.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->showFullScreen();
    // Without a window manager nothing makes the window as large as the screen.
    viewer->setGeometry(QGuiApplication::primaryScreen()->geometry());
    settle(500);
    // A pointer near the bottom edge and a Shift press come before the grab saved as
    // fullscreen-counts.
    viewer->receiveMouseMove(100, viewer->height() - 10);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(viewer, &shift);
    settle(100);
    viewer->grab().save(out + QStringLiteral("/fullscreen-counts.png"));

    // The end-of-album notice runs its own loop; the picture is taken from inside it.
    library->setIterator(5, SELE_ALL);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(viewer, &up);
    settle(300);
    // The timer is armed before the key is sent, since sendEvent does not return while the
    // notice's loop runs. The timer then fires inside that loop.
    QTimer::singleShot(
        800, [viewer, out]() { viewer->grab().save(out + QStringLiteral("/fullscreen-end-notice.png")); });
    QKeyEvent right(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(viewer, &right);
    viewer->close();
    settle(100);
    // Returns 0 whatever the saves did, since the images are for inspection by eye.
    return 0;
}
