/*
 * Checks ImageFileWriter::write, which writes a QImage to a path with a quality and a Check mode,
 * and returns whether it succeeded. Three things are tested: a new file reads back with the right
 * format and size, a replaced file keeps its earlier permissions, and every failing case returns
 * false with the folder listing and the existing file's bytes left unchanged. Each test builds its
 * own TestSandbox. The sandbox already holds a home entry, and entries() lists everything in it,
 * so a stray temporary file would break the comparisons.
 */
#include "jpegfixture.h"
#include "photos/imagefilewriter.h"
#include "testutils.h"

#include <QImageReader>
#include <QtTest>

class TestImageFileWriter : public QObject
{
    Q_OBJECT
private slots:
    void writesNewFile_data();
    void writesNewFile();
    void replacesKeepingPermissions();
    void failureLeavesTargetAlone_data();
    void failureLeavesTargetAlone();

private:
    // Lists files, folders and hidden entries but not . and .., so a temporary file left beside
    // the target, even a hidden one, changes the result.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

void TestImageFileWriter::writesNewFile_data()
{
    QTest::addColumn<int>("check");
    // The Check value travels through the table as an int and is cast back in writesNewFile, so
    // both modes go through the same assertions.
    QTest::newRow("written") << int(ImageFileWriter::Check::Written);
    QTest::newRow("read back") << int(ImageFileWriter::Check::ReadBack);
}

void TestImageFileWriter::writesNewFile()
{
    QFETCH(int, check);
    TestSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("a.jpg"));
    QVERIFY(ImageFileWriter::write(
        JpegFixture::quadrants(QSize(64, 48)), path, 100, ImageFileWriter::Check(check)));
    QImageReader reader(path);
    // The format is judged from the contents rather than the suffix, so this shows real JPEG bytes
    // were written under the .jpg name.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(64, 48));
    // Only the new file beside the sandbox's own home entry: nothing written on the way to it
    // remains.
    QCOMPARE(entries(sandbox.path()), QStringList({ QStringLiteral("a.jpg"), QStringLiteral("home") }));
    QVERIFY(QFileInfo(path).permissions() & QFile::ReadOther);
}

void TestImageFileWriter::replacesKeepingPermissions()
{
    TestSandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("b.png"));
    QVERIFY(JpegFixture::quadrants(QSize(10, 10)).save(path));
    // This mode has no read bit for others, unlike a freshly written file in writesNewFile, so
    // finding it unchanged afterwards shows the old file's mode was carried over.
    const QFile::Permissions permissions
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));

    QVERIFY(ImageFileWriter::write(
        JpegFixture::quadrants(QSize(30, 20)), path, 100, ImageFileWriter::Check::ReadBack));
    // A 30 x 20 result proves the old 10 x 10 picture was replaced, not kept.
    QCOMPARE(QImage(path).size(), QSize(30, 20));
    QCOMPARE(QFileInfo(path).permissions(), permissions);
    QCOMPARE(entries(sandbox.path()), QStringList({ QStringLiteral("b.png"), QStringLiteral("home") }));
}

void TestImageFileWriter::failureLeavesTargetAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("nullImage");
    QTest::newRow("unknown format") << QStringLiteral("c.unknownformat") << false;
    QTest::newRow("no suffix") << QStringLiteral("c") << false;
    QTest::newRow("null picture") << QStringLiteral("c.jpg") << true;
    QTest::newRow("missing folder") << QStringLiteral("nofolder/c.jpg") << false;
    // rename(2) cannot put a file over a folder: the folder and the temporary file must not linger.
    QTest::newRow("folder in the way") << QStringLiteral("folder.jpg") << false;
}

void TestImageFileWriter::failureLeavesTargetAlone()
{
    QFETCH(QString, name);
    QFETCH(bool, nullImage);
    TestSandbox sandbox;
    const QString original = sandbox.filePath(QStringLiteral("c.jpg"));
    const QByteArray originalBytes = JpegFixture::encode(JpegFixture::quadrants(QSize(8, 8)));
    QVERIFY(JpegFixture::write(original, originalBytes));
    // A folder named like a picture sits in the sandbox in every row, is the target of the last
    // row, and must still be a folder at the end.
    QVERIFY(QDir(sandbox.path()).mkdir(QStringLiteral("folder.jpg")));
    // The listing before the call, compared after it, catches both a created file and a removed
    // one.
    const QStringList before = entries(sandbox.path());

    const QImage image = nullImage ? QImage() : JpegFixture::quadrants(QSize(16, 16));
    // Every row must fail, whether from the name, the null picture, the missing folder or the
    // folder in the way.
    QVERIFY(!ImageFileWriter::write(image, sandbox.filePath(name), 100, ImageFileWriter::Check::ReadBack));

    QCOMPARE(entries(sandbox.path()), before);
    QFile file(original);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), originalBytes);
    QVERIFY(QFileInfo(sandbox.filePath(QStringLiteral("folder.jpg"))).isDir());
}

QTEST_GUILESS_MAIN(TestImageFileWriter)
#include "tst_imagefilewriter.moc"
