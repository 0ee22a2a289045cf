// Screenshots of the crop-frame chooser and the annotation editor for a look by eye, against the
// stand-in server's demo crop sizes and the demo marks of IMG_1001.jpg:
//   xvfb-run -a -s "-screen 0 1920x1080x24" selection-screenshots <output folder> [photo file]

#include "core/config.h"
#include "selection/addfrontdlg.h"
#include "selection/trimdlg.h"
#include "testutils.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImageReader>
#include <QListWidget>
#include <QTextEdit>

namespace
{
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString firstWallpaper()
{
    QDirIterator it(QStringLiteral("/usr/share/wallpapers"), { QStringLiteral("*.jpg") }, QDir::Files,
        QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext())
        found.append(it.next());
    // Sorted so the same wallpaper is chosen on every run; with none found the path is empty, the
    // read below fails and a plain picture is used.
    found.sort();
    return found.value(0);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString photo = argc > 2 ? QString::fromLocal8Bit(argv[2]) : firstWallpaper();
    ScriptedMessageBoxes boxes;
    StandinProcess server;
    if (!server.isRunning()) {
        qCritical("the stand-in server did not start");
        return 1;
    }
    server.useForConfig();
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
    Config::order_id = QStringLiteral("5001");
    Config::order_sample_infoid = QStringLiteral("8001");

    TrimDlg chooser(nullptr);
    chooser.show();
    QListWidget *sizes = chooser.findChild<QListWidget *>(QStringLiteral("listWidget"));
    // Waits up to 100 rounds of 50 ms, about five seconds, for the crop sizes to fill the list.
    for (int i = 0; i < 100 && sizes->count() == 0; ++i)
        settle(50);
    // The third size is chosen, so the screenshot shows a selected row.
    sizes->setCurrentRow(2);
    settle(200);
    chooser.grab().save(out + QStringLiteral("/crop-chooser.png"));
    chooser.hide();

    QImageReader reader(photo);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull()) {
        // A flat 2400 x 1600 picture stands in when the photo cannot be read.
        picture = QImage(2400, 1600, QImage::Format_RGB32);
        picture.fill(QColor(190, 170, 150));
    }
    auto *editor = new addFrontDlg(nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    settle(200);
    editor->setData(picture, QStringLiteral("IMG_1001.jpg"));
    // The tools stay disabled until the stored marks have come, so this waits for them, again up
    // to about five seconds.
    for (int i = 0; i < 100 && !editor->findChild<QAction *>(QStringLiteral("square"))->isEnabled(); ++i)
        settle(50);
    // One more mark, numbered into the gap the stored ones leave.
    editor->findChild<QAction *>(QStringLiteral("orange"))->trigger();
    editor->findChild<QAction *>(QStringLiteral("ellipse"))->trigger();
    const QList<QTextEdit *> texts = editor->findChildren<QTextEdit *>();
    if (!texts.isEmpty())
        texts.last()->setPlainText(QStringLiteral("眼袋淡化"));
    settle(300);
    editor->grab().save(out + QStringLiteral("/annotation-editor.png"));
    // Deleted directly: the editor was never closed, so WA_DeleteOnClose would not free it.
    delete editor;
    return 0;
}
