#include "core/config.h"
#include "core/dirserver.h"
#include "core/unconfirmedchanges.h"
#include "markernumber.h"
#include "photos/imagedata.h"
#include "selection/addfrontdlg.h"
#include "selection/mkmarkedit.h"
#include "selection/mkmarker.h"
#include "testutils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QUrlQuery>
#include <QtMath>
#include <QtTest>

namespace
{
const QString photoName = QStringLiteral("IMG_1001.jpg");

QList<MkMarkEdit *> rows(addFrontDlg &editor)
{
    QList<MkMarkEdit *> found;
    const QList<MkMarkEdit *> all = editor.findChildren<MkMarkEdit *>();
    for (MkMarkEdit *row : all) {
        if (row->isVisible())
            found.append(row);
    }
    std::sort(
        found.begin(), found.end(), [](MkMarkEdit *a, MkMarkEdit *b) { return a->getNum() < b->getNum(); });
    return found;
}

QList<int> rowNumbers(addFrontDlg &editor)
{
    QList<int> numbers;
    const QList<MkMarkEdit *> all = rows(editor);
    for (MkMarkEdit *row : all)
        numbers.append(row->getNum());
    return numbers;
}

MkMarkEdit *rowNumbered(addFrontDlg &editor, int number)
{
    const QList<MkMarkEdit *> all = rows(editor);
    for (MkMarkEdit *row : all) {
        if (row->getNum() == number)
            return row;
    }
    return nullptr;
}

QAction *action(addFrontDlg &editor, const char *name)
{
    return editor.findChild<QAction *>(QString::fromLatin1(name));
}

// Makes a marker with the tool and returns its number.
int addMarker(addFrontDlg &editor, const char *tool = "square")
{
    const QList<int> before = rowNumbers(editor);
    action(editor, tool)->trigger();
    const QList<int> after = rowNumbers(editor);
    for (int number : after) {
        if (!before.contains(number))
            return number;
    }
    return -1;
}

void typeText(MkMarkEdit *row, const QString &text)
{
    row->findChild<QTextEdit *>()->setPlainText(text);
}

QJsonObject marksReply(const QStringList &marks)
{
    return { { "code", "1" }, { "mark", QJsonArray::fromStringList(marks) } };
}

QString requirementOf(const QString &name)
{
    for (const Image &photo : ImageData::getInstance()->GetSeletedImages()) {
        if (photo.GetImageName() == name)
            return photo.GetStrneed();
    }
    return QStringLiteral("<missing>");
}

const QColor photoColour(200, 180, 160);

QImage landscapePicture(const QSize &size = QSize(1200, 800))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(photoColour);
    return picture;
}

const QSize wideScreen(1920, 1080);

// Where the editor shows the photo: its picture centred in the picture label.
QRect shownPhoto(addFrontDlg &editor)
{
    const QLabel *label = editor.findChild<QLabel *>(QStringLiteral("label"));
    const QSize picture = label->pixmap(Qt::ReturnByValue).size();
    return QRect(
        QPoint((label->width() - picture.width()) / 2, (label->height() - picture.height()) / 2), picture);
}

// A mark's rectangle as parts of the photo it lies on.
QRectF onPhoto(addFrontDlg &editor, int number)
{
    const QRect photo = shownPhoto(editor);
    const QRect mark = rowNumbered(editor, number)->getMarker()->geometry();
    return QRectF(qreal(mark.x() - photo.x()) / photo.width(), qreal(mark.y() - photo.y()) / photo.height(),
        qreal(mark.width()) / photo.width(), qreal(mark.height()) / photo.height());
}

// Puts mark `number` at the place on the photo given in parts of the photo, keeping its size.
void placeOnPhoto(addFrontDlg &editor, int number, const QPointF &place)
{
    const QRect photo = shownPhoto(editor);
    MkMarker *marker = rowNumbered(editor, number)->getMarker();
    marker->move(
        photo.x() + qRound(place.x() * photo.width()), photo.y() + qRound(place.y() * photo.height()));
}

// A red ellipse and a green and a blue rectangle, the last near the photo's far corner.
void drawThreeMarks(addFrontDlg &editor)
{
    QCOMPARE(addMarker(editor, "ellipse"), 1);
    placeOnPhoto(editor, 1, QPointF(0.37, 0.28));
    action(editor, "green")->trigger();
    QCOMPARE(addMarker(editor, "square"), 2);
    placeOnPhoto(editor, 2, QPointF(0.6, 0.1));
    action(editor, "blue")->trigger();
    QCOMPARE(addMarker(editor, "square"), 3);
    placeOnPhoto(editor, 3, QPointF(0.72, 0.78));
}

// True when `shown` lies where `expected` says on a photo shown `photo` pixels large, give or take
// `pixels`.
bool samePlace(const QRectF &shown, const QRectF &expected, const QSize &photo, qreal pixels)
{
    return qAbs(shown.x() - expected.x()) * photo.width() <= pixels
        && qAbs(shown.y() - expected.y()) * photo.height() <= pixels
        && qAbs(shown.width() - expected.width()) * photo.width() <= pixels
        && qAbs(shown.height() - expected.height()) * photo.height() <= pixels;
}

QString describe(const QRectF &place)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(place.x(), 0, 'f', 3)
        .arg(place.y(), 0, 'f', 3)
        .arg(place.width(), 0, 'f', 3)
        .arg(place.height(), 0, 'f', 3);
}

// The pixels of a picture in one of the marks' pure colours (the channel it has to itself stands out
// by far; the photo's own grey-brown does not), how many and the rectangle they lie in.
struct ColourSpot {
    int pixels = 0;
    QRect bounds;
};

ColourSpot colourSpot(const QImage &picture, const QColor &colour)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const auto stands = [&colour](QRgb pixel) {
        const int red = qRed(pixel);
        const int green = qGreen(pixel);
        const int blue = qBlue(pixel);
        if (colour.red() > 0)
            return red - qMax(green, blue) > 50;
        if (colour.green() > 0)
            return green - qMax(red, blue) > 40;
        return blue - qMax(red, green) > 50;
    };
    ColourSpot spot;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (stands(line[x])) {
                ++spot.pixels;
                spot.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return spot;
}

bool sameBounds(const QRect &found, const QRect &expected, int pixels)
{
    return qAbs(found.left() - expected.left()) <= pixels && qAbs(found.top() - expected.top()) <= pixels
        && qAbs(found.right() - expected.right()) <= pixels
        && qAbs(found.bottom() - expected.bottom()) <= pixels;
}

QString describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2)-(%3, %4)")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.right())
        .arg(rect.bottom());
}

// The logical screen Qt gives a screen of `pixels` under a scale factor.
QSize logicalScreen(const QSize &pixels, qreal scale)
{
    return (QSizeF(pixels) / scale).toSize();
}

// Small screens and laptops at 125 % to 200 %, as the editor sizes itself by their logical pixels.
void scaledScreens()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x720 at 125%") << logicalScreen(QSize(1280, 720), 1.25);
    QTest::newRow("1366x768 at 125%") << logicalScreen(QSize(1366, 768), 1.25);
    QTest::newRow("1366x768 at 150%") << logicalScreen(QSize(1366, 768), 1.5);
    QTest::newRow("1920x1080 at 200%") << logicalScreen(QSize(1920, 1080), 2.0);
    QTest::newRow("2560x1440") << QSize(2560, 1440);
}

// The marks of IMG_1001.jpg the stand-in holds for order 5001, in the picture label of an editor on
// a 1920 x 1080 screen at 96 dpi: 1158 x 842, a 1200 x 800 photo fitted into it at (0, 35).
const QStringList storedMarks { QStringLiteral("430,250,160,80-0-1-#ff0000-皮肤提亮，去除痘印"),
    QStringLiteral("700,160,140,95-1-2-#008000-碎发整理\n鬓角补齐"),
    QStringLiteral("380,520,140,95-1-4-#0000ff-背景杂物去除") };
const QSize referenceLabel(1158, 842);
const QRect referencePhoto(0, 35, 1158, 772);

// Where a rectangle of the reference label lies on a photo shown at `shown`.
QRectF referenceToShown(const QRect &stored, const QRect &shown)
{
    const qreal sx = qreal(shown.width()) / referencePhoto.width();
    const qreal sy = qreal(shown.height()) / referencePhoto.height();
    return QRectF(shown.x() + (stored.x() - referencePhoto.x()) * sx,
        shown.y() + (stored.y() - referencePhoto.y()) * sy, stored.width() * sx, stored.height() * sy);
}

bool within(const QRect &found, const QRectF &expected, qreal pixels)
{
    return qAbs(found.x() - expected.x()) <= pixels && qAbs(found.y() - expected.y()) <= pixels
        && qAbs(found.width() - expected.width()) <= pixels
        && qAbs(found.height() - expected.height()) <= pixels;
}

// Pixels of two pictures of one size that differ by more than a JPEG's rounding.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 24 || qAbs(qGreen(p) - qGreen(q)) > 24
                || qAbs(qBlue(p) - qBlue(q)) > 24)
                ++differing;
        }
    }
    return differing;
}

QString cannotTell()
{
    return UnconfirmedChanges::cannotTellText(QStringLiteral("标注"));
}

QStringList texts(const ScriptedMessageBoxes &boxes)
{
    QStringList shown;
    for (const MessageBox::Request &request : boxes.shown())
        shown.append(request.text);
    return shown;
}

bool nearColour(const QColor &shown, const QColor &expected)
{
    return qAbs(shown.red() - expected.red()) < 12 && qAbs(shown.green() - expected.green()) < 12
        && qAbs(shown.blue() - expected.blue()) < 12;
}
} // namespace

class TestAddFrontDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedMarksAreShown();
    void numbering_data();
    void numbering();
    void saveBodyAndMarksPicture();
    void savingNoMarksRemovesThePicture();
    void failedSaveKeepsTheMarks_data();
    void failedSaveKeepsTheMarks();
    void saveWaitsForTheStoredMarks();
    void failedMarksQueryIsNeverSavedOver_data();
    void failedMarksQueryIsNeverSavedOver();
    void closingAsksOnlyAfterAChange();
    void closingWithSaveWaitsForTheServer();
    void closingWithARefusedSaveStaysOpen();
    void closingWithoutSavingPostsNothing();
    void closingWhileTheSaveIsOnItsWay_data();
    void closingWhileTheSaveIsOnItsWay();
    void failedMarksQueryAfterClosingShowsNothing();
    void tokenNeverReachesTheLog();
    void sizedByTheScreen();
    void marksKeepTheirPlaceOnAnyScreen_data();
    void marksKeepTheirPlaceOnAnyScreen();
    void referenceFrameIsFixed();
    void markNumbersReadableOnAnyScreen_data();
    void markNumbersReadableOnAnyScreen();
    void marksPictureIsTheReferenceOne_data();
    void marksPictureIsTheReferenceOne();
    void lostSaveAnswerAsksTheServer_data();
    void lostSaveAnswerAsksTheServer();
    void editorOpenedAgainLooksUpBeforeSaving_data();
    void editorOpenedAgainLooksUpBeforeSaving();

private:
    // The tests run on a small virtual screen; unless told otherwise the editor is sized as on a
    // 1920 x 1080 one, where the stored numbers are the picture label's pixels.
    addFrontDlg *openEditor(
        bool ask = true, const QSize &screen = wideScreen, const QImage &picture = landscapePicture());
    QStringList savedMarks(addFrontDlg &editor);
    void selectMarker(addFrontDlg &editor, int number);

    TestSandbox m_sandbox;
    StandinProcess m_server;
    QString m_order;
    QPointer<addFrontDlg> m_editor;
};

void TestAddFrontDlg::initTestCase()
{
    // Laid out at the screen's DPI, as the program is, not at the 96 dpi the test library fixes for
    // the style's margins.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
    QVERIFY(m_server.isRunning());
    m_order = m_sandbox.filePath(QStringLiteral("order/"));
    for (const QString &name : { photoName, QStringLiteral("IMG_1002.jpg") })
        QVERIFY(writeTestFile(m_order + QStringLiteral("成品/") + name, QByteArray("jpeg")));
    DirServer::setOrderPath(m_order);
}

void TestAddFrontDlg::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    Config::order_id = QStringLiteral("5001");
    Config::super_id = QStringLiteral("9");
    Config::order_sample_infoid = QStringLiteral("8001");
    UnconfirmedChanges::clear();
    // A saved requirement is kept in the record the albums are read again from; each test starts
    // from the server's photo information, which has none here.
    ImageData::changedImages.clear();
    ImageData::getInstance()->clearImages();
    ImageData::getInstance()->importImage(PHOTO_FINE);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetImageName(), photoName);
    QDir(m_order + QStringLiteral("marks")).removeRecursively();
}

void TestAddFrontDlg::cleanup()
{
    delete m_editor.data();
}

// Opens the editor the way the viewer does; with `ask` the stored marks are asked for.
addFrontDlg *TestAddFrontDlg::openEditor(bool ask, const QSize &screen, const QImage &picture)
{
    m_editor = new addFrontDlg(screen, nullptr);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor->show();
    if (ask) {
        m_editor->setData(picture, photoName);
        // The tools wait for the stored marks.
        if (!QTest::qWaitFor([this] { return action(*m_editor, "square")->isEnabled(); }, 10000))
            qWarning("the stored marks did not come");
    }
    return m_editor;
}

void TestAddFrontDlg::storedMarksAreShown()
{
    ScriptedMessageBoxes boxes;
    addFrontDlg &editor = *openEditor();
    QCOMPARE(editor.windowTitle(), QStringLiteral("调修要求"));
    QCOMPARE(rowNumbers(editor), QList<int>({ 1, 2, 4 }));
    QCOMPARE(rowNumbered(editor, 2)->getEditText(), QStringLiteral("碎发整理\n鬓角补齐"));
    MkMarker *second = rowNumbered(editor, 2)->getMarker();
    QCOMPARE(second->geometry(), QRect(700, 160, 140, 95));
    QCOMPARE(second->getShapeEn(), MkMarker::Rectangle);
    QCOMPARE(second->getMarkColor().name(), QStringLiteral("#008000"));
    QCOMPARE(second->parentWidget(), editor.findChild<QLabel *>(QStringLiteral("label")));
    QCOMPARE(rowNumbered(editor, 1)->getMarker()->getShapeEn(), MkMarker::Ellipse);

    const QList<QJsonObject> queries = m_server.recordsFor("order", "getorderpicmark");
    QCOMPARE(queries.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(queries.first()),
        QStringList({ "order_photo_id", "companyid", "picname", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(queries.first(), "picname"), photoName);
    QCOMPARE(StandinProcess::fieldValue(queries.first(), "companyid"), QStringLiteral("9"));
    QVERIFY(queries.first().value("body").toString().startsWith(QStringLiteral("&order_photo_id=5001&")));
    QCOMPARE(QUrlQuery(queries.first().value("query").toString()).queryItemValue("token"), Config::token);

    // Loading is no change: closing asks nothing and posts nothing.
    QPointer<addFrontDlg> guard(&editor);
    QVERIFY(editor.close());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(m_server.recordsFor("order", "updateorderpicmark").isEmpty());
}

void TestAddFrontDlg::numbering_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("madeFirst"); // markers made before the deletions
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QList<int>>("next"); // numbers of the markers made afterwards

    QTest::newRow("gaps 3 and 4") << QStringList { "1,1,9,9-1-1-#ff0000-a", "1,1,9,9-1-2-#ff0000-b",
        "1,1,9,9-0-5-#ff0000-c" } << 0
                                  << QList<int>() << QList<int>({ 3, 4, 6 });
    QTest::newRow("deleted 2 and 10 of twelve")
        << QStringList() << 12 << QList<int>({ 2, 10 }) << QList<int>({ 10, 2, 13 });
    QTest::newRow("a number of 2000000000 is skipped") << QStringList { "1,1,9,9-1-1-#ff0000-a",
        "1,1,9,9-1-2000000000-#ff0000-huge", "1,1,9,9-1-3-#ff0000-c" }
                                                       << 0 << QList<int>() << QList<int>({ 2, 4 });
    QTest::newRow("malformed strings are skipped")
        << QStringList { "1,2,3-1-1-#ff0000-three corners", "", "1,1,9,9-1-2-#0000ff-good",
               "1,1,9,9-7-3-#ff0000-shape 7", "no dashes at all", "1,1,9,9-1-0-#ff0000-zero" }
        << 0 << QList<int>() << QList<int>({ 1, 3 });
    QTest::newRow("highest number") << QStringList { "1,1,9,9-1-999-#ff0000-last" } << 0 << QList<int>()
                                    << QList<int>({ 1, 2 });
}

void TestAddFrontDlg::numbering()
{
    QFETCH(QStringList, stored);
    QFETCH(int, madeFirst);
    QFETCH(QList<int>, deleted);
    QFETCH(QList<int>, next);
    addFrontDlg &editor = *openEditor(false);
    QElapsedTimer clock;
    clock.start();
    editor.replyGetMarks(marksReply(stored));
    QVERIFY(clock.elapsed() < 2000);
    for (int i = 0; i < madeFirst; ++i)
        addMarker(editor);
    for (int number : deleted)
        rowNumbered(editor, number)->findChild<QPushButton *>()->click();
    QList<int> made;
    for (int i = 0; i < next.size(); ++i)
        made.append(addMarker(editor, i % 2 ? "ellipse" : "square"));
    QCOMPARE(made, next);
}

void TestAddFrontDlg::saveBodyAndMarksPicture()
{
    ScriptedMessageBoxes boxes;
    Config::order_id = QStringLiteral("6001");
    addFrontDlg &editor = *openEditor();
    QVERIFY(rows(editor).isEmpty());
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);

    QCOMPARE(addMarker(editor, "square"), 1);
    rowNumbered(editor, 1)->getMarker()->setGeometry(412, 300, 140, 95);
    typeText(rowNumbered(editor, 1), QStringLiteral("a"));
    action(editor, "green")->trigger();
    QCOMPARE(addMarker(editor, "ellipse"), 2);
    rowNumbered(editor, 2)->getMarker()->setGeometry(-5, 10, 160, 80);
    typeText(rowNumbered(editor, 2), QStringLiteral("b"));
    QCOMPARE(rowNumbered(editor, 1)->getMarker()->getMarkColor().name(), QStringLiteral("#ff0000"));

    editor.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(need.size(), 1, 10000);

    const QList<QJsonObject> saves = m_server.recordsFor("order", "updateorderpicmark");
    QCOMPARE(saves.size(), 1);
    QCOMPARE(StandinProcess::fieldNames(saves.first()),
        QStringList({ "order_photo_id", "mark", "picname", "order_sample_infoid" }));
    QVERIFY(saves.first().value("body").toString().startsWith(QStringLiteral("&order_photo_id=6001&mark=")));
    QCOMPARE(QUrlQuery(saves.first().value("query").toString()).queryItemValue("token"), Config::token);
    const QString mark = StandinProcess::fieldValue(saves.first(), "mark");
    QVERIFY(mark.contains(QLatin1Char('\n'))); // the indented layout, one element per line
    QCOMPARE(QJsonDocument::fromJson(mark.toUtf8()).array().toVariantList(),
        QVariantList({ "412,300,140,95-1-1-#ff0000-a", "0,10,160,80-0-2-#008000-b" }));
    QCOMPARE(StandinProcess::fieldValue(saves.first(), "picname"), photoName);
    QCOMPARE(StandinProcess::fieldValue(saves.first(), "order_sample_infoid"), QStringLiteral("8001"));

    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("提示"));
    QCOMPARE(boxes.shown().first().text, QStringLiteral("保存成功"));
    QCOMPARE(requirementOf(photoName), QStringLiteral("已有2个标注"));
    QCOMPARE(requirementOf(QStringLiteral("IMG_1002.jpg")), QString());
    // The text outlives a new reading of the album, as when 成品 is shown again.
    ImageData::getInstance()->importImage(PHOTO_FINE);
    QCOMPARE(requirementOf(photoName), QStringLiteral("已有2个标注"));

    // The photo as shown, fitted into the picture label, is the marks picture.
    const QString picture = m_order + QStringLiteral("marks/") + photoName;
    QImageReader reader(picture);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QPixmap shown = editor.findChild<QLabel *>(QStringLiteral("label"))->pixmap(Qt::ReturnByValue);
    QCOMPARE(reader.size(), shown.size());

    // The stored marks come back in a new editor.
    delete m_editor.data();
    addFrontDlg &again = *openEditor();
    QCOMPARE(rowNumbers(again), QList<int>({ 1, 2 }));
    QCOMPARE(rowNumbered(again, 2)->getMarker()->geometry(), QRect(0, 10, 160, 80));
}

void TestAddFrontDlg::savingNoMarksRemovesThePicture()
{
    ScriptedMessageBoxes boxes;
    Config::order_id = QStringLiteral("6002");
    const QString picture = m_order + QStringLiteral("marks/") + photoName;
    QVERIFY(writeTestFile(picture, QByteArray("old marks picture")));
    ImageData::getInstance()->currentElement()->SetStrneed(QStringLiteral("已有3个标注"));
    addFrontDlg &editor = *openEditor();
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    editor.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(need.size(), 1, 10000);
    const QString mark
        = StandinProcess::fieldValue(m_server.firstRecordFor("order", "updateorderpicmark"), "mark");
    QVERIFY(QJsonDocument::fromJson(mark.toUtf8()).isArray());
    QVERIFY(QJsonDocument::fromJson(mark.toUtf8()).array().isEmpty());
    QCOMPARE(boxes.shown().first().text, QStringLiteral("保存成功"));
    QCOMPARE(requirementOf(photoName), QString());
    QVERIFY(!QFile::exists(picture));
}

void TestAddFrontDlg::failedSaveKeepsTheMarks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("boxes");
    const QString failed = QStringLiteral("保存失败，请重新保存！");
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"no"})") << QStringList { failed };
    QTest::newRow("code as a number") << 200 << QByteArray(R"({"code":1})") << QStringList { failed };
    QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << QStringList { failed };
    QTest::newRow("JSON array") << 200 << QByteArray("[]") << QStringList { failed };
    QTest::newRow("transport") << 502 << QByteArray("{}") << QStringList { "网络请求错误\n502", failed };
    // Status 0: a server that never answers.
    QTest::newRow("silent") << 0 << QByteArray() << QStringList { "网络请求错误\n服务器 1 秒无应答", failed };
}

void TestAddFrontDlg::failedSaveKeepsTheMarks()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, boxes);
    ScriptedMessageBoxes shown;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer canned(status, body);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    ImageData::getInstance()->currentElement()->SetStrneed(QStringLiteral("已有5个标注"));
    addFrontDlg &editor = *openEditor();
    Config::url_post_imgMarks = status == 0 ? silent.url() : canned.url();
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    addMarker(editor);
    auto *save = editor.findChild<QPushButton *>(QStringLiteral("pushButton"));
    save->click();
    QVERIFY(!save->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(shown.shown().size(), boxes.size(), 10000);
    QTest::qWait(100);
    QStringList texts;
    for (const MessageBox::Request &request : shown.shown())
        texts.append(request.text);
    QCOMPARE(texts, boxes);
    QCOMPARE(shown.shown().last().title, QStringLiteral("提示"));
    QCOMPARE(need.size(), 0);
    QCOMPARE(requirementOf(photoName), QStringLiteral("已有5个标注"));
    QCOMPARE(rowNumbers(editor), QList<int>({ 1, 2, 3, 4 }));
    QVERIFY(save->isEnabled());
    if (status == 0)
        QCOMPARE(silent.arrived(), 1);

    // The marks are not stored, so closing asks again.
    shown.clear();
    shown.answerNext(QMessageBox::No);
    QVERIFY(editor.close());
    QCOMPARE(shown.shown().size(), 1);
    QCOMPARE(shown.shown().first().text, QStringLiteral("标注内容已经发生变化，是否保存？"));
}

// 保存 while the stored marks are on their way would replace them with none.
void TestAddFrontDlg::saveWaitsForTheStoredMarks()
{
    ScriptedMessageBoxes boxes;
    QVERIFY(m_server.holdAnswers(Config::url_get_imgMarks, 1500));
    addFrontDlg &editor = *openEditor(false);
    editor.setData(landscapePicture(), photoName);
    auto *save = editor.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(!save->isEnabled());
    save->click();
    QVERIFY(!action(editor, "square")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 10000);
    QVERIFY(m_server.holdAnswers(Config::url_get_imgMarks, 0));
    QVERIFY(m_server.recordsFor("order", "updateorderpicmark").isEmpty());
    QCOMPARE(rowNumbers(editor), QList<int>({ 1, 2, 4 }));
    QVERIFY(action(editor, "square")->isEnabled());

    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    save->click();
    QTRY_COMPARE_WITH_TIMEOUT(need.size(), 1, 10000);
    const QList<QJsonObject> saves = m_server.recordsFor("order", "updateorderpicmark");
    QCOMPARE(saves.size(), 1);
    const QString mark = StandinProcess::fieldValue(saves.first(), "mark");
    QCOMPARE(QJsonDocument::fromJson(mark.toUtf8()).array().size(), 3);
}

void TestAddFrontDlg::failedMarksQueryIsNeverSavedOver_data()
{
    QTest::addColumn<int>("status"); // 0: the server never answers
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("boxes");
    const QString failed
        = QStringLiteral("已有标注未能读取，为免覆盖已有标注，现在不能添加或保存标注，请关闭后重新打开。");
    QTest::newRow("silent") << 0 << QByteArray() << QStringList { "网络请求错误\n服务器 1 秒无应答", failed };
    QTest::newRow("transport") << 502 << QByteArray("{}") << QStringList { "网络请求错误\n502", failed };
    QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << QStringList { failed };
    QTest::newRow("JSON array") << 200 << QByteArray("[]") << QStringList { failed };
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"no"})") << QStringList { failed };
}

void TestAddFrontDlg::failedMarksQueryIsNeverSavedOver()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, boxes);
    ScriptedMessageBoxes shown;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer canned(status, body);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    Config::url_get_imgMarks = status == 0 ? silent.url() : canned.url();
    addFrontDlg &editor = *openEditor(false);
    QPointer<addFrontDlg> guard(&editor);
    editor.setData(landscapePicture(), photoName);
    QTRY_COMPARE_WITH_TIMEOUT(shown.shown().size(), boxes.size(), 10000);
    QTest::qWait(100);
    QStringList texts;
    for (const MessageBox::Request &request : shown.shown())
        texts.append(request.text);
    QCOMPARE(texts, boxes);
    QVERIFY(!editor.findChild<QPushButton *>(QStringLiteral("pushButton"))->isEnabled());
    QVERIFY(!action(editor, "square")->isEnabled());
    QVERIFY(!action(editor, "ellipse")->isEnabled());

    // Closing neither asks nor saves.
    shown.clear();
    QVERIFY(editor.close());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(shown.shown().isEmpty());
    QVERIFY(m_server.recordsFor("order", "updateorderpicmark").isEmpty());
}

void TestAddFrontDlg::closingAsksOnlyAfterAChange()
{
    ScriptedMessageBoxes boxes;
    addFrontDlg &editor = *openEditor();
    MkMarker *marker = rowNumbered(editor, 1)->getMarker();
    // A click on a marker selects it, and a selection counts as a change.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(3, 3), marker->mapToGlobal(QPoint(3, 3)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &press);
    boxes.answerNext(QMessageBox::No);
    QVERIFY(editor.close());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("调修要求"));
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes.shown().first().defaultButton, QMessageBox::Yes);
}

void TestAddFrontDlg::closingWithSaveWaitsForTheServer()
{
    ScriptedMessageBoxes boxes;
    Config::order_id = QStringLiteral("6003");
    addFrontDlg &editor = *openEditor();
    QPointer<addFrontDlg> guard(&editor);
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    addMarker(editor);
    boxes.answerNext(QMessageBox::Yes);
    QVERIFY(!editor.close());
    // Nothing is claimed before the server has answered.
    QVERIFY(editor.isVisible());
    QCOMPARE(need.size(), 0);
    QCOMPARE(requirementOf(photoName), QString());

    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    QCOMPARE(need.size(), 1);
    QCOMPARE(requirementOf(photoName), QStringLiteral("已有1个标注"));
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown().at(1).text, QStringLiteral("保存成功"));
    QCOMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), 1);
    QVERIFY(QFile::exists(m_order + QStringLiteral("marks/") + photoName));
}

void TestAddFrontDlg::closingWithARefusedSaveStaysOpen()
{
    ScriptedMessageBoxes boxes;
    CannedHttpServer canned(200, QByteArray(R"({"code":"0","message":"订单已锁定"})"));
    addFrontDlg &editor = *openEditor();
    Config::url_post_imgMarks = canned.url();
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    addMarker(editor);
    boxes.answerNext(QMessageBox::Yes);
    QVERIFY(!editor.close());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 10000);
    QCOMPARE(boxes.shown().at(1).text, QStringLiteral("保存失败，请重新保存！"));
    QTest::qWait(100);
    QVERIFY(editor.isVisible());
    QCOMPARE(need.size(), 0);
    QCOMPARE(requirementOf(photoName), QString());
    QCOMPARE(rowNumbers(editor), QList<int>({ 1, 2, 3, 4 }));
}

void TestAddFrontDlg::closingWithoutSavingPostsNothing()
{
    ScriptedMessageBoxes boxes;
    addFrontDlg &editor = *openEditor();
    QPointer<addFrontDlg> guard(&editor);
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    addMarker(editor);
    boxes.answerNext(QMessageBox::No);
    QVERIFY(editor.close());
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(need.size(), 0);
    QCOMPARE(requirementOf(photoName), QString());
    QVERIFY(m_server.recordsFor("order", "updateorderpicmark").isEmpty());
    QVERIFY(!QFile::exists(m_order + QStringLiteral("marks/") + photoName));
}

void TestAddFrontDlg::closingWhileTheSaveIsOnItsWay_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("Escape") << true;
}

// Closed while its save is on its way, the editor stays until the server has confirmed the save,
// takes the answer in and then goes.
void TestAddFrontDlg::closingWhileTheSaveIsOnItsWay()
{
    QFETCH(bool, escape);
    ScriptedMessageBoxes boxes;
    // An order of its own: the stand-in keeps what is saved.
    Config::order_id = escape ? QStringLiteral("6007") : QStringLiteral("6006");
    addFrontDlg &editor = *openEditor();
    QPointer<addFrontDlg> guard(&editor);
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    addMarker(editor);
    QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 1500));
    editor.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QTRY_COMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), 1);
    if (escape)
        QTest::keyClick(&editor, Qt::Key_Escape);
    else
        QVERIFY(!editor.close());
    QVERIFY(!guard.isNull());
    QVERIFY(editor.isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 0));
    QCOMPARE(need.size(), 1);
    QCOMPARE(requirementOf(photoName), QStringLiteral("已有1个标注"));
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("保存成功"));
    QCOMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), 1);
}

// The stored marks that fail to come after the editor closed raise no box.
void TestAddFrontDlg::failedMarksQueryAfterClosingShowsNothing()
{
    ScriptedMessageBoxes boxes;
    const ShortTransferTimeout timeout(1500);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    Config::url_get_imgMarks = silent.url();
    addFrontDlg &editor = *openEditor(false);
    QPointer<addFrontDlg> guard(&editor);
    editor.setData(landscapePicture(), photoName);
    QTRY_COMPARE(silent.arrived(), 1);
    QTest::keyClick(&editor, Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    expectNothingMore(3000);
    QVERIFY(boxes.shown().isEmpty());
}

namespace
{
QStringList *capturedLog = nullptr;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLog)
        capturedLog->append(message);
}
} // namespace

void TestAddFrontDlg::tokenNeverReachesTheLog()
{
    ScriptedMessageBoxes boxes;
    QStringList log;
    capturedLog = &log;
    QLoggingCategory::setFilterRules(QStringLiteral("xuanpian.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    Config::order_id = QStringLiteral("6004");
    addFrontDlg &editor = *openEditor();
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    addMarker(editor);
    editor.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(need.size(), 1, 10000);
    qInstallMessageHandler(previous);
    capturedLog = nullptr;

    QVERIFY(!Config::token.isEmpty());
    QVERIFY(log.filter(QStringLiteral("getorderpicmark")).size() >= 1);
    QVERIFY(log.filter(QStringLiteral("updateorderpicmark")).size() >= 1);
    for (const QString &line : qAsConst(log))
        QVERIFY2(!line.contains(Config::token), qPrintable(line));
}

// Presses 保存 and returns the marks the server was sent.
QStringList TestAddFrontDlg::savedMarks(addFrontDlg &editor)
{
    const int before = m_server.recordsFor("order", "updateorderpicmark").size();
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    editor.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    if (!QTest::qWaitFor([&need] { return need.size() == 1; }, 10000))
        return { QStringLiteral("<the save was not confirmed>") };
    const QList<QJsonObject> saves = m_server.recordsFor("order", "updateorderpicmark");
    if (saves.size() != before + 1)
        return { QStringLiteral("<%1 saves>").arg(saves.size() - before) };
    QStringList marks;
    const QJsonArray sent
        = QJsonDocument::fromJson(StandinProcess::fieldValue(saves.last(), "mark").toUtf8()).array();
    for (const QJsonValue &mark : sent)
        marks.append(mark.toString());
    return marks;
}

void TestAddFrontDlg::sizedByTheScreen()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QCOMPARE(addFrontDlg().size(), QSize(int(screen.width() * 0.8), int(screen.height() * 0.8)));
    QCOMPARE(addFrontDlg(QSize(1366, 768)).size(), QSize(1092, 614));
    QCOMPARE(addFrontDlg(QSize(1366, 768)).minimumSize(), QSize(1092, 614));
    QCOMPARE(addFrontDlg(QSize(1366, 768)).maximumSize(), QSize(1092, 614));
}

void TestAddFrontDlg::marksKeepTheirPlaceOnAnyScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("photo");
    QTest::newRow("1280x720") << QSize(1280, 720) << QSize(1200, 800);
    QTest::newRow("1366x768") << QSize(1366, 768) << QSize(1200, 800);
    QTest::newRow("1280x720 upright photo") << QSize(1280, 720) << QSize(800, 1200);
    QTest::newRow("1366x768 upright photo") << QSize(1366, 768) << QSize(800, 1200);
    QTest::newRow("2560x1440") << QSize(2560, 1440) << QSize(1200, 800);
}

// Marks drawn on a 1920 x 1080 screen, opened and saved on another: each stays where it was drawn
// on the photo, and the marks picture is the whole photo with every mark in its place.
void TestAddFrontDlg::marksKeepTheirPlaceOnAnyScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, photo);
    ScriptedMessageBoxes boxes;
    static int serial = 0;
    Config::order_id = QString::number(6100 + ++serial);
    const QImage picture = landscapePicture(photo);
    const QString marksPicture = m_order + QStringLiteral("marks/") + photoName;
    const QList<int> numbers { 1, 2, 3 };
    const QList<QColor> colours { QColor("#ff0000"), QColor("#008000"), QColor("#0000ff") };

    // Drawn on the wide screen.
    addFrontDlg *wide = openEditor(true, wideScreen, picture);
    drawThreeMarks(*wide);
    if (QTest::currentTestFailed())
        return;
    QList<QRectF> drawn;
    for (int number : numbers)
        drawn.append(onPhoto(*wide, number));
    const QStringList stored = savedMarks(*wide);
    QCOMPARE(stored.size(), 3);
    const QImage widePicture(marksPicture);
    QCOMPARE(widePicture.size(), shownPhoto(*wide).size());
    delete m_editor.data();

    // Opened on the other screen, each mark lies on the same place of the photo.
    addFrontDlg *other = openEditor(true, screen, picture);
    QCOMPARE(rowNumbers(*other), numbers);
    const QSize shown = shownPhoto(*other).size();
    QVERIFY(shown.width() == other->findChild<QLabel *>(QStringLiteral("label"))->width()
        || shown.height() == other->findChild<QLabel *>(QStringLiteral("label"))->height());
    for (int i = 0; i < numbers.size(); ++i) {
        const QRectF place = onPhoto(*other, numbers.at(i));
        QVERIFY2(samePlace(place, drawn.at(i), shown, 3),
            qPrintable(QStringLiteral("mark %1 at %2, drawn at %3")
                           .arg(numbers.at(i))
                           .arg(describe(place), describe(drawn.at(i)))));
    }

    // Saved untouched, the marks keep their numbers, and the marks picture is the one the wide screen
    // saved: the whole photo at the same size, each mark in its place.
    QFile::remove(marksPicture);
    QCOMPARE(savedMarks(*other), stored);
    const QImage saved(marksPicture);
    QCOMPARE(saved.size(), widePicture.size());
    for (const QPoint &corner : { QPoint(0, 0), QPoint(saved.width() - 1, 0), QPoint(0, saved.height() - 1),
             QPoint(saved.width() - 1, saved.height() - 1) })
        QVERIFY2(
            nearColour(saved.pixelColor(corner), photoColour), qPrintable(saved.pixelColor(corner).name()));
    for (int i = 0; i < colours.size(); ++i) {
        const ColourSpot expected = colourSpot(widePicture, colours.at(i));
        const ColourSpot found = colourSpot(saved, colours.at(i));
        QVERIFY2(expected.pixels > 100, qPrintable(QString::number(expected.pixels)));
        QVERIFY2(found.pixels > expected.pixels / 2,
            qPrintable(QStringLiteral("mark %1: %2 pixels of its colour, %3 on the wide screen")
                           .arg(numbers.at(i))
                           .arg(found.pixels)
                           .arg(expected.pixels)));
        // The number and the shape, drawn at another scale, may differ by a few pixels.
        QVERIFY2(sameBounds(found.bounds, expected.bounds, 8),
            qPrintable(QStringLiteral("mark %1 drawn at %2, on the wide screen at %3")
                           .arg(numbers.at(i))
                           .arg(describe(found.bounds), describe(expected.bounds))));
    }

    // A mark moved here is stored where it now lies on the photo; the others keep their numbers.
    placeOnPhoto(*other, 2, QPointF(0.5, 0.5));
    const QRectF moved = onPhoto(*other, 2);
    const QStringList movedMarks = savedMarks(*other);
    QCOMPARE(movedMarks.size(), 3);
    QCOMPARE(movedMarks.at(0), stored.at(0));
    QCOMPARE(movedMarks.at(2), stored.at(2));
    delete m_editor.data();
    addFrontDlg *again = openEditor(true, wideScreen, picture);
    const QSize wideShown = shownPhoto(*again).size();
    QVERIFY2(samePlace(onPhoto(*again, 2), moved, wideShown, 3 * qreal(wideShown.width()) / shown.width()),
        qPrintable(describe(onPhoto(*again, 2)) + QStringLiteral(" moved to ") + describe(moved)));
}

// Selects a marker as a click on it does.
void TestAddFrontDlg::selectMarker(addFrontDlg &editor, int number)
{
    MkMarker *marker = rowNumbered(editor, number)->getMarker();
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(3, 3), marker->mapToGlobal(QPoint(3, 3)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(marker, &press);
}

// The frame the stored numbers are measured in is the same on every screen, DPI and scaling: the
// stored marks show at their place on the photo, a mark placed here is stored in that frame, and the
// marks picture has its size. (Run at 96, 120 and 144 dpi.)
void TestAddFrontDlg::referenceFrameIsFixed()
{
    ScriptedMessageBoxes boxes;
    addFrontDlg &editor = *openEditor(true, wideScreen, landscapePicture());
    QCOMPARE(rowNumbers(editor), QList<int>({ 1, 2, 4 }));
    const QRect shown = shownPhoto(editor);
    const QList<QRect> stored { QRect(430, 250, 160, 80), QRect(700, 160, 140, 95),
        QRect(380, 520, 140, 95) };
    const QList<int> numbers { 1, 2, 4 };
    for (int i = 0; i < numbers.size(); ++i) {
        const QRect found = rowNumbered(editor, numbers.at(i))->getMarker()->geometry();
        const QRectF expected = referenceToShown(stored.at(i), shown);
        QVERIFY2(within(found, expected, 1),
            qPrintable(QStringLiteral("mark %1 at %2, expected at %3 (photo shown at %4)")
                           .arg(numbers.at(i))
                           .arg(describe(found), describe(expected.toRect()), describe(shown))));
    }

    // Saved untouched (to an order of its own), the marks are the strings read.
    Config::order_id = QStringLiteral("6301");
    QCOMPARE(savedMarks(editor), storedMarks);
    QCOMPARE(QImageReader(m_order + QStringLiteral("marks/") + photoName).size(), QSize(1158, 772));

    // A mark placed here is stored where it lies on the photo, in the reference frame.
    QCOMPARE(addMarker(editor), 3);
    placeOnPhoto(editor, 3, QPointF(0.25, 0.5));
    const QStringList saved = savedMarks(editor);
    QCOMPARE(saved.size(), 4);
    const QStringList corner = saved.at(2).section(QLatin1Char('-'), 0, 0).split(QLatin1Char(','));
    QCOMPARE(corner.size(), 4);
    const QRect placed(
        corner.at(0).toInt(), corner.at(1).toInt(), corner.at(2).toInt(), corner.at(3).toInt());
    QVERIFY2(within(placed, QRectF(0.25 * 1158, 35 + 0.5 * 772, 140, 95), 2), qPrintable(saved.at(2)));
}

void TestAddFrontDlg::markNumbersReadableOnAnyScreen_data()
{
    scaledScreens();
}

// On a small or scaled screen each marker, stored or new, shows its number whole, in proportion to
// the photo.
void TestAddFrontDlg::markNumbersReadableOnAnyScreen()
{
    QFETCH(QSize, screen);
    ScriptedMessageBoxes boxes;
    addFrontDlg &editor = *openEditor(true, screen, landscapePicture());
    QCOMPARE(addMarker(editor, "square"), 3);
    QCOMPARE(addMarker(editor, "ellipse"), 5);
    const qreal scale = qreal(shownPhoto(editor).width()) / referencePhoto.width();
    for (int number : rowNumbers(editor)) {
        const MarkerNumber shown = markerNumber(rowNumbered(editor, number)->getMarker());
        QVERIFY2(shown.readable(qFloor(50 * scale)),
            qPrintable(shown.describe() + QStringLiteral(" at scale %1").arg(scale)));
    }
}

void TestAddFrontDlg::marksPictureIsTheReferenceOne_data()
{
    scaledScreens();
}

// Saved on a small or scaled screen, the marks picture is the one a 1920 x 1080 screen at 100 % saves:
// the photo at the reference size with each marker drawn as large as it is stored, the selected one
// with its dotted border.
void TestAddFrontDlg::marksPictureIsTheReferenceOne()
{
    QFETCH(QSize, screen);
    ScriptedMessageBoxes boxes;
    static int serial = 0;
    Config::order_id = QString::number(6200 + ++serial);
    const QString marksPicture = m_order + QStringLiteral("marks/") + photoName;

    addFrontDlg *wide = openEditor(true, wideScreen);
    drawThreeMarks(*wide);
    if (QTest::currentTestFailed())
        return;
    selectMarker(*wide, 2);
    const QStringList stored = savedMarks(*wide);
    QCOMPARE(stored.size(), 3);
    const QImage reference(marksPicture);
    QCOMPARE(reference.size(), QSize(1158, 772));
    delete m_editor.data();

    addFrontDlg *other = openEditor(true, screen);
    QCOMPARE(rowNumbers(*other), QList<int>({ 1, 2, 3 }));
    selectMarker(*other, 2);
    QFile::remove(marksPicture);
    QCOMPARE(savedMarks(*other), stored);
    const QImage saved(marksPicture);
    QCOMPARE(saved.size(), reference.size());
    const int differing = differingPixels(saved, reference);
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

void TestAddFrontDlg::lostSaveAnswerAsksTheServer_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("boxes");
    const QString lost = QStringLiteral("网络请求错误\n服务器 1 秒无应答");
    // The stand-in stores the marks at once and answers after the client gave up: they are saved.
    QTest::newRow("stored, answered late") << "stored" << QStringList { lost, "保存成功" };
    // A server that takes the post and never answers stores nothing.
    QTest::newRow("not stored") << "not stored" << QStringList { lost, "保存失败，请重新保存！" };
    // Then what the server holds cannot be told either: the one question, answered "稍后".
    QTest::newRow("not stored, asking fails")
        << "asking fails" << QStringList { lost, "网络请求错误\n502", cannotTell() };
    // Stored, but the marks read back come without their list: that cannot tell, and is not
    // announced as a failure.
    QTest::newRow("stored, asked without the marks") << "unconfirmed" << QStringList { lost, cannotTell() };
}

// A save whose answer was lost may have been stored: the editor asks the server what it holds before
// the marks can be sent again, and says they were not saved only when the server does not hold them.
void TestAddFrontDlg::lostSaveAnswerAsksTheServer()
{
    QFETCH(QString, ending);
    QFETCH(QStringList, boxes);
    ScriptedMessageBoxes shown;
    const ShortTransferTimeout timeout(1000);
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    CannedHttpServer refusing(502, QByteArray("{}"));
    static int serial = 0;
    Config::order_id = QString::number(6400 + ++serial);
    addFrontDlg &editor = *openEditor();
    QPointer<addFrontDlg> guard(&editor);
    QSignalSpy need(&editor, &addFrontDlg::sendNeedMessage);
    QCOMPARE(addMarker(editor), 1);
    addMarker(editor);
    const bool reachesServer = ending == QLatin1String("stored") || ending == QLatin1String("unconfirmed");
    if (reachesServer)
        QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 3000));
    else
        Config::url_post_imgMarks = silent.url();
    CannedHttpServer withoutMarks(200, QByteArray(R"({"code":"1"})"));
    const bool cannotBeTold
        = ending == QLatin1String("asking fails") || ending == QLatin1String("unconfirmed");
    if (ending == QLatin1String("asking fails"))
        Config::url_get_imgMarks = refusing.url();
    if (ending == QLatin1String("unconfirmed"))
        Config::url_get_imgMarks = withoutMarks.url();
    // The question, where it comes, is answered "稍后": looking again would ask the same server.
    for (int i = 0; i < boxes.size(); ++i)
        shown.answerNext(QMessageBox::No);
    auto *save = editor.findChild<QPushButton *>(QStringLiteral("pushButton"));
    save->click();
    QTRY_COMPARE_WITH_TIMEOUT(shown.shown().size(), boxes.size(), 10000);
    QTest::qWait(100);
    if (reachesServer)
        QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 0));
    QCOMPARE(texts(shown), boxes);

    // The server was asked once more, after the save.
    QCOMPARE(m_server.recordsFor("order", "getorderpicmark").size(), cannotBeTold ? 1 : 2);
    const int saves = reachesServer ? 1 : 0;
    QCOMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), saves);
    QCOMPARE(rowNumbers(editor), QList<int>({ 1, 2 }));
    shown.clear();
    if (ending == QLatin1String("stored")) {
        QCOMPARE(need.size(), 1);
        QCOMPARE(requirementOf(photoName), QStringLiteral("已有2个标注"));
        QVERIFY(save->isEnabled());
        // Saved: closing asks nothing.
        QVERIFY(editor.close());
        QTRY_VERIFY(guard.isNull());
        QVERIFY(shown.shown().isEmpty());
        return;
    }
    QCOMPARE(need.size(), 0);
    QCOMPARE(requirementOf(photoName), QString());
    // The marks shown stay, to be sent again: never a window without a way forward.
    QVERIFY(save->isEnabled());
    QVERIFY(action(editor, "square")->isEnabled());
    if (cannotBeTold) {
        // Still unknown: the next 保存 asks the server first, and sends nothing without the answer.
        shown.answerNext(QMessageBox::No);
        shown.answerNext(QMessageBox::No);
        save->click();
        const QStringList again = ending == QLatin1String("asking fails")
            ? QStringList { "网络请求错误\n502", cannotTell() }
            : QStringList { cannotTell() };
        QTRY_COMPARE_WITH_TIMEOUT(shown.shown().size(), again.size(), 10000);
        QCOMPARE(texts(shown), again);
        expectNothingMore();
        QCOMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), saves);
        QVERIFY(save->isEnabled());
        shown.clear();
    }
    // Closing asks.
    shown.answerNext(QMessageBox::No);
    QVERIFY(editor.close());
    QCOMPARE(shown.shown().size(), 1);
    QCOMPARE(shown.shown().first().text, QStringLiteral("标注内容已经发生变化，是否保存？"));
}

void TestAddFrontDlg::editorOpenedAgainLooksUpBeforeSaving_data()
{
    QTest::addColumn<bool>("sendAnywayOnOpening"); // the answer to the question its read raises
    QTest::addColumn<bool>("sendAnyway"); // the answer to the question its 保存 raises
    QTest::newRow("not now") << false << false;
    QTest::newRow("sent anyway") << false << true;
    // Opening sends nothing: "仍然提交" there forgets nothing, and 保存 still asks first.
    QTest::newRow("sent anyway on opening, then not now") << true << false;
}

// A save is stored and its answer lost, and the marks read back cannot tell; the employee answers
// "稍后" and closes the editor. Opened again on the same photo, the editor knows at once, and its
// 保存 asks the server before anything goes: only "仍然提交" sends the marks.
void TestAddFrontDlg::editorOpenedAgainLooksUpBeforeSaving()
{
    QFETCH(bool, sendAnywayOnOpening);
    QFETCH(bool, sendAnyway);
    ScriptedMessageBoxes shown;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer withoutMarks(200, QByteArray(R"({"code":"1"})"));
    static int serial = 0;
    Config::order_id = QString::number(6500 + ++serial);
    addFrontDlg &first = *openEditor();
    QPointer<addFrontDlg> firstGuard(&first);
    addMarker(first);
    addMarker(first);
    QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 2500));
    Config::url_get_imgMarks = withoutMarks.url();
    shown.answerNext(QMessageBox::No);
    shown.answerNext(QMessageBox::No);
    first.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QTRY_COMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), 1);
    QVERIFY(m_server.holdAnswers(Config::url_post_imgMarks, 0));
    QTRY_COMPARE_WITH_TIMEOUT(shown.shown().size(), 2, 10000);
    QCOMPARE(shown.shown().last().text, cannotTell());
    shown.clear();
    shown.answerNext(QMessageBox::No);
    QVERIFY(first.close());
    QTRY_VERIFY(firstGuard.isNull());
    shown.clear();

    // Its read of the stored marks, the look at the server, cannot tell either.
    shown.answerNext(sendAnywayOnOpening ? QMessageBox::Ignore : QMessageBox::No);
    addFrontDlg &second = *openEditor();
    QCOMPARE(texts(shown), QStringList { cannotTell() });
    QVERIFY(UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Marks, photoName));
    shown.clear();
    QSignalSpy need(&second, &addFrontDlg::sendNeedMessage);
    addMarker(second);
    shown.answerNext(sendAnyway ? QMessageBox::Ignore : QMessageBox::No);
    second.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    if (!sendAnyway) {
        QTRY_COMPARE_WITH_TIMEOUT(shown.shown().size(), 1, 10000);
        QCOMPARE(texts(shown), QStringList { cannotTell() });
        expectNothingMore();
        QCOMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), 1);
        QCOMPARE(need.size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(need.size(), 1, 10000);
    QCOMPARE(texts(shown), (QStringList { cannotTell(), "保存成功" }));
    QCOMPARE(m_server.recordsFor("order", "updateorderpicmark").size(), 2);
    QVERIFY(!UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::Marks, photoName));
}

QTEST_MAIN(TestAddFrontDlg)
#include "tst_addfrontdlg.moc"
