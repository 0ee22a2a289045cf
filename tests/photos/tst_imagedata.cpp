#include "core/config.h"
#include "core/dirserver.h"
#include "photos/imagedata.h"
#include "testutils.h"

#include <QDir>
#include <QtTest>

#include <utime.h>

namespace
{

QStringList namesOf(const QList<Image> &images)
{
    QStringList names;
    for (const Image &image : images)
        names.append(image.GetImageName());
    return names;
}

Image named(const QString &name, PHOTOTYPE type, const QString &marks = QString())
{
    Image image;
    QString copy = name;
    image.Setpath(copy);
    image.SetPhotoType(type);
    image.setProductId(marks);
    return image;
}

void setModified(const QString &path, qint64 secondsSinceEpoch)
{
    struct utimbuf times {
    };
    times.actime = times.modtime = static_cast<time_t>(secondsSinceEpoch);
    ::utime(QFile::encodeName(path).constData(), &times);
}

QStringList byDigest(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return ImageData::encryptionName(a) < ImageData::encryptionName(b);
    });
    return names;
}

} // namespace

class TestImageData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadsAlbumsInNameOrder();
    void missingFolderGivesEmptyAlbum();
    void noOrderFolderLoadsNothing();
    void changedImagesApplyToFinishedPhotos();
    void rejectedOrder_data();
    void rejectedOrder();
    void digestOrderIsStable();
    void shuffleKeepsEveryPhoto();
    void orderByUse();
    void getFineImage();
    void uploadList();
    void clearImagesKeepsSubLists();

    void stepsWrap();
    void emptyAlbum();
    void setIteratorBounds_data();
    void setIteratorBounds();
    void usedFilterHasItsOwnList();
    void setIteratorByName();
    void slideshowEndsBackAtStart();
    void replacedSubListKeepsThePhoto();
    void editsThroughThePosition();

private:
    QString order(const QString &relative = QString()) const
    {
        return m_sandbox->filePath(QStringLiteral("share/订单 A001/") + relative);
    }
    void photos(const QString &folder, const QStringList &files)
    {
        for (const QString &file : files)
            QVERIFY(writeTestFile(order(folder + file), (folder + file).toUtf8()));
    }
    ImageData *data() const { return ImageData::getInstance(); }

    TestSandbox *m_sandbox = nullptr;
};

void TestImageData::init()
{
    m_sandbox = new TestSandbox;
    QVERIFY(QDir().mkpath(order()));
    DirServer::setOrderPath(order());
    Config::orderMode = 0;
    Config::cp_sortmodel = QStringLiteral("0");
    Config::recoverPhotoSortType.clear();
    ImageData::changedImages.clear();
    data()->clearImages();
    data()->setMyUsedimages({});
    data()->setMyUnUsedimages({});
}

void TestImageData::cleanup()
{
    delete m_sandbox;
    m_sandbox = nullptr;
}

void TestImageData::loadsAlbumsInNameOrder()
{
    photos(QStringLiteral("照片/"), { "b.jpg", "A_2.JPG", "c.Jpg", "a_1.jpg", "notes.txt", ".hidden.jpg" });
    QVERIFY(QDir().mkpath(order(QStringLiteral("照片/folder.jpg"))));
    photos(QStringLiteral("成品/"), { "x.jpg" });
    photos(QStringLiteral("汰片/"), { "y.JPG" });
    photos(QStringLiteral("设计/"), { "d1.jpg", "d2.jpg" });
    photos(QStringLiteral("设计汰片/"), { "e.jpg" });

    data()->importImage(PHOTO_RAW);
    QCOMPARE(namesOf(data()->GetAllImages()), (QStringList { "a_1.jpg", "A_2.jpg", "b.jpg", "c.jpg" }));
    QCOMPARE(namesOf(data()->GetSeletedImages()), QStringList { "x.jpg" });
    QCOMPARE(namesOf(data()->GetLeftImages()), QStringList { "y.jpg" });
    QCOMPARE(namesOf(data()->GetDesignImages()), (QStringList { "d1.jpg", "d2.jpg" }));
    QCOMPARE(data()->getDesignDeletedImageNum(), 1);
    QCOMPARE(data()->GetLeftImages().first().GetPicType(), PHOTO_DELETED);
    QCOMPARE(data()->GetAllImages().at(1).GetBigImagePath(), order(QStringLiteral("照片/A_2.jpg")));

    QCOMPARE(data()->getType(), PHOTO_RAW);
    QCOMPARE(data()->getCurrentIndex(), 0);
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("a_1.jpg"));

    data()->importImage(PHOTO_DESIGN);
    QCOMPARE(data()->getType(), PHOTO_DESIGN);
    QCOMPARE(data()->getImagelist(SELE_ALL).size(), 2);
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("d1.jpg"));
}

void TestImageData::missingFolderGivesEmptyAlbum()
{
    photos(QStringLiteral("照片/"), { "a.jpg" });
    data()->importImage(PHOTO_FINE);
    QCOMPARE(data()->getFinalImageNum(), 0);
    QCOMPARE(data()->getCurrentIndex(), -1);
    QVERIFY(data()->getCurrentImage().GetImageName().isEmpty());
    QVERIFY(data()->currentElement() == nullptr);
    QCOMPARE(data()->getChengPinImgs(), 0);
}

void TestImageData::noOrderFolderLoadsNothing()
{
    // Bare folder names must not be read from the working folder.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(order()));
    photos(QStringLiteral("照片/"), { "a.jpg" });
    DirServer::setOrderPath(QString());
    data()->importImage(PHOTO_RAW);
    QVERIFY(QDir::setCurrent(cwd));
    QCOMPARE(data()->getRawImageNum(), 0);
}

void TestImageData::changedImagesApplyToFinishedPhotos()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "B.JPG" });
    photos(QStringLiteral("汰片/"), { "a.jpg" });
    Image older = named(QStringLiteral("a.jpg"), PHOTO_FINE);
    older.SetStrneed(QStringLiteral("已有1个标注"));
    Image newer = named(QStringLiteral("a.jpg"), PHOTO_FINE);
    newer.SetStrneed(QStringLiteral("已有3个标注"));
    newer.setClipRect(QRect(1, 2, 30, 40), true);
    Image other = named(QStringLiteral("B.JPG"), PHOTO_FINE);
    other.SetStrneed(QStringLiteral("not this one"));
    ImageData::changedImages = { older, newer, other };

    data()->importImage(PHOTO_FINE);
    const QList<Image> &fine = data()->GetSeletedImages();
    QCOMPARE(namesOf(fine), (QStringList { "a.jpg", "B.jpg" }));
    QCOMPARE(fine.at(0).GetStrneed(), QStringLiteral("已有3个标注"));
    QCOMPARE(fine.at(0).GetTrimrc(), QRect(1, 2, 30, 40));
    QVERIFY(fine.at(0).isEllipse());
    QVERIFY(fine.at(1).GetStrneed().isEmpty());
    QVERIFY(data()->GetLeftImages().at(0).GetStrneed().isEmpty());
}

void TestImageData::rejectedOrder_data()
{
    QTest::addColumn<QString>("sortType");
    QTest::addColumn<QStringList>("expected");
    const QStringList names { "a.jpg", "b.jpg", "c.jpg", "d.jpg" };
    QTest::newRow("by time") << QStringLiteral("创建日期排序")
                             << QStringList { "c.jpg", "a.jpg", "d.jpg", "b.jpg" };
    QTest::newRow("by digest") << QStringLiteral("固定规则乱序") << byDigest(names);
    QTest::newRow("by number") << QStringLiteral("编号排序") << names;
    QTest::newRow("unset") << QString() << names;
}

void TestImageData::rejectedOrder()
{
    QFETCH(QString, sortType);
    QFETCH(QStringList, expected);
    photos(QStringLiteral("汰片/"), { "a.jpg", "b.jpg", "c.JPG", "d.jpg" });
    const qint64 base = 1600000000;
    setModified(order(QStringLiteral("汰片/a.jpg")), base + 30);
    setModified(order(QStringLiteral("汰片/b.jpg")), base + 10);
    setModified(order(QStringLiteral("汰片/c.JPG")), base + 40);
    setModified(order(QStringLiteral("汰片/d.jpg")), base + 20);
    Config::recoverPhotoSortType = sortType;
    data()->importImage(PHOTO_DELETED);
    QCOMPARE(namesOf(data()->GetLeftImages()), expected);
    QCOMPARE(data()->getCurrentImage().GetImageName(), expected.first());
}

void TestImageData::digestOrderIsStable()
{
    const QStringList names { "IMG_01.jpg", "IMG_02.jpg", "IMG_03.jpg", "IMG_04.jpg", "IMG_05.jpg" };
    photos(QStringLiteral("照片/"), names);
    photos(QStringLiteral("成品/"), names);
    Config::orderMode = 2;
    Config::cp_sortmodel = QStringLiteral("2");
    data()->importImage(PHOTO_FINE);
    QCOMPARE(namesOf(data()->GetAllImages()), byDigest(names));
    QCOMPARE(namesOf(data()->GetSeletedImages()), byDigest(names));
    QCOMPARE(data()->getCurrentImage().GetImageName(), byDigest(names).first());
    data()->importImage(PHOTO_FINE);
    QCOMPARE(namesOf(data()->GetSeletedImages()), byDigest(names));
    QCOMPARE(ImageData::encryptionName(QStringLiteral("a.jpg")),
        QString::fromLatin1(QCryptographicHash::hash("a.jpg", QCryptographicHash::Md5).toHex()));
}

void TestImageData::shuffleKeepsEveryPhoto()
{
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names.append(QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    photos(QStringLiteral("照片/"), names);
    Config::orderMode = 2;
    data()->importImage(PHOTO_RAW);
    QStringList shuffled = namesOf(data()->GetAllImages());
    QCOMPARE(data()->getCurrentIndex(), 0);
    QCOMPARE(data()->getCurrentImage().GetImageName(), shuffled.first());
    std::sort(shuffled.begin(), shuffled.end());
    QCOMPARE(shuffled, names);

    // A single photo swaps with itself.
    data()->setMyUsedimages({ named(QStringLiteral("only.jpg"), PHOTO_FINE) });
    data()->disorder();
    QCOMPARE(namesOf(data()->getImagelist(SELE_ALL)).size(), 20);
}

void TestImageData::orderByUse()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg", "d.jpg" });
    data()->importImage(PHOTO_FINE);
    const QStringList marks { "", "用1用2", "用3", "用2用4" };
    for (int i = 0; i < marks.size(); ++i)
        data()->getSeleIterator(i, SELE_ALL)->setProductId(marks.at(i));
    QVERIFY(data()->getSeleIterator(4, SELE_ALL) == data()->GetSeletedImages().end());
    data()->orderFineImage();
    QCOMPARE(namesOf(data()->GetSeletedImages()), (QStringList { "b.jpg", "d.jpg", "c.jpg", "a.jpg" }));
}

void TestImageData::getFineImage()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg" });
    data()->importImage(PHOTO_FINE);
    data()->setMyUnUsedimages(
        { named(QStringLiteral("b.jpg"), PHOTO_FINE), named(QStringLiteral("C.JPG"), PHOTO_FINE) });
    QCOMPARE(data()->getFineImage(QStringLiteral("b.jpg"), SELE_ALL).GetImageName(), QStringLiteral("b.jpg"));
    QCOMPARE(
        data()->getFineImage(QStringLiteral("C.jpg"), SELE_UNUSED).GetImageName(), QStringLiteral("C.JPG"));
    QVERIFY(data()->getFineImage(QStringLiteral("a.jpg"), SELE_UNUSED).GetImageName().isEmpty());
    QVERIFY(data()->getFineImage(QStringLiteral("z.jpg"), SELE_ALL).GetImageName().isEmpty());
    QCOMPARE(data()->getSelImageNum(SELE_UNUSED), 2);
    QCOMPARE(data()->getSelImageNum(SELE_USED), 0);
}

void TestImageData::uploadList()
{
    photos(QStringLiteral("成品/"), { "b.jpg", "A.JPG" });
    photos(QStringLiteral("marks/"), { "m1.jpg", "m.png" });
    photos(QStringLiteral("crops/"), { "c1.jpg" });
    photos(QStringLiteral("汰片/"), { "x.jpg", "y.jpg", "z.txt" });
    QCOMPARE(data()->getFine100Image(),
        (QStringList { order(QStringLiteral("成品缩略图/A.JPG")), order(QStringLiteral("成品缩略图/b.jpg")),
            order(QStringLiteral("marks/m1.jpg")), order(QStringLiteral("crops/c1.jpg")) }));
    QCOMPARE(data()->getChengPinImgs(), 2);
    QCOMPARE(data()->getDeletedImgs(), 2);
}

void TestImageData::clearImagesKeepsSubLists()
{
    photos(QStringLiteral("照片/"), { "a.jpg" });
    photos(QStringLiteral("设计/"), { "d.jpg" });
    data()->importImage(PHOTO_DESIGN);
    data()->setMyUsedimages({ named(QStringLiteral("u.jpg"), PHOTO_FINE) });
    data()->clearImages();
    QCOMPARE(data()->getRawImageNum() + data()->getDesignImageNum(), 0);
    QCOMPARE(data()->getType(), PHOTO_RAW);
    QCOMPARE(data()->getCurrentIndex(), -1);
    QCOMPARE(data()->getSelImageNum(SELE_USED), 1);
}

void TestImageData::stepsWrap()
{
    photos(QStringLiteral("照片/"), { "1.jpg", "2.jpg", "3.jpg" });
    data()->importImage(PHOTO_RAW);
    QVERIFY(data()->isFirstOne());
    QVERIFY(!data()->isLastOne());
    data()->iteratorMovePre();
    QCOMPARE(data()->getCurrentIndex(), 2);
    QVERIFY(data()->isLastOne());
    QVERIFY(!data()->isFirstOne());
    data()->iteratorMoveNext();
    QCOMPARE(data()->getCurrentIndex(), 0);
    data()->iteratorMoveNext();
    QVERIFY(!data()->isLastOne());
    data()->iteratorMoveEnd();
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("3.jpg"));
    data()->iteratorMoveFirst();
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("1.jpg"));
}

void TestImageData::emptyAlbum()
{
    data()->importImage(PHOTO_DESIGN);
    QVERIFY(data()->isFirstOne());
    QVERIFY(data()->isLastOne());
    QCOMPARE(data()->getCurrentIndex(), -1);
    data()->iteratorMoveNext();
    data()->iteratorMovePre();
    data()->iteratorMoveEnd();
    QCOMPARE(data()->getCurrentIndex(), -1);
    QVERIFY(data()->getIterator() == data()->GetDesignImages().end());
    QVERIFY(data()->iteratorMoveNextToEnd(data()->getIterator()));
}

void TestImageData::setIteratorBounds_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 2 << 2;
    QTest::newRow("count") << 3 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void TestImageData::setIteratorBounds()
{
    QFETCH(int, n);
    QFETCH(int, index);
    photos(QStringLiteral("照片/"), { "1.jpg", "2.jpg", "3.jpg" });
    data()->importImage(PHOTO_RAW);
    data()->setIterator(n, SELE_ALL);
    QCOMPARE(data()->getCurrentIndex(), index);
}

void TestImageData::usedFilterHasItsOwnList()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg" });
    data()->importImage(PHOTO_FINE);
    data()->setMyUsedimages({ named(QStringLiteral("b.jpg"), PHOTO_FINE, QStringLiteral("用1")),
        named(QStringLiteral("c.jpg"), PHOTO_FINE, QStringLiteral("用1")),
        named(QStringLiteral("e.jpg"), PHOTO_FINE, QStringLiteral("用2")) });
    data()->setType(PHOTO_FINE, SELE_USED);
    data()->setIterator(2, SELE_USED);
    QCOMPARE(data()->getCurrentIndex(), 2);
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("e.jpg"));
    data()->iteratorMoveNext();
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("b.jpg"));
    QCOMPARE(data()->getImagelist(SELE_USED).size(), 3);
    QCOMPARE(data()->currentTypeList().size(), 5);

    // A filter outside the three changes nothing.
    data()->setIterator(0, static_cast<SELETYPE>(5));
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("b.jpg"));
}

void TestImageData::setIteratorByName()
{
    photos(QStringLiteral("照片/"), { "r.jpg" });
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg" });
    data()->importImage(PHOTO_RAW);
    data()->setMyUnUsedimages(
        { named(QStringLiteral("a.jpg"), PHOTO_FINE), named(QStringLiteral("c.jpg"), PHOTO_FINE) });

    QVERIFY(!data()->setIterator(QStringLiteral("b.jpg"), SELE_UNUSED));
    QCOMPARE(data()->getType(), PHOTO_RAW);
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("r.jpg"));

    QVERIFY(data()->setIterator(QStringLiteral("c.jpg"), SELE_UNUSED));
    QCOMPARE(data()->getType(), PHOTO_FINE);
    QCOMPARE(data()->getCurrentIndex(), 1);
    QVERIFY(data()->setIterator(QStringLiteral("b.jpg"), SELE_ALL));
    QCOMPARE(data()->getCurrentIndex(), 1);
    QVERIFY(!data()->setIterator(QStringLiteral("B.jpg"), SELE_ALL));
}

void TestImageData::slideshowEndsBackAtStart()
{
    photos(QStringLiteral("照片/"), { "1.jpg", "2.jpg", "3.jpg", "4.jpg" });
    data()->importImage(PHOTO_RAW);
    data()->setIterator(1, SELE_ALL);
    const QList<Image>::iterator start = data()->getIterator();
    QVERIFY(!data()->iteratorMoveNextToEnd(start));
    QVERIFY(!data()->iteratorMoveNextToEnd(start));
    QVERIFY(!data()->iteratorMoveNextToEnd(start));
    QVERIFY(data()->iteratorMoveNextToEnd(start));
    QCOMPARE(data()->getCurrentIndex(), 1);
}

void TestImageData::replacedSubListKeepsThePhoto()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg" });
    data()->importImage(PHOTO_FINE);
    data()->setMyUnUsedimages(
        { named(QStringLiteral("a.jpg"), PHOTO_FINE), named(QStringLiteral("c.jpg"), PHOTO_FINE) });
    data()->setType(PHOTO_FINE, SELE_UNUSED);
    data()->setIterator(1, SELE_UNUSED);
    data()->setMyUnUsedimages({ named(QStringLiteral("b.jpg"), PHOTO_FINE),
        named(QStringLiteral("a.jpg"), PHOTO_FINE), named(QStringLiteral("c.jpg"), PHOTO_FINE) });
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("c.jpg"));
    data()->setMyUnUsedimages({ named(QStringLiteral("b.jpg"), PHOTO_FINE) });
    QCOMPARE(data()->getCurrentIndex(), 0);
    data()->setMyUnUsedimages({});
    QCOMPARE(data()->getCurrentIndex(), -1);
}

void TestImageData::editsThroughThePosition()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg" });
    data()->importImage(PHOTO_FINE);
    data()->iteratorMoveNext();
    data()->getIterator()->setClipRect(QRect(5, 5, 50, 50), false);
    data()->currentElement()->SetStrneed(QStringLiteral("已有1个标注"));
    QCOMPARE(data()->GetSeletedImages().at(1).GetTrimrc(), QRect(5, 5, 50, 50));
    QCOMPARE(data()->GetSeletedImages().at(1).GetStrneed(), QStringLiteral("已有1个标注"));
}

QTEST_MAIN(TestImageData)
#include "tst_imagedata.moc"
