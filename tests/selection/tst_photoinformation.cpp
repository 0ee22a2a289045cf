/*
 * Checks that PhotoInformation::fromReply turns a parsed JSON reply into photo records and two
 * lists of video paths. Each test builds a reply object from literal JSON through reply() and
 * calls fromReply. It then compares each record's name, crop rectangle, ellipse flag and
 * requirement text, or the video lists, against expected values. The data-driven slots take their
 * rows from their _data partners, so every row runs the same checks.
 */
#include "selection/photoinformation.h"

#include <QJsonDocument>
#include <QtTest>

namespace
{
QJsonObject reply(const char *json)
{
    // Malformed JSON yields an empty object here, so a typo in a test string shows up as missing
    // fields rather than as a parse error.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

class TestPhotoInformation : public QObject
{
    Q_OBJECT
private slots:
    void oneRecord_data();
    void oneRecord();
    void videosInReplyOrder();
    void wrongShapesReadAsNothing_data();
    void wrongShapesReadAsNothing();
};

void TestPhotoInformation::oneRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("ellipse");
    QTest::addColumn<QString>("requirement");

    // Only pictype "0" gives a rectangle. The requirement text follows the mark array, and descr
    // does not feed into it.
    QTest::newRow("rectangle, three marks, descr ignored")
        << R"({"picname": "a.jpg", "descr": "别的文字", "pictype": "0", "picx": "10", "picy": "20",
               "picwidth": "300", "picheight": "200", "mark": ["1", "2", "3"]})"
        << QRect(10, 20, 300, 200) << false << QStringLiteral("已有3个标注");
    QTest::newRow("ellipse by 1")
        << R"({"picname": "a.jpg", "pictype": "1", "picx": "0", "picy": "0", "picwidth": "5", "picheight": "7"})"
        << QRect(0, 0, 5, 7) << true << QString();
    QTest::newRow("empty pictype is an ellipse")
        << R"({"picname": "a.jpg", "pictype": ""})" << QRect(0, 0, 0, 0) << true << QString();
    QTest::newRow("missing pictype is an ellipse")
        << R"({"picname": "a.jpg", "mark": []})" << QRect(0, 0, 0, 0) << true << QString();
    // Coordinates are read only from JSON strings. picx 15 and picwidth 400, sent as numbers,
    // become 0, while the string fields keep 25 and 300.
    QTest::newRow("numbers sent as numbers read as 0")
        << R"({"picname": "a.jpg", "pictype": "0", "picx": 15, "picy": "25", "picwidth": 400, "picheight": "300"})"
        << QRect(0, 25, 0, 300) << false << QString();
    // A string is kept only when it parses as a whole integer, with leading space allowed. " 9"
    // gives 9, but "1x", "2.5" and "" give 0.
    QTest::newRow("text that is no number reads as 0")
        << R"({"picname": "a.jpg", "pictype": "0", "picx": "1x", "picy": "2.5", "picwidth": "", "picheight": " 9"})"
        << QRect(0, 0, 0, 9) << false << QString();
    // A size of 1000 is accepted, while 1001 in a later row drops the whole crop.
    QTest::newRow("the whole frame")
        << R"({"picname": "a.jpg", "pictype": "0", "picx": "0", "picy": "0", "picwidth": "1000", "picheight": "1000"})"
        << QRect(0, 0, 1000, 1000) << false << QString();
    // An x of 2147483647 plus a width of 2 goes past int's maximum, so the crop is dropped instead
    // of wrapping around.
    QTest::newRow("corner beyond int's reach ignores the crop")
        << R"({"picname": "a.jpg", "pictype": "0", "picx": "2147483647", "picy": "0", "picwidth": "2", "picheight": "2"})"
        << QRect() << false << QString();
    QTest::newRow("size beyond the frame ignores the crop")
        << R"({"picname": "a.jpg", "pictype": "0", "picx": "10", "picy": "10", "picwidth": "1001", "picheight": "5"})"
        << QRect() << false << QString();
    QTest::newRow("negative size ignores the crop")
        << R"({"picname": "a.jpg", "pictype": "0", "picx": "10", "picy": "10", "picwidth": "-2147483648", "picheight": "5"})"
        << QRect() << false << QString();
    QTest::newRow("mark not an array")
        << R"({"picname": "a.jpg", "pictype": "0", "mark": "3"})" << QRect(0, 0, 0, 0) << false << QString();
}

void TestPhotoInformation::oneRecord()
{
    QFETCH(QString, record);
    QFETCH(QRect, crop);
    QFETCH(bool, ellipse);
    QFETCH(QString, requirement);
    // %1 splices the row's record into orderpicdescr as its only entry, so exactly one record is
    // expected back.
    const PhotoInformation information = PhotoInformation::fromReply(
        reply(QStringLiteral(R"({"code": "1", "orderpicdescr": [%1]})").arg(record).toUtf8().constData()));
    QCOMPARE(information.records.size(), 1);
    const Image &photo = information.records.first();
    QCOMPARE(photo.GetImageName(), QStringLiteral("a.jpg"));
    QCOMPARE(photo.GetTrimrc(), crop);
    QCOMPARE(photo.isEllipse(), ellipse);
    QCOMPARE(photo.GetStrneed(), requirement);
}

void TestPhotoInformation::videosInReplyOrder()
{
    // The raw string holds JSON escapes, so each path decodes to two leading backslashes, which
    // matches the C++ literals below.
    const PhotoInformation information = PhotoInformation::fromReply(reply(R"({"code": "1",
        "shipai": [{"videopath": "\\\\nas\\v\\1.mp4"}, {"videopath": "\\\\nas\\v\\2.mp4"}],
        "jingxiu": [{"videopath": "\\\\nas\\v\\3.mp4"}]})"));
    QCOMPARE(information.testVideoPaths, (QStringList { "\\\\nas\\v\\1.mp4", "\\\\nas\\v\\2.mp4" }));
    QCOMPARE(information.retouchVideoPaths, (QStringList { "\\\\nas\\v\\3.mp4" }));
    // Without an orderpicdescr key, video lists alone produce no records.
    QVERIFY(information.records.isEmpty());
}

void TestPhotoInformation::wrongShapesReadAsNothing_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("records");
    QTest::newRow("lists missing") << R"({"code": "1"})" << 0;
    QTest::newRow("lists of the wrong type")
        << R"({"code": "1", "orderpicdescr": "x", "shipai": {}, "jingxiu": 3})" << 0;
    QTest::newRow("null lists") << R"({"code": "1", "orderpicdescr": null, "shipai": null})" << 0;
    // An entry that is not an object still counts as a record, with nothing in it.
    QTest::newRow("entry not an object")
        << R"({"code": "1", "orderpicdescr": [7, {"picname": "b.jpg"}]})" << 2;
}

void TestPhotoInformation::wrongShapesReadAsNothing()
{
    QFETCH(QString, json);
    QFETCH(int, records);
    // No row has valid shipai or jingxiu arrays, so both video lists must stay empty whatever the
    // record count is.
    const PhotoInformation information = PhotoInformation::fromReply(reply(json.toUtf8().constData()));
    QCOMPARE(information.records.size(), records);
    QVERIFY(information.testVideoPaths.isEmpty());
    QVERIFY(information.retouchVideoPaths.isEmpty());
}

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPhotoInformation)
#include "tst_photoinformation.moc"
