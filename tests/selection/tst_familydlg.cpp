/*
 * Exercises FamilyDlg, a panel that lists the pictures of one template folder in an icon-mode
 * QListWidget and fills in their icons later from jobs on the global thread pool. Each test writes
 * pictures into a TestSandbox folder and calls importFamilyPic. It then checks the item texts,
 * tool tips and paths() at once, and the icon colours only after settle() has drained the pool and
 * the event queue. PoolBlocker occupies every pool thread, so a test can act on the list before
 * any icon job runs. That is how the double-click path and the dropping of a previous listing's
 * icons are checked. ScriptedMessageBoxes records any message box the panel would show.
 */
#include "selection/familydlg.h"
#include "testutils.h"

#include <QDir>
#include <QListWidget>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

namespace
{
// QImage::save picks the format from the suffix, so the .JPG and .Jpeg files are lossy; that is
// why iconIs compares with a tolerance rather than exactly.
void writePicture(const QString &path, const QColor &colour)
{
    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(colour);
    // QVERIFY inside a void helper only returns from the helper: the test is marked failed but the
    // calling test function keeps running.
    QVERIFY(picture.save(path));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The write result is not checked; the file is closed when QFile goes out of scope.
    file.write(bytes);
}

void settle()
{
    // Each round waits for the pool and then delivers the events the finished jobs posted;
    // repeating covers work that was started while those events were handled.
    for (int i = 0; i < 3; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

QStringList itemTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The colour of the middle of an item's icon, within what JPEG keeps of a plain colour.
bool iconIs(QListWidgetItem *item, const QColor &colour)
{
    // The 100 by 100 request matches the item width used by the panel; only the centre pixel is
    // read, and the picture is a plain fill, so any scaling keeps that colour.
    const QPixmap pixmap = item->icon().pixmap(QSize(100, 100));
    const QColor found = pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
    // Each channel may differ by at most 7: a red JPEG decoded as (250, 3, 0) still matches
    // Qt::red (255, 0, 0), while a blue icon fails at once.
    return qAbs(found.red() - colour.red()) < 8 && qAbs(found.green() - colour.green()) < 8
        && qAbs(found.blue() - colour.blue()) < 8;
}

// Holds every thread of the pool, so jobs queued meanwhile wait until it is released.
class PoolBlocker
{
public:
    // Sized to maxThreadCount, so that every thread gets one blocking job and jobs queued
    // afterwards find no free thread.
    PoolBlocker()
        : threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < threads; ++i) {
            // Each job reports that it is running and then waits on gate, holding its thread until
            // release().
            QThreadPool::globalInstance()->start([this] {
                started.release();
                gate.acquire();
            });
        }
        // Waits until all blockers are actually running, not merely queued; otherwise a later test
        // job could take a thread before a blocker does.
        started.acquire(threads);
    }
    ~PoolBlocker() { release(); }
    void release()
    {
        // Setting threads to 0 makes the destructor's second call add no further permits, so
        // calling release() before destruction is harmless.
        gate.release(threads);
        threads = 0;
    }

private:
    int threads;
    QSemaphore started;
    QSemaphore gate;
};
} // namespace

class TestFamilyDlg : public QObject
{
    Q_OBJECT
private slots:
    void listsTheTemplatesOfAFolder();
    void longNamesFitTheirItem();
    void missingAndEmptyFolders_data();
    void missingAndEmptyFolders();
    void doubleClickSendsThePathBeforeTheIcon();
    void lateIconsOfAnEarlierListingAreDropped();

private:
    // Shared by all test functions of the object; each test works in its own subfolder name.
    TestSandbox m_sandbox;
};

void TestFamilyDlg::listsTheTemplatesOfAFolder()
{
    ScriptedMessageBoxes boxes;
    const QString dir = m_sandbox.filePath(QStringLiteral("rooms"));
    QVERIFY(QDir().mkpath(dir));
    writePicture(dir + "/b.JPG", Qt::red);
    writePicture(dir + "/a.png", Qt::green);
    writePicture(dir + "/D.Jpeg", Qt::blue);
    writePicture(dir + "/e.bmp", Qt::yellow);
    writeFile(dir + "/a.txt", "4\n");
    writeFile(dir + "/notes.gif", "GIF");
    FamilyDlg panel;
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(list);
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The items are there as soon as importFamilyPic returns, while their icons come later from
    // pool jobs, which is why the texts are checked before settle().
    panel.importFamilyPic(dir);
    // Capitals in the extension are listed too; the item names the file with its extension lowered.
    QCOMPARE(itemTexts(list), (QStringList { "a.png", "b.jpg", "D.jpeg", "e.bmp" }));
    // paths() keeps the names as they are on disk and follows the item order, which ignores case:
    // D.Jpeg comes after b.JPG although 'D' sorts before 'a' by code. a.txt and notes.gif are not
    // listed at all.
    QCOMPARE(
        panel.paths(), (QStringList { dir + "/a.png", dir + "/b.JPG", dir + "/D.Jpeg", dir + "/e.bmp" }));
    QCOMPARE(list->item(1)->toolTip(), QStringLiteral("b.jpg"));
    // Every item gets a fixed 100 by 130 cell, whatever the length of its name.
    QCOMPARE(list->item(1)->sizeHint(), QSize(100, 130));
    // Icons are only compared after settle(); item 2 (blue) is not checked.
    settle();
    QVERIFY(iconIs(list->item(0), Qt::green));
    QVERIFY(iconIs(list->item(1), Qt::red));
    QVERIFY(iconIs(list->item(3), Qt::yellow));
    // An existing folder produces no message box.
    QCOMPARE(boxes.shown().size(), 0);
}

// A name too wide for its item loses its extension, then its middle; the tool tip keeps it whole.
void TestFamilyDlg::longNamesFitTheirItem()
{
    ScriptedMessageBoxes boxes;
    const QString dir = m_sandbox.filePath(QStringLiteral("long"));
    QVERIFY(QDir().mkpath(dir));
    const QStringList names { "客厅_沙发墙.jpg", "卧室_欧式大床背景墙_三联画框.jpg", "a.jpg" };
    for (const QString &name : names)
        writePicture(dir + "/" + name, Qt::red);
    FamilyDlg panel;
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("listWidget"));
    panel.importFamilyPic(dir);
    QCOMPARE(list->count(), 3);
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        // The elided text must fit inside itemWidth minus 6 pixels when measured with the list's
        // own font, so the check holds whatever font the platform supplies.
        QVERIFY2(list->fontMetrics().horizontalAdvance(item->text()) <= FamilyDlg::itemWidth - 6,
            qPrintable(item->text()));
        QVERIFY(names.contains(item->toolTip()));
        // The first two characters survive elision, so the shown text still starts like the full
        // name kept in the tool tip.
        QVERIFY(item->toolTip().startsWith(item->text().left(2)));
    }
    // a.jpg sorts ahead of the two CJK names.
    QCOMPARE(list->item(0)->text(), QStringLiteral("a.jpg"));
    // Lets the icon jobs finish while the panel still exists.
    settle();
}

void TestFamilyDlg::missingAndEmptyFolders_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    QTest::newRow("empty") << true;
}

void TestFamilyDlg::missingAndEmptyFolders()
{
    QFETCH(bool, exists);
    ScriptedMessageBoxes boxes;
    const QString full = m_sandbox.filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(full));
    writePicture(full + "/x.jpg", Qt::red);
    // For the missing row, "nowhere" is never created.
    const QString dir = m_sandbox.filePath(exists ? QStringLiteral("empty") : QStringLiteral("nowhere"));
    if (exists)
        QVERIFY(QDir().mkpath(dir));
    FamilyDlg panel;
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("listWidget"));
    panel.importFamilyPic(full);
    // The full folder is listed first so that there is an earlier listing to clear.
    QCOMPARE(list->count(), 1);
    // The earlier listing goes whole, also when the new folder gives nothing.
    panel.importFamilyPic(dir);
    QCOMPARE(list->count(), 0);
    // paths() is emptied together with the items.
    QVERIFY(panel.paths().isEmpty());
    if (exists) {
        QCOMPARE(boxes.shown().size(), 0);
    } else {
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
        // The warning text is a fixed line followed by the folder path after a newline.
        QCOMPARE(boxes.shown().first().text, QStringLiteral("家具效果模板目录不存在!\n") + dir);
    }
    settle();
    // Still 0 after the pool and the event queue are drained, so no late icon job for x.jpg brings
    // an item back.
    QCOMPARE(list->count(), 0);
}

void TestFamilyDlg::doubleClickSendsThePathBeforeTheIcon()
{
    ScriptedMessageBoxes boxes;
    const QString dir = m_sandbox.filePath(QStringLiteral("click"));
    QVERIFY(QDir().mkpath(dir));
    writePicture(dir + "/one.jpg", Qt::red);
    writePicture(dir + "/two.jpg", Qt::blue);
    FamilyDlg panel;
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QStringList chosen;
    connect(
        &panel, &FamilyDlg::sendFamilyBigPicPath, this, [&chosen](QString &path) { chosen.append(path); });
    // With every thread held, no icon job can run, so the double-click is answered before any icon
    // exists.
    PoolBlocker blocker;
    panel.importFamilyPic(dir);
    // Confirms that the item really has no icon yet at the time of the click.
    QVERIFY(list->item(1)->icon().isNull());
    // Emitting the signal directly stands in for a real double click on row 1.
    emit list->itemDoubleClicked(list->item(1));
    // Row 1 is two.jpg because of name order; exactly one path is sent, and it is the full path on
    // disk.
    QCOMPARE(chosen, QStringList { dir + "/two.jpg" });
    // Released before settle(), or the waitForDone inside settle() would wait on the blockers
    // forever.
    blocker.release();
    settle();
}

void TestFamilyDlg::lateIconsOfAnEarlierListingAreDropped()
{
    ScriptedMessageBoxes boxes;
    const QString bedroom = m_sandbox.filePath(QStringLiteral("bedroom"));
    const QString hall = m_sandbox.filePath(QStringLiteral("hall"));
    QVERIFY(QDir().mkpath(bedroom));
    QVERIFY(QDir().mkpath(hall));
    for (int i = 0; i < 5; ++i)
        writePicture(bedroom + QStringLiteral("/bed%1.jpg").arg(i), Qt::red);
    writePicture(hall + "/hall0.jpg", Qt::blue);
    writePicture(hall + "/hall1.jpg", Qt::blue);
    FamilyDlg panel;
    auto *list = panel.findChild<QListWidget *>(QStringLiteral("listWidget"));
    panel.importFamilyPic(bedroom);
    // The bedroom icons are made and wait in the queue while the room type changes; the hall's
    // own jobs are held back, so nothing but a late bedroom icon could reach the hall's items.
    QThreadPool::globalInstance()->waitForDone();
    PoolBlocker blocker;
    panel.importFamilyPic(hall);
    // Delivers the five finished bedroom icons while the hall's two items are in the list; the
    // null icons checked below show that they were discarded.
    QCoreApplication::processEvents();
    QCOMPARE(itemTexts(list), (QStringList { "hall0.jpg", "hall1.jpg" }));
    QVERIFY(list->item(0)->icon().isNull());
    QVERIFY(list->item(1)->icon().isNull());
    // An index beyond the list is ignored.
    panel.updateThumbIcon(4, QPixmap(10, 10));
    // A call with row 4 on a two-item list neither adds items nor fails.
    QCOMPARE(list->count(), 2);
    blocker.release();
    settle();
    // Once the hall's own jobs run, both items get their blue icons.
    QVERIFY(iconIs(list->item(0), Qt::blue));
    QVERIFY(iconIs(list->item(1), Qt::blue));
}

QTEST_MAIN(TestFamilyDlg)
#include "tst_familydlg.moc"
