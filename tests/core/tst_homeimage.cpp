/*
 * Checks that HomeImage keeps the path it was built with, starts with no frames, and keeps added
 * four-corner frames in the order they were added, apart from any copy of them handed out.
 */
#include "core/homeimage.h"

#include <QtTest>

class TestHomeImage : public QObject
{
    Q_OBJECT
private slots:
    void keepsPathAndFramesInOrder();
};

void TestHomeImage::keepsPathAndFramesInOrder()
{
    HomeImage image(QStringLiteral("/Volumes/photo/模板/卧室/1.jpg"));
    QCOMPARE(image.getImagePath(), QStringLiteral("/Volumes/photo/模板/卧室/1.jpg"));
    QVERIFY(image.getImageFrames().isEmpty());

    // Braces give the corners in the order topLeft, topRight, then bottomLeft fourth, as the later
    // checks on both frames show.
    HomeImage::ImageFrame first { { 10, 10 }, { 110, 12 }, { 108, 90 }, { 12, 88 } };
    image.addImageFrame(first);
    // The list is taken and edited between the two additions, so the stored first frame must
    // survive both the edit and the append.
    QList<HomeImage::ImageFrame> copy = image.getImageFrames();
    copy[0].topLeft = QPoint(0, 0);
    image.addImageFrame({ { 200, 10 }, { 300, 10 }, { 300, 90 }, { 200, 90 } });

    const QList<HomeImage::ImageFrame> frames = image.getImageFrames();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).topLeft, QPoint(10, 10)); // the copy handed out does not reach back
    QCOMPARE(frames.at(0).bottomLeft, QPoint(12, 88));
    QCOMPARE(frames.at(1).topRight, QPoint(300, 10));
}

QTEST_APPLESS_MAIN(TestHomeImage)
#include "tst_homeimage.moc"
