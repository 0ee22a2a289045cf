/*
 * Exercises the ImageData singleton against real folders inside a sandbox order: loading albums
 * from disk and the rules for their order, the current position and how it wraps, the used and
 * unused filter lists, and moving or deleting photos between albums along with the warnings shown
 * when a move fails. The singleton keeps its state from one slot to the next. init therefore
 * builds a new sandbox, points DirServer at it, and resets Config and every ImageData list, and
 * cleanup deletes the sandbox. The helpers write each photo file with its own relative path as
 * content, so a test can read a file back and tell which one ended up where.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "photos/imagedata.h"
#include "testutils.h"

#include <QDir>
#include <QtTest>

#include <future>

#include <utime.h>

namespace
{

// Keeps list order, so comparing with a QStringList checks both which photos an album holds and
// the order they are in.
QStringList namesOf(const QList<Image> &images)
{
    QStringList names;
    for (const Image &image : images)
        names.append(image.GetImageName());
    return names;
}

// Builds an Image in memory, with no file behind it, for the used, unused and changed lists; marks
// go to setProductId, so leaving them empty keeps the product count at 0.
Image named(const QString &name, PHOTOTYPE type, const QString &marks = QString())
{
    Image image;
    QString copy = name;
    image.Setpath(copy);
    image.SetPhotoType(type);
    image.setProductId(marks);
    return image;
}

// Sets both the access time and the modification time to the given seconds since the epoch, so
// time-ordered checks get a fixed order whenever the files were written.
void setModified(const QString &path, qint64 secondsSinceEpoch)
{
    struct utimbuf times {
    };
    times.actime = times.modtime = static_cast<time_t>(secondsSinceEpoch);
    ::utime(QFile::encodeName(path).constData(), &times);
}

// Gives the expected order for digest sorting: names ordered by encryptionName, which
// digestOrderIsStable shows to be the hex MD5 of the name, so the order is fixed but unrelated to
// the names' own order.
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
    void albumListingIsTheFoldersJpegFilesByName();
    void missingFolderGivesEmptyAlbum();
    void noOrderFolderLoadsNothing();
    void changedImagesApplyToFinishedPhotos();
    void rejectedOrder_data();
    void rejectedOrder();
    void albumsReadOnAnotherThreadAsAskedFor_data();
    void albumsReadOnAnotherThreadAsAskedFor();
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
    void currentFilterCanBeRead();
    void setIteratorByName();
    void slideshowEndsBackAtStart();
    void replacedSubListKeepsThePhoto();
    void editsThroughThePosition();

    void rejectMovesOnlyThePhotoFile();
    void usedPhotoIsNeverRejected();
    void failedMovesLoseNothing_data();
    void failedMovesLoseNothing();
    void positionAfterRemoval_data();
    void positionAfterRemoval();
    void recoverMoves();
    void designDeletionLog_data();
    void designDeletionLog();
    void deleteRawImage();
    void rawDeletionLeavesLinkedThumbnailFolders();
    void rawDeletionReportsOnlyRemovedFiles();
    void manyFailedMovesShowOneBox();
    void failedRejectsNameEachCause();
    void photoGoneLeavesItsNamesakeAlone();
    void albumFoldersStayInsideTheOrder_data();
    void albumFoldersStayInsideTheOrder();
    void vanishedShareGetsNoFolders();

private:
    // Returns an absolute path inside the sandbox's order folder, whose name has a space and
    // non-ASCII characters so that path handling meets both; relative is appended unchanged.
    QString order(const QString &relative = QString()) const
    {
        return m_sandbox->filePath(QStringLiteral("share/订单 A001/") + relative);
    }
    // Each file's content is its folder-relative path, e.g. 成品/a.jpg holds the bytes of
    // "成品/a.jpg"; later reads use this to see which file was moved where.
    void photos(const QString &folder, const QStringList &files)
    {
        for (const QString &file : files)
            QVERIFY(writeTestFile(order(folder + file), (folder + file).toUtf8()));
    }
    // ImageData is one object for the whole process, which is why init resets it before every
    // slot.
    ImageData *data() const { return ImageData::getInstance(); }
    // Lists files, hidden ones included, sorted by name, so a stray hidden leftover from a move
    // would show up in a comparison.
    QStringList onDisk(const QString &folder) const
    {
        return QDir(order(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    TestSandbox *m_sandbox = nullptr;
};

void TestImageData::init()
{
    // A new sandbox for each slot keeps one test's folders out of the next; cleanup deletes it.
    m_sandbox = new TestSandbox;
    QVERIFY(QDir().mkpath(order()));
    DirServer::setOrderPath(order());
    // The design deletion posts its log; nothing may leave this machine.
    Config::url_host = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    Config::buildEndpoints();
    // Resets the sort settings that some slots change, so every slot starts from the same
    // ordering.
    Config::orderMode = 0;
    Config::cp_sortmodel = QStringLiteral("0");
    Config::recoverPhotoSortType.clear();
    // The static changed list, the albums and the used and unused lists all survive between slots
    // and must be emptied here.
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
    // Only .jpg files in any letter case count; notes.txt, the hidden .hidden.jpg and the folder
    // named folder.jpg are expected to be left out.
    photos(QStringLiteral("照片/"), { "b.jpg", "A_2.JPG", "c.Jpg", "a_1.jpg", "notes.txt", ".hidden.jpg" });
    QVERIFY(QDir().mkpath(order(QStringLiteral("照片/folder.jpg"))));
    photos(QStringLiteral("成品/"), { "x.jpg" });
    photos(QStringLiteral("汰片/"), { "y.JPG" });
    photos(QStringLiteral("设计/"), { "d1.jpg", "d2.jpg" });
    photos(QStringLiteral("设计汰片/"), { "e.jpg" });

    data()->importImage(PHOTO_RAW);
    // Names are expected in name order ignoring case, with the extension lowered: A_2.JPG loads as
    // A_2.jpg and c.Jpg as c.jpg.
    QCOMPARE(namesOf(data()->GetAllImages()), (QStringList { "a_1.jpg", "A_2.jpg", "b.jpg", "c.jpg" }));
    QCOMPARE(namesOf(data()->GetSeletedImages()), QStringList { "x.jpg" });
    QCOMPARE(namesOf(data()->GetLeftImages()), QStringList { "y.jpg" });
    QCOMPARE(namesOf(data()->GetDesignImages()), (QStringList { "d1.jpg", "d2.jpg" }));
    // 设计汰片/ photos are only counted here, not returned as a list.
    QCOMPARE(data()->getDesignDeletedImageNum(), 1);
    QCOMPARE(data()->GetLeftImages().first().GetPicType(), PHOTO_DELETED);
    // The big-image path is built from the loaded name, so it ends in .jpg even though the file on
    // disk is A_2.JPG.
    QCOMPARE(data()->GetAllImages().at(1).GetBigImagePath(), order(QStringLiteral("照片/A_2.jpg")));

    QCOMPARE(data()->getType(), PHOTO_RAW);
    // Importing a type makes it the current one and puts the position on its first photo.
    QCOMPARE(data()->getCurrentIndex(), 0);
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("a_1.jpg"));

    data()->importImage(PHOTO_DESIGN);
    QCOMPARE(data()->getType(), PHOTO_DESIGN);
    QCOMPARE(data()->getImagelist(SELE_ALL).size(), 2);
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("d1.jpg"));
}

void TestImageData::albumListingIsTheFoldersJpegFilesByName()
{
    // Mixed case, digits, Chinese names, a folder and links named like photos, a hidden file.
    const QStringList files { "b.jpg", "B_2.JPG", "a10.jpg", "a9.Jpg", "婚纱_01.jpg", "Z.jpg", "_x.jpg",
        "IMG 3.jpg", "img_3.jpeg", "note.jpg.txt", ".hidden.jpg", "c.JPG" };
    photos(QStringLiteral("成品/"), files);
    const QString folder = order(QStringLiteral("成品/"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("folder.jpg")));
    QVERIFY(QFile::link(folder + QStringLiteral("b.jpg"), folder + QStringLiteral("linked.jpg")));
    QVERIFY(QFile::link(folder + QStringLiteral("gone.jpg"), folder + QStringLiteral("dangling.jpg")));
    QVERIFY(QFile::link(folder + QStringLiteral("folder.jpg"), folder + QStringLiteral("dir-link.jpg")));

    // The expected list comes from QDir's own *.jpg listing, sorted by name ignoring case and
    // passed through FileOperation::getFileName, so the album must match that listing. With
    // QDir::Files a link to a file is listed, but a dangling link or a link to a folder is not,
    // and neither img_3.jpeg nor note.jpg.txt matches *.jpg.
    QStringList expected;
    const QStringList listed
        = QDir(folder).entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (QString name : listed)
        expected.append(FileOperation::getFileName(name));
    data()->importImage(PHOTO_FINE);
    QCOMPARE(namesOf(data()->GetSeletedImages()), expected);
    QVERIFY(expected.contains(QStringLiteral("linked.jpg")));
    QVERIFY(!expected.contains(QStringLiteral("dangling.jpg")));
}

void TestImageData::missingFolderGivesEmptyAlbum()
{
    // Only 照片/ exists, so the finished album has no folder to read.
    photos(QStringLiteral("照片/"), { "a.jpg" });
    data()->importImage(PHOTO_FINE);
    QCOMPARE(data()->getFinalImageNum(), 0);
    // An empty album gives index -1, an image with no name and a null currentElement, with no
    // error.
    QCOMPARE(data()->getCurrentIndex(), -1);
    QVERIFY(data()->getCurrentImage().GetImageName().isEmpty());
    QVERIFY(data()->currentElement() == nullptr);
    QCOMPARE(data()->getChengPinImgs(), 0);
}

void TestImageData::noOrderFolderLoadsNothing()
{
    // Bare folder names must not be read from the working folder.
    const QString cwd = QDir::currentPath();
    // With the working folder set to the order, a relative 照片/ would reach a real photo, so a
    // count of 0 shows that an empty order path is not read relative to the working folder.
    QVERIFY(QDir::setCurrent(order()));
    photos(QStringLiteral("照片/"), { "a.jpg" });
    DirServer::setOrderPath(QString());
    data()->importImage(PHOTO_RAW);
    // The working folder is restored before the check, so a failing QCOMPARE, which returns from
    // the slot, cannot leave it changed for later slots.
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
    // Two entries share the name a.jpg and the later one is expected to win. The entry named B.JPG
    // is expected not to reach the photo loaded as B.jpg, and the rejected a.jpg must not take the
    // change either.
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
    // The times set in rejectedOrder are b +10, d +20, a +30 and c +40, so sorting by time puts
    // the newest first: c, a, d, b.
    QTest::newRow("by time") << QStringLiteral("创建日期排序")
                             << QStringList { "c.jpg", "a.jpg", "d.jpg", "b.jpg" };
    QTest::newRow("by digest") << QStringLiteral("固定规则乱序") << byDigest(names);
    QTest::newRow("by number") << QStringLiteral("编号排序") << names;
    // With no sort type set, the order falls back to name order, the same as 编号排序.
    QTest::newRow("unset") << QString() << names;
}

void TestImageData::rejectedOrder()
{
    QFETCH(QString, sortType);
    QFETCH(QStringList, expected);
    photos(QStringLiteral("汰片/"), { "a.jpg", "b.jpg", "c.JPG", "d.jpg" });
    // A base time in seconds since the epoch; only the offsets added to it decide the order.
    const qint64 base = 1600000000;
    setModified(order(QStringLiteral("汰片/a.jpg")), base + 30);
    setModified(order(QStringLiteral("汰片/b.jpg")), base + 10);
    setModified(order(QStringLiteral("汰片/c.JPG")), base + 40);
    setModified(order(QStringLiteral("汰片/d.jpg")), base + 20);
    Config::recoverPhotoSortType = sortType;
    data()->importImage(PHOTO_DELETED);
    QCOMPARE(namesOf(data()->GetLeftImages()), expected);
    // After import the current photo is the first one in the sorted order.
    QCOMPARE(data()->getCurrentImage().GetImageName(), expected.first());
}

void TestImageData::albumsReadOnAnotherThreadAsAskedFor_data()
{
    QTest::addColumn<QString>("sortType");
    QTest::newRow("by number") << QStringLiteral("编号排序");
    QTest::newRow("by time") << QStringLiteral("创建日期排序");
    QTest::newRow("by digest") << QStringLiteral("固定规则乱序");
}

void TestImageData::albumsReadOnAnotherThreadAsAskedFor()
{
    QFETCH(QString, sortType);
    photos(QStringLiteral("照片/"), { "r1.jpg", "r2.jpg" });
    photos(QStringLiteral("成品/"), { "a.jpg", "B.JPG", "c.jpg" });
    photos(QStringLiteral("汰片/"), { "x.jpg", "y.jpg", "z.jpg" });
    photos(QStringLiteral("设计/"), { "d.jpg" });
    photos(QStringLiteral("设计汰片/"), { "e.jpg" });
    setModified(order(QStringLiteral("汰片/x.jpg")), 1600000010);
    setModified(order(QStringLiteral("汰片/y.jpg")), 1600000030);
    setModified(order(QStringLiteral("汰片/z.jpg")), 1600000020);
    // Two changed entries for c.jpg, the later one with a trim rectangle, check that the threaded
    // read applies changes the same way a direct import does.
    Image older = named(QStringLiteral("c.jpg"), PHOTO_FINE);
    older.SetStrneed(QStringLiteral("已有1个标注"));
    Image newer = named(QStringLiteral("c.jpg"), PHOTO_FINE);
    newer.SetStrneed(QStringLiteral("已有2个标注"));
    newer.setClipRect(QRect(5, 6, 70, 80), false);
    ImageData::changedImages = { older, newer };
    Config::recoverPhotoSortType = sortType;

    // Describes all four lists as name|text|type|trim, so the direct import and the threaded one
    // can be compared in a single QCOMPARE.
    const auto albums = [this] {
        QList<QStringList> all;
        for (const QList<Image> *album : { &data()->GetAllImages(), &data()->GetSeletedImages(),
                 &data()->GetLeftImages(), &data()->GetDesignImages() }) {
            QStringList described;
            for (const Image &photo : *album) {
                described.append(QStringLiteral("%1|%2|%3|%4")
                                     .arg(photo.GetImageName(), photo.GetStrneed())
                                     .arg(photo.GetPicType())
                                     .arg(QVariant(photo.GetTrimrc()).toString()));
            }
            all.append(described);
        }
        return all;
    };
    // The baseline: an ordinary import while every setting is still in place.
    data()->importImage(PHOTO_DELETED);
    const QList<QStringList> imported = albums();
    const QString current = data()->getCurrentImage().GetImageName();
    data()->clearImages();

    // What is read is what the folders held when it was asked for, whatever changes meanwhile.
    const ImageData::AlbumFolders folders = ImageData::currentFolders();
    // Clearing the order path, the changed list and the sort type after the folders are captured
    // shows that readAlbums uses only what currentFolders took.
    DirServer::setOrderPath(QString());
    ImageData::changedImages.clear();
    Config::recoverPhotoSortType.clear();
    const ImageData::Albums read
        = std::async(std::launch::async, [folders] { return ImageData::readAlbums(folders); }).get();
    // Reading alone must not fill the singleton's albums; only importImage with the result does
    // that.
    QCOMPARE(data()->GetSeletedImages().size(), 0);
    data()->importImage(PHOTO_DELETED, read);
    QCOMPARE(albums(), imported);
    QCOMPARE(data()->getType(), PHOTO_DELETED);
    QCOMPARE(data()->getCurrentImage().GetImageName(), current);
    // The read also returns the 设计汰片/ photos as a list, which the singleton itself only counts.
    QCOMPARE(namesOf(read.designDeleted), QStringList { "e.jpg" });
}

void TestImageData::digestOrderIsStable()
{
    const QStringList names { "IMG_01.jpg", "IMG_02.jpg", "IMG_03.jpg", "IMG_04.jpg", "IMG_05.jpg" };
    photos(QStringLiteral("照片/"), names);
    photos(QStringLiteral("成品/"), names);
    // orderMode 2 together with cp_sortmodel 2 orders both the raw and the finished photos by
    // digest.
    Config::orderMode = 2;
    Config::cp_sortmodel = QStringLiteral("2");
    data()->importImage(PHOTO_FINE);
    QCOMPARE(namesOf(data()->GetAllImages()), byDigest(names));
    QCOMPARE(namesOf(data()->GetSeletedImages()), byDigest(names));
    QCOMPARE(data()->getCurrentImage().GetImageName(), byDigest(names).first());
    // A second import must give the same order again, since a digest depends only on the name.
    data()->importImage(PHOTO_FINE);
    QCOMPARE(namesOf(data()->GetSeletedImages()), byDigest(names));
    // encryptionName is the hex MD5 of the name, and byDigest relies on it to build the expected
    // orders.
    QCOMPARE(ImageData::encryptionName(QStringLiteral("a.jpg")),
        QString::fromLatin1(QCryptographicHash::hash("a.jpg", QCryptographicHash::Md5).toHex()));
}

void TestImageData::shuffleKeepsEveryPhoto()
{
    QStringList names;
    // The check sorts the loaded names back and compares them with the originals, so it shows that
    // no photo is lost or repeated, not that the order changed.
    for (int i = 0; i < 20; ++i)
        names.append(QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    photos(QStringLiteral("照片/"), names);
    // Unlike digestOrderIsStable, cp_sortmodel stays at 0 here.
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
    // Shuffling with a used list of one photo must leave the all list's 20 photos in place.
    QCOMPARE(namesOf(data()->getImagelist(SELE_ALL)).size(), 20);
}

void TestImageData::orderByUse()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg", "d.jpg" });
    data()->importImage(PHOTO_FINE);
    // Marks for photos a to d: b and d carry two marks, c one and a none, and the expected order
    // after orderFineImage is b, d, c, a.
    const QStringList marks { "", "用1用2", "用3", "用2用4" };
    for (int i = 0; i < marks.size(); ++i)
        data()->getSeleIterator(i, SELE_ALL)->setProductId(marks.at(i));
    // An index equal to the count gives the end iterator.
    QVERIFY(data()->getSeleIterator(4, SELE_ALL) == data()->GetSeletedImages().end());
    data()->orderFineImage();
    QCOMPARE(namesOf(data()->GetSeletedImages()), (QStringList { "b.jpg", "d.jpg", "c.jpg", "a.jpg" }));
}

void TestImageData::getFineImage()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg" });
    data()->importImage(PHOTO_FINE);
    // The unused list holds b.jpg and C.JPG, and C.JPG is not in the album at all; each lookup
    // searches the list its filter names.
    data()->setMyUnUsedimages(
        { named(QStringLiteral("b.jpg"), PHOTO_FINE), named(QStringLiteral("C.JPG"), PHOTO_FINE) });
    QCOMPARE(data()->getFineImage(QStringLiteral("b.jpg"), SELE_ALL).GetImageName(), QStringLiteral("b.jpg"));
    // C.jpg is expected to find the entry named C.JPG.
    QCOMPARE(
        data()->getFineImage(QStringLiteral("C.jpg"), SELE_UNUSED).GetImageName(), QStringLiteral("C.JPG"));
    // A miss returns an Image with an empty name, whether the name is in another list or in none.
    QVERIFY(data()->getFineImage(QStringLiteral("a.jpg"), SELE_UNUSED).GetImageName().isEmpty());
    QVERIFY(data()->getFineImage(QStringLiteral("z.jpg"), SELE_ALL).GetImageName().isEmpty());
    QCOMPARE(data()->getSelImageNum(SELE_UNUSED), 2);
    QCOMPARE(data()->getSelImageNum(SELE_USED), 0);
}

void TestImageData::uploadList()
{
    // There is no import here; the list and the counts are read from the folders on disk.
    photos(QStringLiteral("成品/"), { "b.jpg", "A.JPG" });
    photos(QStringLiteral("marks/"), { "m1.jpg", "m.png" });
    photos(QStringLiteral("crops/"), { "c1.jpg" });
    photos(QStringLiteral("汰片/"), { "x.jpg", "y.jpg", "z.txt" });
    // Expected: the 成品缩略图/ paths of the finished photos, A.JPG before b.jpg and keeping their
    // spelling on disk, then the .jpg files of marks/ and crops/; m.png is left out.
    QCOMPARE(data()->getFine100Image(),
        (QStringList { order(QStringLiteral("成品缩略图/A.JPG")), order(QStringLiteral("成品缩略图/b.jpg")),
            order(QStringLiteral("marks/m1.jpg")), order(QStringLiteral("crops/c1.jpg")) }));
    QCOMPARE(data()->getChengPinImgs(), 2);
    // Only the .jpg files of 汰片/ are counted, so z.txt is not.
    QCOMPARE(data()->getDeletedImgs(), 2);
}

void TestImageData::clearImagesKeepsSubLists()
{
    photos(QStringLiteral("照片/"), { "a.jpg" });
    photos(QStringLiteral("设计/"), { "d.jpg" });
    data()->importImage(PHOTO_DESIGN);
    data()->setMyUsedimages({ named(QStringLiteral("u.jpg"), PHOTO_FINE) });
    // clearImages empties the albums and resets the type and the position, but the used list keeps
    // its one photo.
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
    // From the first of three photos, stepping back wraps to the last, index 2, and stepping on
    // from the last wraps back to 0.
    data()->iteratorMovePre();
    QCOMPARE(data()->getCurrentIndex(), 2);
    QVERIFY(data()->isLastOne());
    QVERIFY(!data()->isFirstOne());
    data()->iteratorMoveNext();
    QCOMPARE(data()->getCurrentIndex(), 0);
    // One step forward from index 0 reaches index 1, which is not the last.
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
    // An empty album counts as both first and last, and no move takes the index off -1.
    QVERIFY(data()->isFirstOne());
    QVERIFY(data()->isLastOne());
    QCOMPARE(data()->getCurrentIndex(), -1);
    data()->iteratorMoveNext();
    data()->iteratorMovePre();
    data()->iteratorMoveEnd();
    QCOMPARE(data()->getCurrentIndex(), -1);
    QVERIFY(data()->getIterator() == data()->GetDesignImages().end());
    // On an empty album, moving on toward the end reports the end at once.
    QVERIFY(data()->iteratorMoveNextToEnd(data()->getIterator()));
}

void TestImageData::setIteratorBounds_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("index");
    // Indexes 0 to 2 are taken as given, while 3, which equals the count, and -1 both leave
    // nothing current.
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
    // The used list is separate from the five-photo album and holds b, c and e.
    data()->setMyUsedimages({ named(QStringLiteral("b.jpg"), PHOTO_FINE, QStringLiteral("用1")),
        named(QStringLiteral("c.jpg"), PHOTO_FINE, QStringLiteral("用1")),
        named(QStringLiteral("e.jpg"), PHOTO_FINE, QStringLiteral("用2")) });
    data()->setType(PHOTO_FINE, SELE_USED);
    // Index 2 is taken in the used list, which gives e.jpg, and the next step wraps to that list's
    // first photo, b.jpg.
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

void TestImageData::currentFilterCanBeRead()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg" });
    data()->importImage(PHOTO_FINE);
    QCOMPARE(data()->getSeleType(), SELE_ALL);
    data()->setMyUnUsedimages(
        { named(QStringLiteral("a.jpg"), PHOTO_FINE), named(QStringLiteral("c.jpg"), PHOTO_FINE) });
    data()->setType(PHOTO_FINE, SELE_UNUSED);
    QCOMPARE(data()->getSeleType(), SELE_UNUSED);
    // A goods line's photo clicked: looked up under the album's own filter.
    QVERIFY(data()->setIterator(QStringLiteral("c.jpg"), data()->getSeleType()));
    QCOMPARE(data()->getCurrentIndex(), 1);
    // b.jpg is in the album but not in the unused list, so the lookup fails.
    QVERIFY(!data()->setIterator(QStringLiteral("b.jpg"), data()->getSeleType()));
    QCOMPARE(data()->getSeleType(), SELE_UNUSED);
    // A new import resets the filter to SELE_ALL.
    data()->importImage(PHOTO_FINE);
    QCOMPARE(data()->getSeleType(), SELE_ALL);
}

void TestImageData::setIteratorByName()
{
    photos(QStringLiteral("照片/"), { "r.jpg" });
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg" });
    data()->importImage(PHOTO_RAW);
    data()->setMyUnUsedimages(
        { named(QStringLiteral("a.jpg"), PHOTO_FINE), named(QStringLiteral("c.jpg"), PHOTO_FINE) });

    // A failed lookup leaves the current type and the current photo as they were.
    QVERIFY(!data()->setIterator(QStringLiteral("b.jpg"), SELE_UNUSED));
    QCOMPARE(data()->getType(), PHOTO_RAW);
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("r.jpg"));

    // A name that is found switches the current type to the finished album and puts the position
    // on it: index 1 of a.jpg, c.jpg.
    QVERIFY(data()->setIterator(QStringLiteral("c.jpg"), SELE_UNUSED));
    QCOMPARE(data()->getType(), PHOTO_FINE);
    QCOMPARE(data()->getCurrentIndex(), 1);
    QVERIFY(data()->setIterator(QStringLiteral("b.jpg"), SELE_ALL));
    QCOMPARE(data()->getCurrentIndex(), 1);
    // The base name must match in case: B.jpg does not find b.jpg.
    QVERIFY(!data()->setIterator(QStringLiteral("B.jpg"), SELE_ALL));
}

void TestImageData::slideshowEndsBackAtStart()
{
    photos(QStringLiteral("照片/"), { "1.jpg", "2.jpg", "3.jpg", "4.jpg" });
    data()->importImage(PHOTO_RAW);
    data()->setIterator(1, SELE_ALL);
    // Starting at index 1 of four, each call moves one step. The first three calls land on 2, 3
    // and then, after wrapping, 0, and return false; the fourth lands back on 1 and returns true.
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
    // c.jpg is current, at index 1 of a, c.
    data()->setIterator(1, SELE_UNUSED);
    // A new list that still holds c.jpg keeps c.jpg current at its new place. Once c.jpg is gone
    // the position moves to 0, and an empty list gives -1.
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
    // Both getIterator and currentElement reach the album's own element, so edits made through
    // either show up in GetSeletedImages.
    data()->iteratorMoveNext();
    data()->getIterator()->setClipRect(QRect(5, 5, 50, 50), false);
    data()->currentElement()->SetStrneed(QStringLiteral("已有1个标注"));
    QCOMPARE(data()->GetSeletedImages().at(1).GetTrimrc(), QRect(5, 5, 50, 50));
    QCOMPARE(data()->GetSeletedImages().at(1).GetStrneed(), QStringLiteral("已有1个标注"));
}

void TestImageData::rejectMovesOnlyThePhotoFile()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg" });
    // Thumbnails of a.jpg are placed here to check that rejecting the photo leaves them where they
    // are.
    photos(QStringLiteral("成品缩略图/"), { "a.jpg" });
    photos(QStringLiteral("成品缩略图2250/"), { "a.jpg" });
    // The source gets an old modification time, so the check below can tell that the moved file
    // has a new one.
    setModified(order(QStringLiteral("成品/a.jpg")), 1000000000);
    data()->importImage(PHOTO_FINE);
    data()->setMyUnUsedimages(
        { named(QStringLiteral("a.jpg"), PHOTO_FINE), named(QStringLiteral("c.jpg"), PHOTO_FINE) });
    ScriptedMessageBoxes boxes;

    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // Names not in the album are skipped, the result lists only the photos that moved, and no
    // warning box is shown.
    QCOMPARE(data()->fineImageToDeleted({ "a.jpg", "not-there.jpg" }), QStringList { "a.jpg" });
    QCOMPARE(onDisk(QStringLiteral("成品")), (QStringList { "b.jpg", "c.jpg" }));
    QCOMPARE(onDisk(QStringLiteral("汰片")), QStringList { "a.jpg" });
    // The content proves that the file now in 汰片/ is the one moved from 成品/.
    QCOMPARE(readTestFile(order(QStringLiteral("汰片/a.jpg"))), QByteArray("成品/a.jpg"));
    QVERIFY(QFileInfo(order(QStringLiteral("汰片/a.jpg"))).lastModified() >= before);
    QCOMPARE(onDisk(QStringLiteral("成品缩略图")), QStringList { "a.jpg" });
    QCOMPARE(onDisk(QStringLiteral("成品缩略图2250")), QStringList { "a.jpg" });
    QCOMPARE(namesOf(data()->GetSeletedImages()), (QStringList { "b.jpg", "c.jpg" }));
    // The moved photo also leaves the unused list.
    QCOMPARE(namesOf(data()->getImagelist(SELE_UNUSED)), QStringList { "c.jpg" });
    QVERIFY(boxes.shown().isEmpty());

    data()->importImage(PHOTO_DELETED);
    // A rejected photo's small-image path points into 成品缩略图/, where its thumbnail was left.
    QCOMPARE(data()->getCurrentImage().GetImagePath(), order(QStringLiteral("成品缩略图/a.jpg")));
}

void TestImageData::usedPhotoIsNeverRejected()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg" });
    data()->importImage(PHOTO_FINE);
    // A 用 mark makes the photo count as used, so it must stay in 成品/ and in the album, and nothing
    // is reported as moved.
    data()->getSeleIterator(1, SELE_ALL)->setProductId(QStringLiteral("用2"));
    QVERIFY(data()->fullScreenViewfineImageToDeleted({ "b.jpg" }).isEmpty());
    QCOMPARE(onDisk(QStringLiteral("成品")), (QStringList { "a.jpg", "b.jpg" }));
    QCOMPARE(data()->getFinalImageNum(), 2);
}

void TestImageData::failedMovesLoseNothing_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("message");
    const QString rejectFailed = QStringLiteral("成品a.jpg移至汰片失败，请检查是否有其他软件使用");
    // A name already taken in 汰片 is said as such: no other program is to blame.
    const QString nameTaken = QStringLiteral("成品a.jpg移至汰片失败，汰片中已有同名照片");
    // The other-case row puts A.JPG in the target, and that counts as the same name; a link in the
    // target that points back at the source counts too.
    QTest::newRow("reject onto a photo of the same name") << 0 << "same name" << nameTaken;
    QTest::newRow("reject onto another spelling") << 0 << "other case" << nameTaken;
    // The missing-file and blocked-folder rows give the general message instead.
    QTest::newRow("reject a photo whose file is gone") << 0 << "missing" << rejectFailed;
    QTest::newRow("reject into a blocked folder") << 0 << "file as folder" << rejectFailed;
    QTest::newRow("reject onto a link of the photo") << 0 << "link" << nameTaken;
    QTest::newRow("recover onto a photo of the same name") << 1 << "same name"
                                                           << "汰片a.jpg移至成品失败";
    QTest::newRow("design delete onto same name") << 2 << "same name"
                                                  << "设计a.jpg移至设计汰片失败";
    QTest::newRow("design recover onto same name") << 3 << "same name"
                                                   << "设计汰片a.jpg移至设计失败";
}

void TestImageData::failedMovesLoseNothing()
{
    QFETCH(int, operation);
    QFETCH(QString, obstacle);
    QFETCH(QString, message);
    // operation indexes these three arrays together: 0 rejects, 1 recovers, 2 deletes a design
    // photo and 3 recovers a design photo.
    const QStringList from { "成品/", "汰片/", "设计/", "设计汰片/" };
    const QStringList to { "汰片/", "成品/", "设计汰片/", "设计/" };
    const PHOTOTYPE album[] = { PHOTO_FINE, PHOTO_DELETED, PHOTO_DESIGN, PHOTO_DESIGNDELETED };
    photos(from.at(operation), { "a.jpg", "b.jpg" });
    QString targetFile = order(to.at(operation) + QStringLiteral("a.jpg"));
    // The obstacle is set up in the target before import: a file with the same name or a
    // differently cased one, a plain file where the target folder should be, or a link to the
    // source photo.
    if (obstacle == QLatin1String("same name") || obstacle == QLatin1String("other case")) {
        if (obstacle == QLatin1String("other case"))
            targetFile = order(to.at(operation) + QStringLiteral("A.JPG"));
        QVERIFY(writeTestFile(targetFile, "the other photo"));
    } else if (obstacle == QLatin1String("file as folder")) {
        QString folder = order(to.at(operation));
        // chop drops the trailing slash, so the file takes the folder's own path.
        folder.chop(1);
        QVERIFY(writeTestFile(folder, "not a folder"));
    } else if (obstacle == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(order(to.at(operation))));
        QVERIFY(QFile::link(order(from.at(operation) + QStringLiteral("a.jpg")), targetFile));
    }
    data()->importImage(album[operation]);
    // The source file is removed only after import, so the album still lists it.
    if (obstacle == QLatin1String("missing"))
        QVERIFY(QFile::remove(order(from.at(operation) + QStringLiteral("a.jpg"))));
    // The position is moved to b.jpg first, to check that a failed move leaves it on b.jpg.
    data()->iteratorMoveNext();

    ScriptedMessageBoxes boxes;
    QStringList moved;
    Config::manager_id = QStringLiteral("7");
    switch (operation) {
    case 0:
        moved = data()->fineImageToDeleted({ "a.jpg" });
        break;
    case 1:
        moved = data()->deletedImageToFine({ "a.jpg" });
        break;
    case 2:
        moved = data()->deleteDesignImage({ "a.jpg" });
        break;
    default:
        moved = data()->deletedDesignImageToDesign({ "a.jpg" });
        break;
    }
    // Every case expects nothing moved, exactly one warning box with only a Yes button, the list
    // unchanged and the source still holding its own content.
    QVERIFY(moved.isEmpty());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, message);
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    QCOMPARE(namesOf(data()->getImagelist(SELE_ALL)), (QStringList { "a.jpg", "b.jpg" }));
    QCOMPARE(data()->getCurrentImage().GetImageName(), QStringLiteral("b.jpg"));
    if (obstacle != QLatin1String("missing"))
        QCOMPARE(readTestFile(order(from.at(operation) + QStringLiteral("a.jpg"))),
            (from.at(operation) + QStringLiteral("a.jpg")).toUtf8());
    // The target file must keep its own content and be the only file there, a link must stay a
    // link, and in the other cases no target folder may have been created.
    if (obstacle == QLatin1String("same name") || obstacle == QLatin1String("other case")) {
        QCOMPARE(readTestFile(targetFile), QByteArray("the other photo"));
        QCOMPARE(onDisk(to.at(operation)).size(), 1);
    } else if (obstacle == QLatin1String("link")) {
        QVERIFY(QFileInfo(targetFile).isSymLink());
    } else {
        QVERIFY(!QFileInfo(order(to.at(operation))).isDir());
    }
}

void TestImageData::positionAfterRemoval_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("next");
    // Six photos 0.jpg to 5.jpg; "next" is the photo a forward step shows afterwards.
    QTest::newRow("current in the middle") << 3 << 3 << 2 << "4.jpg";
    // Removing the first photo leaves -1, and the next step goes to index 0, which is now 1.jpg.
    QTest::newRow("current first") << 0 << 0 << -1 << "1.jpg";
    // Removing the last photo leaves index 4, and the next step wraps to 0.jpg.
    QTest::newRow("current last") << 5 << 5 << 4 << "0.jpg";
    // Removing a photo before the current one shifts the index down from 3 to 2, so 3.jpg stays
    // current; removing one after it leaves the index alone.
    QTest::newRow("another before the current") << 3 << 1 << 2 << "4.jpg";
    QTest::newRow("another after the current") << 3 << 5 << 3 << "4.jpg";
}

void TestImageData::positionAfterRemoval()
{
    QFETCH(int, current);
    QFETCH(int, removed);
    QFETCH(int, index);
    QFETCH(QString, next);
    photos(QStringLiteral("设计/"), { "0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg" });
    photos(QStringLiteral("成品/"), { "0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg" });
    const QString name = QString::number(removed) + QStringLiteral(".jpg");

    data()->importImage(PHOTO_DESIGN);
    data()->setIterator(current, SELE_ALL);
    QCOMPARE(data()->deleteDesignImage({ name }), QStringList { name });
    QCOMPARE(data()->getCurrentIndex(), index);
    // The index must stay inside the smaller album.
    QVERIFY(data()->getCurrentIndex() < data()->getDesignImageNum());
    data()->iteratorMoveNext();
    QCOMPARE(data()->getCurrentImage().GetImageName(), next);

    // The same cases run again for rejecting from the finished album through the full-screen call.
    data()->importImage(PHOTO_FINE);
    data()->setIterator(current, SELE_ALL);
    QCOMPARE(data()->fullScreenViewfineImageToDeleted({ name }), QStringList { name });
    QCOMPARE(data()->getCurrentIndex(), index);
    data()->iteratorMoveNext();
    QCOMPARE(data()->getCurrentImage().GetImageName(), next);
}

void TestImageData::recoverMoves()
{
    photos(QStringLiteral("汰片/"), { "a.jpg", "b.jpg" });
    photos(QStringLiteral("设计汰片/"), { "d.jpg" });
    data()->importImage(PHOTO_DELETED);
    // The result keeps the order asked for, b then a, and the emptied album leaves index -1.
    QCOMPARE(data()->deletedImageToFine({ "b.jpg", "a.jpg" }), (QStringList { "b.jpg", "a.jpg" }));
    QCOMPARE(onDisk(QStringLiteral("成品")), (QStringList { "a.jpg", "b.jpg" }));
    QVERIFY(onDisk(QStringLiteral("汰片")).isEmpty());
    QCOMPARE(data()->getCurrentIndex(), -1);
    QCOMPARE(data()->deletedDesignImageToDesign({ "d.jpg" }), QStringList { "d.jpg" });
    QCOMPARE(onDisk(QStringLiteral("设计")), QStringList { "d.jpg" });

    // The last photo of an album moved away leaves nothing current.
    data()->importImage(PHOTO_FINE);
    data()->setIterator(1, SELE_ALL);
    QCOMPARE(data()->fineImageToDeleted({ "a.jpg", "b.jpg" }).size(), 2);
    QCOMPARE(data()->getCurrentIndex(), -1);
    // Stepping on when nothing is current stays at -1.
    data()->iteratorMoveNext();
    QCOMPARE(data()->getCurrentIndex(), -1);
}

void TestImageData::designDeletionLog_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("logged");
    // Names are logged joined by commas in the order given, and a space inside a name is kept. A
    // name missing from the album or an empty request gives an empty field, but one post is still
    // expected.
    QTest::newRow("two, in the order given") << QStringList { "设计 2.jpg", "d1.jpg" } << "设计 2.jpg,d1.jpg";
    QTest::newRow("none in the album") << QStringList { "nothing.jpg" } << "";
    QTest::newRow("empty request") << QStringList() << "";
}

void TestImageData::designDeletionLog()
{
    QFETCH(QStringList, names);
    QFETCH(QString, logged);
    Config::token = QStringLiteral("0123456789abcdef0123456789abcdef");
    StandinProcess server;
    QVERIFY(server.isRunning());
    server.useForConfig();
    Config::manager_id = QStringLiteral("15");
    Config::super_id = QStringLiteral("3");
    Config::shop_id = QStringLiteral("8");
    // An orderid containing & must come back from the server as the single field value A&B.
    Config::orderOneId = QStringLiteral("A&B");
    Config::order_id = QStringLiteral("902");
    Config::order_sample_infoid = QStringLiteral("77");
    photos(QStringLiteral("设计/"), { "d1.jpg", "设计 2.jpg" });
    data()->importImage(PHOTO_DESIGN);

    // Log lines are captured during the deletion so the post's URL and body can be checked.
    const LogCapture log;
    QCOMPARE(data()->deleteDesignImage(names).join(QLatin1Char(',')), logged);
    const int urlLine = LogCapture::find(QStringLiteral("del_img_url==") + Config::url_del_design_logpost);
    // The body line must come after the URL line.
    const int bodyLine = LogCapture::find(QStringLiteral("postData==&uid=15&companyid=3&shopid=8"));
    QVERIFY2(urlLine >= 0 && bodyLine > urlLine, qPrintable(log.text()));
    // The logged body must end with the token masked as ******.
    QVERIFY(LogCapture::lines().at(bodyLine).endsWith(QStringLiteral("&token=******")));
    // QTRY_COMPARE waits and retries, because the post may arrive after deleteDesignImage returns.
    QTRY_COMPARE(server.recordsFor(QStringLiteral("Ordernew"), QStringLiteral("del_photo")).size(), 1);
    const QJsonObject record = server.firstRecordFor(QStringLiteral("Ordernew"), QStringLiteral("del_photo"));
    QVERIFY(
        record.value(QStringLiteral("body")).toString().startsWith(QStringLiteral("&uid=15&companyid=3")));
    // The stated content length must equal the body's UTF-8 byte count, which is larger than its
    // character count when a name holds non-ASCII characters.
    QCOMPARE(record.value(QStringLiteral("contentLength")).toString().toInt(),
        record.value(QStringLiteral("body")).toString().toUtf8().size());
    // The fields are expected in exactly this order.
    const QList<QPair<QString, QString>> expected {
        { "uid", "15" },
        { "companyid", "3" },
        { "shopid", "8" },
        { "imgs_name", logged },
        { "orderid", "A&B" },
        { "order_photo_id", "902" },
        { "order_sample_infoid", "77" },
        { "version", Config::version },
        { "token", Config::token },
    };
    QCOMPARE(StandinProcess::fields(record), expected);
}

void TestImageData::deleteRawImage()
{
    photos(QStringLiteral("照片/"), { "a.jpg", "b.jpg" });
    // Raw deletion removes the photo and its copies in thumbnail/, thumbnail100/ and
    // thumbnail2250/, but not the files of the same name in 设计/ and 设计缩略图/.
    photos(QStringLiteral("thumbnail/"), { "a.jpg", "b.jpg" });
    photos(QStringLiteral("thumbnail100/"), { "a.jpg" });
    photos(QStringLiteral("thumbnail2250/"), { "a.jpg" });
    photos(QStringLiteral("设计/"), { "a.jpg" });
    photos(QStringLiteral("设计缩略图/"), { "a.jpg" });
    data()->importImage(PHOTO_RAW);
    ScriptedMessageBoxes boxes;
    QCOMPARE(data()->deleteRawImage({ "a.jpg" }), QStringList { "a.jpg" });
    QCOMPARE(onDisk(QStringLiteral("照片")), QStringList { "b.jpg" });
    QCOMPARE(onDisk(QStringLiteral("thumbnail")), QStringList { "b.jpg" });
    QVERIFY(onDisk(QStringLiteral("thumbnail100")).isEmpty());
    QVERIFY(onDisk(QStringLiteral("thumbnail2250")).isEmpty());
    QCOMPARE(onDisk(QStringLiteral("设计")), QStringList { "a.jpg" });
    QCOMPARE(onDisk(QStringLiteral("设计缩略图")), QStringList { "a.jpg" });
    QCOMPARE(namesOf(data()->GetAllImages()), QStringList { "b.jpg" });
    QVERIFY(boxes.shown().isEmpty());
}

void TestImageData::rawDeletionLeavesLinkedThumbnailFolders()
{
    photos(QStringLiteral("照片/"), { "a.jpg" });
    photos(QStringLiteral("成品/"), { "a.jpg" });
    photos(QStringLiteral("thumbnail2250/"), { "a.jpg" });
    // The small thumbnail folder leads onto the finished photos, of which a.jpg is one.
    QVERIFY(QFile::link(order(QStringLiteral("成品")), order(QStringLiteral("thumbnail"))));
    data()->importImage(PHOTO_RAW);
    ScriptedMessageBoxes boxes;
    // Deletion must not reach through the thumbnail link into 成品/, and the link itself must stay.
    QCOMPARE(data()->deleteRawImage({ "a.jpg" }), QStringList { "a.jpg" });
    QVERIFY(onDisk(QStringLiteral("照片")).isEmpty());
    QVERIFY(onDisk(QStringLiteral("thumbnail2250")).isEmpty());
    QCOMPARE(onDisk(QStringLiteral("成品")), QStringList { "a.jpg" });
    QVERIFY(QFileInfo(order(QStringLiteral("thumbnail"))).isSymLink());
}

void TestImageData::rawDeletionReportsOnlyRemovedFiles()
{
    photos(QStringLiteral("照片/"), { "a.jpg", "b.jpg" });
    data()->importImage(PHOTO_RAW);
    // The share goes away under the open order: nothing can be deleted now.
    const QString gone = m_sandbox->filePath(QStringLiteral("share/unmounted"));
    QVERIFY(QDir().rename(order(), gone));
    ScriptedMessageBoxes boxes;

    QVERIFY(data()->deleteRawImage({ "a.jpg", "b.jpg" }).isEmpty());
    QCOMPARE(namesOf(data()->GetAllImages()), (QStringList { "a.jpg", "b.jpg" }));
    QCOMPARE(boxes.shown().size(), 1);
    // Both names share one box, joined by 、.
    QCOMPARE(boxes.shown().first().text, QStringLiteral("照片a.jpg、b.jpg删除失败，请重试"));
    // The files are still there in the moved-away folder.
    QCOMPARE(QDir(gone + QStringLiteral("/照片")).entryList(QDir::Files), (QStringList { "a.jpg", "b.jpg" }));
}

void TestImageData::photoGoneLeavesItsNamesakeAlone()
{
    // Two photos whose names differ only in case; another station removes a.jpg.
    photos(QStringLiteral("照片/"), { "a.jpg", "A.JPG" });
    photos(QStringLiteral("成品/"), { "a.jpg", "A.JPG" });
    data()->importImage(PHOTO_RAW);
    data()->importImage(PHOTO_FINE);
    QVERIFY(QFile::remove(order(QStringLiteral("照片/a.jpg"))));
    QVERIFY(QFile::remove(order(QStringLiteral("成品/a.jpg"))));
    ScriptedMessageBoxes boxes;

    // Neither call may fall back to A.JPG when a.jpg is gone; each one reports nothing and shows
    // one box.
    QVERIFY(data()->deleteRawImage({ "a.jpg" }).isEmpty());
    QVERIFY(data()->fineImageToDeleted({ "a.jpg" }).isEmpty());
    QCOMPARE(onDisk(QStringLiteral("照片/")), QStringList { "A.JPG" });
    QCOMPARE(onDisk(QStringLiteral("成品/")), QStringList { "A.JPG" });
    QVERIFY(onDisk(QStringLiteral("汰片/")).isEmpty());
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().at(0).text, QStringLiteral("照片a.jpg删除失败，请重试"));
    QVERIFY(boxes.shown().at(1).text.startsWith(QStringLiteral("成品a.jpg移至汰片失败")));
}

void TestImageData::manyFailedMovesShowOneBox()
{
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names.append(QStringLiteral("IMG_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    photos(QStringLiteral("成品/"), names);
    photos(QStringLiteral("汰片/"), names);
    // The twenty names that are also in 汰片/ fail, while moves.jpg succeeds.
    photos(QStringLiteral("成品/"), { "moves.jpg" });
    data()->importImage(PHOTO_FINE);
    ScriptedMessageBoxes boxes;

    QCOMPARE(data()->fineImageToDeleted(names + QStringList { "moves.jpg" }), QStringList { "moves.jpg" });
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    // All the failed names go into one box, joined by 、 and followed by their shared reason.
    QCOMPARE(boxes.shown().first().text,
        QStringLiteral("成品") + names.join(QStringLiteral("、"))
            + QStringLiteral("移至汰片失败，汰片中已有同名照片"));
    // The photos that failed stay in the album in their original order.
    QCOMPARE(namesOf(data()->GetSeletedImages()), names);
}

// Photos that stay for different reasons share the one box, each reason on its own line.
void TestImageData::failedRejectsNameEachCause()
{
    photos(QStringLiteral("成品/"), { "a.jpg", "b.jpg", "c.jpg" });
    photos(QStringLiteral("汰片/"), { "a.jpg" });
    data()->importImage(PHOTO_FINE);
    QVERIFY(QFile::remove(order(QStringLiteral("成品/b.jpg"))));
    ScriptedMessageBoxes boxes;
    QCOMPARE(data()->fineImageToDeleted({ "a.jpg", "b.jpg", "c.jpg" }), QStringList { "c.jpg" });
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text,
        QStringLiteral(
            "成品a.jpg移至汰片失败，汰片中已有同名照片\n成品b.jpg移至汰片失败，请检查是否有其他软件使用"));
    // Neither a.jpg file is overwritten.
    QCOMPARE(readTestFile(order(QStringLiteral("汰片/a.jpg"))), QByteArray("汰片/a.jpg"));
    QCOMPARE(readTestFile(order(QStringLiteral("成品/a.jpg"))), QByteArray("成品/a.jpg"));
}

void TestImageData::albumFoldersStayInsideTheOrder_data()
{
    QTest::addColumn<QString>("linkedAlbum");
    QTest::newRow("rejected album") << QStringLiteral("汰片");
    QTest::newRow("finished album") << QStringLiteral("成品");
    QTest::newRow("raw album") << QStringLiteral("照片");
}

void TestImageData::albumFoldersStayInsideTheOrder()
{
    QFETCH(QString, linkedAlbum);
    const QString outside = m_sandbox->filePath(QStringLiteral("elsewhere"));
    // This file outside the order is the one that must survive.
    QVERIFY(writeTestFile(outside + QStringLiteral("/keep.jpg"), "not the order's"));
    // The album folder is made a link that leads outside the order.
    QVERIFY(QFile::link(outside, order(linkedAlbum)));
    // The photo lies in its album, wherever that leads.
    photos(QStringLiteral("成品/"), { "a.jpg" });
    photos(QStringLiteral("照片/"), { "a.jpg" });
    // Taken after the photos are written, because for 成品 and 照片 those photos land outside through
    // the link.
    const QStringList outsideBefore = QDir(outside).entryList(QDir::Files);
    ScriptedMessageBoxes boxes;

    // Raw deletion and rejecting are both refused with one box, and the photo stays listed.
    if (linkedAlbum == QStringLiteral("照片")) {
        data()->importImage(PHOTO_RAW);
        QVERIFY(data()->deleteRawImage({ "a.jpg" }).isEmpty());
        QVERIFY(namesOf(data()->GetAllImages()).contains(QStringLiteral("a.jpg")));
    } else {
        data()->importImage(PHOTO_FINE);
        QVERIFY(data()->fineImageToDeleted({ "a.jpg" }).isEmpty());
        QVERIFY(namesOf(data()->GetSeletedImages()).contains(QStringLiteral("a.jpg")));
    }
    QCOMPARE(boxes.shown().size(), 1);
    // Nothing outside the order is added, removed or changed.
    QCOMPARE(QDir(outside).entryList(QDir::Files), outsideBefore);
    QCOMPARE(readTestFile(outside + QStringLiteral("/keep.jpg")), QByteArray("not the order's"));
}

void TestImageData::vanishedShareGetsNoFolders()
{
    photos(QStringLiteral("成品/"), { "a.jpg" });
    data()->importImage(PHOTO_FINE);
    // The whole order folder is removed after loading.
    QVERIFY(QDir(order()).removeRecursively());
    ScriptedMessageBoxes boxes;

    QVERIFY(data()->fineImageToDeleted({ "a.jpg" }).isEmpty());
    QCOMPARE(boxes.shown().size(), 1);
    // The failed move must not create the order folder again.
    QVERIFY(!QFileInfo::exists(order()));
    QCOMPARE(namesOf(data()->GetSeletedImages()), QStringList { "a.jpg" });
}

QTEST_MAIN(TestImageData)
#include "tst_imagedata.moc"
