/*
 * Exercises the OpenGlWidget template preview on a live OpenGL context. initTestCase creates one
 * widget and shares it across all the test functions. Each test reloads a template with
 * showFamilyModelImage, which clears the photos placed by earlier tests. A photo reaches a frame
 * in three steps: setIsDrag, then receivePhoto, then a synthetic drop at a widget point. Results
 * are read from holes, widgetHoles and filledHoles, and from pixels grabbed out of the rendered
 * framebuffer.
 */
#include "photos/openglwidget.h"

#include "testutils.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QtTest>

// Runs on a real display (Xvfb): the preview needs an OpenGL context.
class tst_OpenGlWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void holesFromTheFileBeside();
    void dropFillsTheHoleUnderThePointer();
    void dropWithoutDragOrOutsideChangesNothing();
    void newTemplateHidesPhotos();
    void templateWithoutHoleFileStaysBlack();

private:
    void drop(const QPoint &at);
    QRgb pixelAt(const QPoint &at);

    TestSandbox m_sandbox;
    QString m_template;
    QString m_bare;
    OpenGlWidget *m_preview = nullptr;
};

void tst_OpenGlWidget::initTestCase()
{
    // An 800 x 600 blue room with two square frames.
    m_template = m_sandbox.filePath(QStringLiteral("模板/客厅/room.a.png"));
    QDir().mkpath(QFileInfo(m_template).path());
    QImage room(800, 600, QImage::Format_RGB32);
    room.fill(Qt::blue);
    QVERIFY(room.save(m_template));
    QFile holes(m_sandbox.filePath(QStringLiteral("模板/客厅/room.a.txt")));
    QVERIFY(holes.open(QIODevice::WriteOnly));
    // The first line gives the frame count. Each following group of four points gives one frame's
    // corners, so the frames span template x 10–110 and 200–300, and y 10–110.
    holes.write("2\n10,10\n10,110\n110,110\n110,10\n200,10\n200,110\n300,110\n300,10\n");
    holes.close();
    // No bare.txt is written beside this image, so loading it gives a template with no holes.
    m_bare = m_sandbox.filePath(QStringLiteral("模板/客厅/bare.png"));
    QVERIFY(room.save(m_bare));

    m_preview = new OpenGlWidget();
    // An 800 x 600 template in a 400 x 400 view scales by 0.5 to 400 x 300. That leaves 50-pixel
    // bands above and below, which gives the (x / 2, y / 2 + 50) mapping the tests rely on.
    m_preview->resize(400, 400);
    m_preview->show();
    // Pixel reads need the window exposed and its GL context ready, so setup stops here if
    // exposure never happens.
    QVERIFY(QTest::qWaitForWindowExposed(m_preview));
}

void tst_OpenGlWidget::drop(const QPoint &at)
{
    // The mime data lives on the stack, so it stays valid while the widget handles the event.
    QMimeData data;
    data.setText(QStringLiteral("photo"));
    QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Outside a real drag the application does not pass drops on; the widget gets it directly.
    static_cast<QObject *>(m_preview)->event(&event);
}

QRgb tst_OpenGlWidget::pixelAt(const QPoint &at)
{
    // Repaint before grabbing so the framebuffer reflects the latest template and photo state.
    m_preview->updateGL();
    return m_preview->grabFrameBuffer().pixel(at);
}

void tst_OpenGlWidget::holesFromTheFileBeside()
{
    m_preview->showFamilyModelImage(m_template);
    QCOMPARE(m_preview->holes().size(), 2);
    // Template point (x, y) is at widget pixel (x / 2, y / 2 + 50).
    QCOMPARE(m_preview->widgetHoles().at(0).at(0), QPoint(5, 55));
    // The third corner of the second frame, template (300, 110), lands at (150, 105).
    QCOMPARE(m_preview->widgetHoles().at(1).at(2), QPoint(150, 105));
    // The centre (200, 200) lies inside the fitted template but outside both frames (x 5–55 and
    // 100–150, y 55–105), so it shows the blue room.
    QCOMPARE(qBlue(pixelAt(QPoint(200, 200))), 255);
    // Above and below the fitted template the preview is black.
    QCOMPARE(pixelAt(QPoint(200, 20)) & 0xffffff, 0u);
}

void tst_OpenGlWidget::dropFillsTheHoleUnderThePointer()
{
    m_preview->showFamilyModelImage(m_template);
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Without this flag the drop is ignored, as dropWithoutDragOrOutsideChangesNothing shows.
    m_preview->setIsDrag(true);
    m_preview->receivePhoto(red);

    drop(QPoint(25, 75)); // template (50, 50)
    QCOMPARE(m_preview->filledHoles(), QList<int> { 0 });
    QVERIFY(m_preview->showsPhotos());
    QCOMPARE(qRed(pixelAt(QPoint(25, 75))), 255);
    QCOMPARE(qBlue(pixelAt(QPoint(125, 75))), 255); // the second frame still shows the room

    QImage green(300, 200, QImage::Format_RGB32);
    green.fill(Qt::green);
    m_preview->receivePhoto(green);
    // The second photo goes to the frame under the new pointer position, while frame 0 keeps its
    // red photo.
    drop(QPoint(125, 75)); // template (250, 50)
    QCOMPARE(m_preview->filledHoles(), (QList<int> { 0, 1 }));
    QCOMPARE(qGreen(pixelAt(QPoint(125, 75))), 255);
    QCOMPARE(qRed(pixelAt(QPoint(25, 75))), 255);
}

void tst_OpenGlWidget::dropWithoutDragOrOutsideChangesNothing()
{
    m_preview->showFamilyModelImage(m_template);
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    m_preview->receivePhoto(red);
    drop(QPoint(25, 75)); // no drag announced: a new template clears the flag
    QVERIFY(m_preview->filledHoles().isEmpty());
    m_preview->setIsDrag(true);
    // Widget (300, 300) maps to template (600, 500), which is inside the room but in neither
    // frame.
    drop(QPoint(300, 300));
    QVERIFY(m_preview->filledHoles().isEmpty());
    QVERIFY(!m_preview->showsPhotos());
}

void tst_OpenGlWidget::newTemplateHidesPhotos()
{
    m_preview->showFamilyModelImage(m_template);
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    m_preview->setIsDrag(true);
    m_preview->receivePhoto(red);
    drop(QPoint(25, 75));
    QVERIFY(m_preview->showsPhotos());
    // Reloading even the same template resets photo display, so the room shows through the frame
    // again.
    m_preview->showFamilyModelImage(m_template);
    QVERIFY(!m_preview->showsPhotos());
    QCOMPARE(qBlue(pixelAt(QPoint(25, 75))), 255);
}

void tst_OpenGlWidget::templateWithoutHoleFileStaysBlack()
{
    m_preview->showFamilyModelImage(m_bare);
    QVERIFY(m_preview->holes().isEmpty());
    m_preview->setIsDrag(true);
    drop(QPoint(25, 75));
    QVERIFY(m_preview->filledHoles().isEmpty());
    QString missing = m_sandbox.filePath(QStringLiteral("nothing.png"));
    // With a missing file the view shows nothing, so the centre, which was blue before, reads
    // black.
    m_preview->showFamilyModelImage(missing);
    QCOMPARE(pixelAt(QPoint(200, 200)) & 0xffffff, 0u);
}

// QTEST_MAIN creates a QApplication here, which widgets and the GL context require.
QTEST_MAIN(tst_OpenGlWidget)
#include "tst_openglwidget.moc"
