#include "core/config.h"
#include "delivery/uploadrequest.h"
#include "testutils.h"
#include "uploadorder.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace
{
// Keeps the bytes of one request as they came over the wire and answers {}.
class WireCapture : public QTcpServer
{
public:
    WireCapture() { listen(QHostAddress::LocalHost, 0); }
    QByteArray request;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            request += socket->readAll();
            const int end = request.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = request.left(end).toLower();
            const int at = head.indexOf("content-length:");
            const int length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
            if (request.size() < end + 4 + length)
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                          "Connection: close\r\n\r\n{}");
            socket->disconnectFromHost();
        });
    }
};

struct Part {
    QList<QByteArray> headers;
    QByteArray body;
};

QList<Part> partsOf(const QByteArray &request)
{
    const int end = request.indexOf("\r\n\r\n");
    const QByteArray head = request.left(end);
    const int at = head.indexOf("boundary=");
    QByteArray boundary = head.mid(at + 9, head.indexOf("\r\n", at) - at - 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray body = request.mid(end + 4);
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    int from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        from += 2; // the line break after the delimiter
        const int next = body.indexOf("\r\n" + delimiter, from);
        const QByteArray whole = body.mid(from, next - from);
        const int split = whole.indexOf("\r\n\r\n");
        Part part;
        part.headers = whole.left(split).split('\n');
        for (QByteArray &line : part.headers)
            line = line.trimmed();
        part.body = whole.mid(split + 4);
        parts.append(part);
        from = next < 0 ? -1 : next + 2;
    }
    return parts;
}
} // namespace

class TestUploadRequest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void partsOnTheWire_data();
    void partsOnTheWire();
    void fileThatCannotBeOpened();
    void kindByFolder_data();
    void kindByFolder();
    void judgement_data();
    void judgement();

private:
    TestSandbox m_sandbox;
};

void TestUploadRequest::initTestCase()
{
    Config::token = QStringLiteral("0123456789abcdef0123456789abcdef");
}

void TestUploadRequest::partsOnTheWire_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("finished photo") << "成品缩略图/IMG_7.JPG" << QByteArray() << QByteArray("IMG_7.jpg");
    QTest::newRow("mark") << "marks/m1.jpg" << QByteArray("2") << QByteArray("m1.jpg");
    QTest::newRow("crop") << "crops/c1.jpg" << QByteArray("3") << QByteArray("c1.jpg");
    QTest::newRow("quote in the name") << "marks/a\"b.jpg" << QByteArray("2") << QByteArray("a%22b.jpg");
}

void TestUploadRequest::partsOnTheWire()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, name);
    UploadOrder order(m_sandbox.filePath(QStringLiteral("wire/")));
    const QString path = order.path(relative);
    UploadOrder::writePicture(path, Qt::red, QSize(300, 200));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    WireCapture wire;
    Config::url_uploadimgurl = QStringLiteral("http://127.0.0.1:%1/index.php?g=Publicapi&m=upload&a=plupload")
                                   .arg(wire.serverPort());
    QNetworkAccessManager manager;
    QNetworkReply *reply = UploadRequest::post(&manager, path, 12);
    QVERIFY(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QVERIFY(UploadRequest::succeeded(reply->error(), reply->readAll()));
    reply->deleteLater();

    const QByteArray head = wire.request.left(wire.request.indexOf("\r\n\r\n"));
    QVERIFY(head.startsWith("POST /index.php?g=Publicapi&m=upload&a=plupload HTTP/1.1\r\n"));
    QVERIFY(head.contains("\r\nContent-Type: multipart/form-data; boundary="));
    QVERIFY(!wire.request.contains(Config::token.toLatin1()));

    const QList<Part> parts = partsOf(wire.request);
    QList<QByteArray> expected;
    if (!type.isEmpty())
        expected << "type";
    expected << name << "orderpayforkey"
             << "application"
             << "shopid"
             << "booktime"
             << "imageindex"
             << "servicetimes"
             << "order_photo_id"
             << "order_sample_infoid"
             << "orderid"
             << "upload_personid";
    QCOMPARE(parts.size(), expected.size());
    for (int i = 0; i < parts.size(); ++i) {
        const Part &part = parts.at(i);
        // Exactly two headers, the content type first.
        QCOMPARE(part.headers.size(), 2);
        const bool isFile = expected.at(i) == name;
        QCOMPARE(part.headers.at(0),
            isFile ? QByteArray("Content-Type: image/jpg") : QByteArray("Content-Type: text/plain"));
        QByteArray disposition = "Content-Disposition: form-data; name=\"" + expected.at(i) + '"';
        if (isFile)
            disposition += "; filename=\"" + UploadRequest::quotedParameter(path) + '"';
        QCOMPARE(part.headers.at(1), disposition);
    }
    if (!type.isEmpty())
        QCOMPARE(parts.at(0).body, type);
    QCOMPARE(parts.at(type.isEmpty() ? 0 : 1).body, bytes);
    QCOMPARE(parts.at(parts.size() - 6).body, QByteArray("12"));
    QCOMPARE(parts.last().body, Config::manager_id.toUtf8());
}

void TestUploadRequest::fileThatCannotBeOpened()
{
    QNetworkAccessManager manager;
    QVERIFY(!UploadRequest::post(&manager, m_sandbox.filePath(QStringLiteral("nowhere/x.jpg")), 0));
}

void TestUploadRequest::kindByFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    const int photo = int(UploadRequest::Kind::FinishedPhoto);
    QTest::newRow("thumbnail") << "/Volumes/s/XP1/成品缩略图/1.jpg" << photo;
    QTest::newRow("mark") << "/Volumes/s/XP1/marks/1.jpg" << int(UploadRequest::Kind::Mark);
    QTest::newRow("crop") << "/Volumes/s/XP1/crops/1.jpg" << int(UploadRequest::Kind::Crop);
    QTest::newRow("order under a folder named like marks")
        << "/Volumes/Landmarks/XP1/成品缩略图/1.jpg" << photo;
    QTest::newRow("photo named like crops") << "/Volumes/s/XP1/成品缩略图/crops_marks.jpg" << photo;
}

void TestUploadRequest::kindByFolder()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(int(UploadRequest::kindOf(path)), kind);
}

void TestUploadRequest::judgement_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sent");
    const int none = QNetworkReply::NoError;
    QTest::newRow("empty object") << none << QByteArray("{}") << true;
    QTest::newRow("object with other keys") << none << QByteArray(R"({"url":"a.jpg"})") << true;
    QTest::newRow("code 1") << none << QByteArray(R"({"code":"1"})") << true;
    QTest::newRow("code 0") << none << QByteArray(R"({"code":"0","message":"x"})") << false;
    QTest::newRow("code of another type") << none << QByteArray(R"({"code":1})") << false;
    QTest::newRow("array") << none << QByteArray("[]") << false;
    QTest::newRow("html") << none << QByteArray("<html></html>") << false;
    QTest::newRow("empty body") << none << QByteArray() << false;
    QTest::newRow("server error") << int(QNetworkReply::InternalServerError) << QByteArray("{}") << false;
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << QByteArray() << false;
}

void TestUploadRequest::judgement()
{
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    QFETCH(bool, sent);
    QCOMPARE(UploadRequest::succeeded(QNetworkReply::NetworkError(error), body), sent);
}

QTEST_MAIN(TestUploadRequest)
#include "tst_uploadrequest.moc"
