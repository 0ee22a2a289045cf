// Run with a temporary folder that cannot be made (see CMakeLists.txt): the express and thumbnail
// sheets then show their page without pictures and write nothing beside the working folder.

#include "core/config.h"
#include "core/dirserver.h"
#include "photos/imagedata.h"
#include "submit/printemsinfo.h"
#include "submit/thumbnailviewwindow.h"
#include "testutils.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

// Each data row builds one sheet window. With no temporary folder available, the test expects the
// sheet to still emit pageShown with an HTML page. It also expects the working folder and the
// order folder to end exactly as they were before the sheet opened.
class TestSheetWindowWithoutTemp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingWrittenElsewhere_data();
    void nothingWrittenElsewhere();

private:
    // Absolute path of the order folder. It ends in a slash, so file names are appended directly.
    // It stays empty until initTestCase sets it, which is why cleanupTestCase checks it before
    // removing anything.
    QString m_order;
    QStringList m_workingFolder;
};

void TestSheetWindowWithoutTemp::initTestCase()
{
    // Run outside ctest this would find a temporary folder: refuse rather than test nothing.
    QVERIFY2(QFileInfo(DirServer::getTempPath().chopped(1)).isFile(), qPrintable(DirServer::getTempPath()));
    // A second guard: creating the temporary folder must fail as well, not just be absent, or the
    // sheet could quietly make it and pass.
    QVERIFY(!QDir().mkpath(DirServer::getTempPath()));
    // The order folder lies in the working folder's sibling: there is no temporary folder for it.
    m_order = QDir::current().absoluteFilePath(QStringLiteral("../without-temp-order/"));
    // Clears whatever a previous run left, so the final listing of the order folder can demand
    // exactly one entry, 成品.
    QDir(m_order).removeRecursively();
    QVERIFY(QDir().mkpath(m_order + QStringLiteral("成品")));
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QVERIFY(photo.save(m_order + QStringLiteral("成品/IMG_0001.jpg"), "JPG"));
    DirServer::setOrderPath(m_order);
    ImageData::getInstance()->importImage(PHOTO_FINE);
    QCOMPARE(ImageData::getInstance()->GetSeletedImages().size(), 1);
    // The barcode address points at the local machine. The thumbnail row expects that download to
    // fail and its notice to appear.
    Config::url_getbarcode
        = QStringLiteral("http://127.0.0.1:9/index.php?g=QvzplusKmo&m=order&a=getbarcodegen");
    // Taken last, after every setup step that touches the disk, so any entry the sheet adds shows
    // up as a difference in the final comparison.
    m_workingFolder = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

void TestSheetWindowWithoutTemp::cleanupTestCase()
{
    ImageData::getInstance()->clearImages();
    if (!m_order.isEmpty())
        QDir(m_order).removeRecursively();
}

void TestSheetWindowWithoutTemp::nothingWrittenElsewhere_data()
{
    QTest::addColumn<bool>("express");
    QTest::addColumn<QStringList>("notices");
    // The express row expects no message box at all, because no barcode download is attempted for
    // it.
    QTest::newRow("express form, which prints no barcode") << true << QStringList();
    QTest::newRow("thumbnail sheet") << false << QStringList { "条形码下载失败，缩略图单上没有条形码。" };
}

void TestSheetWindowWithoutTemp::nothingWrittenElsewhere()
{
    QFETCH(bool, express);
    QFETCH(QStringList, notices);
    ScriptedMessageBoxes boxes;
    // Both kinds are handled through the SheetWindow base, so one body checks pageShown,
    // sheetFolder and shownHtml for either. Neither has a parent, hence the delete at the end.
    SheetWindow *sheet = express ? static_cast<SheetWindow *>(new PrintEmsInfo(nullptr))
                                 : static_cast<SheetWindow *>(new ThumbnailViewWindow(nullptr));
    QSignalSpy shown(sheet, &SheetWindow::pageShown);
    // Fails after 10 seconds if the page is never shown.
    QVERIFY(shown.wait(10000));
    // An empty sheetFolder shows the sheet had no folder to put pictures in.
    QVERIFY(sheet->sheetFolder().isEmpty());
    QVERIFY(sheet->shownHtml().contains(QStringLiteral("<HTML>")));
    // Gives late writes 300 ms to land before the listings are compared.
    QTest::qWait(300);
    QCOMPARE(
        QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), m_workingFolder);
    QCOMPARE(QDir(m_order).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "成品" });
    QStringList shownTexts;
    for (const MessageBox::Request &box : boxes.shown())
        shownTexts << box.text;
    // The notices must match in number, text and order.
    QCOMPARE(shownTexts, notices);
    delete sheet;
}

QTEST_MAIN(TestSheetWindowWithoutTemp)
#include "tst_sheetwindowwithouttemp.moc"
