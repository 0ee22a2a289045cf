/*
 * Checks that a BaseThumbnailThread emits finishScale exactly once with the expected picture, for
 * a fitting scale, zero scales, a missing file, a non-picture and the default constructor. Each
 * row writes a 400 by 200 red PNG and a text file named notes.png into the sandbox, runs the
 * thread to its end and compares the delivered size, an invalid size meaning a null image.
 */
#include "photos/basethumbnailthread.h"
#include "testutils.h"

#include <QSignalSpy>
#include <QtTest>

class TestBaseThumbnailThread : public QObject
{
    Q_OBJECT
private slots:
    void deliversOnePicture_data();
    void deliversOnePicture();

private:
    TestSandbox m_sandbox;
};

void TestBaseThumbnailThread::deliversOnePicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("scale");
    QTest::addColumn<QSize>("delivered");
    // 400 by 200 fitted into 100 by 100 keeps the 2:1 aspect, giving 100 by 50.
    QTest::newRow("fitted, aspect kept") << "photo.png" << QSize(100, 100) << QSize(100, 50);
    // A zero on either side means no scaling, so the picture comes back at its own 400 by 200.
    QTest::newRow("0 by 0: own size") << "photo.png" << QSize(0, 0) << QSize(400, 200);
    QTest::newRow("one side 0: own size") << "photo.png" << QSize(100, 0) << QSize(400, 200);
    QTest::newRow("missing file") << "missing.png" << QSize(100, 100) << QSize();
    QTest::newRow("not a picture") << "notes.png" << QSize(0, 0) << QSize();
    QTest::newRow("default loader") << QString() << QSize(0, 0) << QSize();
}

void TestBaseThumbnailThread::deliversOnePicture()
{
    QFETCH(QString, file);
    QFETCH(QSize, scale);
    QFETCH(QSize, delivered);
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_sandbox.filePath(QStringLiteral("photo.png"))));
    QFile notes(m_sandbox.filePath(QStringLiteral("notes.png")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();

    BaseThumbnailThread *loader = file.isNull()
        ? new BaseThumbnailThread()
        : new BaseThumbnailThread(m_sandbox.filePath(file), scale.width(), scale.height());
    QSignalSpy pictures(loader, &BaseThumbnailThread::finishScale);
    loader->start();
    QVERIFY(loader->wait(10000));
    QTRY_COMPARE(pictures.size(), 1);
    const QImage image = pictures.first().first().value<QImage>();
    QCOMPARE(image.isNull(), !delivered.isValid());
    if (delivered.isValid())
        QCOMPARE(image.size(), delivered);
    delete loader;
}

QTEST_MAIN(TestBaseThumbnailThread)
#include "tst_basethumbnailthread.moc"
