/*
 * Checks Image's default state, the folder each path getter picks for every photo type, its count
 * of product marks and that copies are independent. initTestCase sets the order folder once
 * through DirServer, so every expected path starts with root. The named helper builds an image
 * from a file name and a PHOTOTYPE, and each data-driven slot runs once per row its _data partner
 * adds.
 */
#include "core/dirserver.h"
#include "photos/image.h"

#include <QtTest>

class TestImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void defaults();
    void productNum_data();
    void productNum();
    void paths_data();
    void paths();
    void copiesAreIndependent();
};

namespace
{
// The trailing slash matters: each expected path is root, then a folder such as 照片/, then the file
// name, joined with no separator added.
const QString root = QStringLiteral("/Volumes/photos/A001/");

Image named(const QString &name, PHOTOTYPE type)
{
    Image image;
    QString copy = name;
    image.Setpath(copy);
    image.SetPhotoType(type);
    return image;
}
} // namespace

void TestImage::initTestCase()
{
    // Runs once before any slot, and the path checks in defaults and paths depend on this order
    // folder being set.
    DirServer::setOrderPath(root);
}

void TestImage::defaults()
{
    const Image image;
    QCOMPARE(image.GetPicType(), PHOTO_RAW);
    QVERIFY(image.GetImageName().isEmpty());
    QVERIFY(image.GetStrneed().isEmpty());
    // A default trim rectangle of (0,0,1,1) has right() of 0, because QRect::right() is left +
    // width - 1.
    QCOMPARE(image.GetTrimrc(), QRect(0, 0, 1, 1));
    QCOMPARE(image.GetTrimrc().right(), 0);
    QVERIFY(!image.isEllipse());
    QCOMPARE(image.getProductNum(), 0);
    // With no name set, the big-image path is only the raw folder under root.
    QCOMPARE(image.GetBigImagePath(), root + QStringLiteral("照片/"));
}

void TestImage::productNum_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("count");
    // Every 用 mark counts, so a repeated line such as 用1用1 gives 2, not 1.
    QTest::newRow("none") << QString() << 0;
    QTest::newRow("one") << QStringLiteral("用2") << 1;
    QTest::newRow("two lines") << QStringLiteral("用1用3") << 2;
    QTest::newRow("one line twice") << QStringLiteral("用1用1") << 2;
}

void TestImage::productNum()
{
    QFETCH(QString, marks);
    QFETCH(int, count);
    Image image;
    image.setProductId(marks);
    QCOMPARE(image.getProductId(), marks);
    QCOMPARE(image.getProductNum(), count);
}

void TestImage::paths_data()
{
    // Each row gives a PHOTOTYPE as an int and the folder under root that each of the five path
    // getters should use; an empty compare means GetCompareImagePath should return an empty
    // string.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("small");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("compare");
    QTest::newRow("raw") << 0 << "照片/"
                         << "thumbnail/"
                         << "thumbnail100/"
                         << "thumbnail2250/"
                         << "成品/";
    QTest::newRow("fine") << 1 << "成品/"
                          << "成品缩略图/"
                          << "成品缩略图100/"
                          << "成品缩略图2250/"
                          << "照片/";
    QTest::newRow("rejected") << 2 << "汰片/"
                              << "成品缩略图/"
                              << "成品缩略图100/"
                              << "成品缩略图2250/"
                              << "";
    QTest::newRow("design") << 3 << "设计/"
                            << "设计缩略图/"
                            << "设计缩略图100/"
                            << "设计缩略图2250/"
                            << "";
    QTest::newRow("rejected design") << 4 << "设计汰片/"
                                     << "设计缩略图/"
                                     << "设计缩略图100/"
                                     << "设计缩略图2250/"
                                     << "";
    // Value 7 is not one of the rows above, and it is expected to fall back to the raw folders
    // with no compare path.
    QTest::newRow("out of range") << 7 << "照片/"
                                  << "thumbnail/"
                                  << "thumbnail100/"
                                  << "thumbnail2250/"
                                  << "";
}

void TestImage::paths()
{
    QFETCH(int, type);
    QFETCH(QString, photo);
    QFETCH(QString, small);
    QFETCH(QString, list);
    QFETCH(QString, middle);
    QFETCH(QString, compare);
    const Image image = named(QStringLiteral("a.jpg"), static_cast<PHOTOTYPE>(type));
    QCOMPARE(image.GetBigImagePath(), root + photo + QStringLiteral("a.jpg"));
    QCOMPARE(image.GetImagePath(), root + small + QStringLiteral("a.jpg"));
    QCOMPARE(image.GetThumbPath100(), root + list + QStringLiteral("a.jpg"));
    QCOMPARE(image.GetMiddleImagePath(), root + middle + QStringLiteral("a.jpg"));
    // Only types 0 and 1 have a compare folder, and each points at the other's album.
    QCOMPARE(image.GetCompareImagePath(),
        compare.isEmpty() ? QString() : root + compare + QStringLiteral("a.jpg"));
}

void TestImage::copiesAreIndependent()
{
    Image original = named(QStringLiteral("b.jpg"), PHOTO_FINE);
    original.SetStrneed(QStringLiteral("已有2个标注"));
    original.setClipRect(QRect(10, 20, 300, 400), true);
    original.setProductId(QStringLiteral("用1"));
    Image copy = original;
    QCOMPARE(copy.GetStrneed(), QStringLiteral("已有2个标注"));
    QCOMPARE(copy.GetTrimrc(), QRect(10, 20, 300, 400));
    QVERIFY(copy.isEllipse());
    QCOMPARE(copy.getProductId(), QStringLiteral("用1"));
    // Changing the copy must leave the original's type and text as they were, while the copy's new
    // type moves its big-image path into 汰片/.
    copy.SetPhotoType(PHOTO_DELETED);
    copy.SetStrneed(QString());
    QCOMPARE(original.GetPicType(), PHOTO_FINE);
    QCOMPARE(original.GetStrneed(), QStringLiteral("已有2个标注"));
    QCOMPARE(copy.GetBigImagePath(), root + QStringLiteral("汰片/b.jpg"));
}

QTEST_GUILESS_MAIN(TestImage)
#include "tst_image.moc"
