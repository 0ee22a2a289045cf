#include "core/config.h"
#include "core/formpost.h"
#include "selection/n8exchange.h"
#include "testutils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace
{
// The order's N8 folder as the server names it, and where it lies under the test's share.
const QString ServerFolder = QStringLiteral("\\\\nas\\photos\\N8\\旗舰店\\XP100001");
// The parent of ServerFolder; demoInfo builds the renamed folder's server path under it.
const QString ServerRoot = QStringLiteral("\\\\nas\\photos\\N8\\旗舰店");

// Reply data for order XP100001 with two goods. Each good's four strings are id, name, width and
// height, in the order productListBytes shows them written.
N8FolderInfo demoInfo()
{
    N8FolderInfo info;
    info.folderPath = ServerFolder;
    info.firstArgument = ServerFolder;
    // The renamed folder in server form: the "[已选]" prefix placed before the directory name under
    // the same root.
    info.finishedArgument = ServerRoot + QStringLiteral("\\[已选]XP100001");
    info.rootPath = ServerRoot;
    info.dirName = QStringLiteral("XP100001");
    info.goods = { { QStringLiteral("70001"), QStringLiteral("婚纱水晶相册"), QStringLiteral("30"),
                       QStringLiteral("30") },
        { QStringLiteral("70005"), QStringLiteral("油画框"), QStringLiteral("24"), QStringLiteral("36") } };
    return info;
}
} // namespace

class TestN8Exchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productListBytes();
    void productListEdges_data();
    void productListEdges();
    void productFileIsWrittenOnceAndWhole();
    void productFileFailureLeavesNothing();
    void productFileFolderThatCannotBeMade();
    void argumentFollowsTheFinishedFolder_data();
    void argumentFollowsTheFinishedFolder();
    void serverFoldersAreConfined_data();
    void serverFoldersAreConfined();
    void refusedFolderStartsNothing();
    void refusedResultFolder();
    void linkedFoldersAreConfined_data();
    void linkedFoldersAreConfined();
    void programThatCannotStart_data();
    void programThatCannotStart();
    void runningProgramIsNotStartedTwice();
    void standInProgramLaysOutTheOrder();
    void standInProgramWithResultJson();
    void resultFolderChoice();
    void unfinishedLayoutIsRefused();
    void finishedFolderCountsWithALayout_data();
    void finishedFolderCountsWithALayout();
    void resultJsonIsTakenWhole();
    void unreadableResults_data();
    void unreadableResults();
    void productComments_data();
    void productComments();
    void photoCount();
    void itemRemark();
    void bodiesInFieldOrder();
    void standInServesTheFolderAndTakesTheSync();

private:
    // Local mirrors of the server paths: ServerRoot maps to share()/photos/N8/旗舰店, so the host
    // part of \\nas\... is dropped and the rest follows with forward slashes.
    QString share() const { return m_sandbox->filePath(QStringLiteral("share")); }
    QString plainFolder() const { return share() + QStringLiteral("/photos/N8/旗舰店/XP100001"); }
    QString finishedFolder() const { return share() + QStringLiteral("/photos/N8/旗舰店/[已选]XP100001"); }
    QString productFile() const { return plainFolder() + QStringLiteral("/选版结果/VgProduct.data"); }
    QStringList startedArguments() const;
    void makeOrderFolder(int photos);
    bool runToEnd(QProcess &process);

    TestSandbox *m_sandbox = nullptr;
    ScriptedMessageBoxes *m_boxes = nullptr;
    QWidget *m_panel = nullptr;
    QString m_argsLog;
};

void TestN8Exchange::initTestCase()
{
    // Registered so that QSignalSpy can hold the ExitStatus argument of QProcess::finished.
    qRegisterMetaType<QProcess::ExitStatus>();
    // Global ids read by infoBody and resultBody; they are set once for the whole run.
    Config::order_id = QStringLiteral("5001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("1");
    Config::manager_id = QStringLiteral("3009");
}

void TestN8Exchange::init()
{
    m_sandbox = new TestSandbox;
    m_boxes = new ScriptedMessageBoxes;
    m_panel = new QWidget;
    // mountRoot points into this test's sandbox; cleanup restores "/Volumes".
    Config::mountRoot = share();
    Config::n8ProgramPath = QStringLiteral(N8_STANDIN);
    // The plain order folder exists at the start of every test; tests that need it gone rename or
    // remove it.
    QDir().mkpath(plainFolder());
    // The stand-in program finds the share through the client's settings file.
    const QString settings = m_sandbox->filePath(QStringLiteral("xuanpian.ini"));
    {
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(QStringLiteral("share/mountRoot"), share());
    }
    qputenv("XUANPIAN_SETTINGS", settings.toLocal8Bit());
    m_argsLog = m_sandbox->filePath(QStringLiteral("n8-arguments.txt"));
    qputenv("N8STANDIN_ARGS_LOG", m_argsLog.toLocal8Bit());
    qunsetenv("N8STANDIN_RESULT_JSON");
    qunsetenv("N8STANDIN_DELAY_MS");
}

void TestN8Exchange::cleanup()
{
    delete m_panel;
    delete m_boxes;
    delete m_sandbox;
    // Restores the globals that init changed, so later tests start from the same values.
    Config::mountRoot = QStringLiteral("/Volumes");
    Config::n8ProgramPath.clear();
}

QStringList TestN8Exchange::startedArguments() const
{
    // A missing log gives an empty list, which the tests that start nothing rely on.
    const QString log = QString::fromUtf8(readTestFile(m_argsLog));
    return log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestN8Exchange::makeOrderFolder(int photos)
{
    for (int i = 0; i < photos; ++i)
        QVERIFY(writeTestFile(plainFolder() + QStringLiteral("/照片/IMG_%1.jpg").arg(1001 + i), "jpeg"));
}

bool TestN8Exchange::runToEnd(QProcess &process)
{
    // A process that has already ended has no finished signal left to catch, so NotRunning is
    // accepted at once. One that was never started also reads as NotRunning with exit code 0 and
    // NormalExit. The wait gives up after 10 s.
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    return (process.state() == QProcess::NotRunning || finished.wait(10000))
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void TestN8Exchange::productListBytes()
{
    const QList<N8Goods> goods = { { QStringLiteral("70001"), QStringLiteral("水晶相册&摆台"),
                                       QStringLiteral("30"), QStringLiteral("40") },
        { QStringLiteral("70002"), QStringLiteral("<精修>单张"), QString(), QStringLiteral("10") } };
    // Expected bytes: UTF-8 with no BOM, LF line ends only, '&', '<' and '>' escaped, an empty
    // width kept as an empty element, and a fixed Time attribute, so the output does not depend on
    // the clock.
    const QByteArray expected
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<n8vg_prdlist version=\"1.0\" Time=\"2020-10-26 16:14:14\">\n"
                         "<n8vg_product>\n<id>70001</id>\n<name>水晶相册&amp;摆台</name>\n"
                         "<width>30</width>\n<height>40</height>\n<items/>\n</n8vg_product>\n"
                         "<n8vg_product>\n<id>70002</id>\n<name>&lt;精修&gt;单张</name>\n"
                         "<width></width>\n<height>10</height>\n<items/>\n</n8vg_product>\n"
                         "</n8vg_prdlist>\n")
              .toUtf8();
    const QByteArray written = N8Exchange::productList(goods);
    QCOMPARE(written, expected);
    QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!written.contains('\r'));
    QDomDocument document;
    // The list parses as XML, and the escaped name reads back with its '&'.
    QVERIFY(document.setContent(written));
    QCOMPARE(document.documentElement().firstChildElement().firstChildElement(QStringLiteral("name")).text(),
        QStringLiteral("水晶相册&摆台"));
}

void TestN8Exchange::productListEdges_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("expectedProducts");
    // An empty or missing "goods" array yields only the header and the closing tag.
    QTest::newRow("no goods") << QByteArray(R"({"goods": []})") << QByteArray();
    QTest::newRow("goods missing") << QByteArray(R"({})") << QByteArray();
    // JSON numbers give empty text: goodid 7 and width 30 are numbers, so id and width come out
    // empty, while "long" as the string "20" fills height.
    QTest::newRow("numbers read as empty")
        << QByteArray(R"({"goods": [{"goodid": 7, "goodname": "框", "width": 30, "long": "20"}]})")
        << QByteArray("<n8vg_product>\n<id></id>\n<name>\xE6\xA1\x86</name>\n<width></width>\n"
                      "<height>20</height>\n<items/>\n</n8vg_product>\n");
    // Characters XML 1.0 forbids (U+0000, U+000B, U+0001, U+001F) are removed, while the tab,
    // which XML allows, stays.
    QTest::newRow("characters XML does not allow left out")
        << QByteArray(
               R"({"goods": [{"goodid": "7\u0000", "goodname": "\u000b框\u0001\u001f架\t", "long": "20"}]})")
        << QByteArray("<n8vg_product>\n<id>7</id>\n<name>\xE6\xA1\x86\xE6\x9E\xB6\t</name>\n<width></width>\n"
                      "<height>20</height>\n<items/>\n</n8vg_product>\n");
}

void TestN8Exchange::productListEdges()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, expectedProducts);
    // The goods come from a parsed reply, as in real use.
    const N8FolderInfo info = N8FolderInfo::fromReply(QJsonDocument::fromJson(reply).object());
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<n8vg_prdlist version=\"1.0\" Time=\"2020-10-26 16:14:14\">\n";
    const QByteArray written = N8Exchange::productList(info.goods);
    QCOMPARE(written, head + expectedProducts + "</n8vg_prdlist>\n");
    // Reading to the end with QXmlStreamReader confirms that the output is well formed.
    QXmlStreamReader reader(written);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
}

void TestN8Exchange::productFileIsWrittenOnceAndWhole()
{
    N8FolderInfo info = demoInfo();
    QProcess process;
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.launch(info, &process));
    QVERIFY(runToEnd(process));
    // The stand-in renamed the folder; the list it found was the one written for this run.
    QVERIFY(QFileInfo::exists(finishedFolder()));
    // Renamed back so that productFile(), which lies under the plain folder, names the written
    // list again.
    QDir().rename(finishedFolder(), plainFolder());
    const QString written = productFile();
    QDomDocument document;
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(document.setContent(&file));
    QCOMPARE(document.documentElement().elementsByTagName(QStringLiteral("n8vg_product")).size(), 2);
    file.close();

    // Direct: the exact bytes, and nothing beside them.
    QVERIFY(QDir(QFileInfo(written).path()).removeRecursively());
    QCOMPARE(N8Exchange::createFile(QFileInfo(written).path(), written, N8Exchange::productList(info.goods)),
        N8Exchange::FileOutcome::Created);
    QCOMPARE(readTestFile(written), N8Exchange::productList(info.goods));
    // QDir::Hidden is included so that a leftover hidden temporary file would show up; only
    // VgProduct.data may be present.
    QCOMPARE(QDir(QFileInfo(written).path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { "VgProduct.data" });

    // A second run leaves what is there alone, even when the goods changed on the server.
    QVERIFY(writeTestFile(written, "<n8vg_prdlist>laid out by N8</n8vg_prdlist>"));
    info.goods.removeLast();
    QCOMPARE(N8Exchange::createFile(QFileInfo(written).path(), written, N8Exchange::productList(info.goods)),
        N8Exchange::FileOutcome::AlreadyThere);
    // A full run does not overwrite the file either.
    QVERIFY(exchange.launch(info, &process));
    QVERIFY(runToEnd(process));
    QDir().rename(finishedFolder(), plainFolder());
    QVERIFY(readTestFile(written).contains("laid out by N8"));
    // None of these steps shows a message box.
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestN8Exchange::productFileFailureLeavesNothing()
{
    // A name so long that the temporary file beside it cannot be made, whoever runs the test.
    const QString dir = m_sandbox->filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkpath(dir));
    const QString file = dir + QLatin1Char('/') + QString(240, QLatin1Char('v'));
    QString failure;
    QCOMPARE(
        N8Exchange::createFile(dir, file, "<n8vg_prdlist/>\n", &failure), N8Exchange::FileOutcome::Failed);
    QVERIFY(!failure.isEmpty());
    QVERIFY(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestN8Exchange::productFileFolderThatCannotBeMade()
{
    // Once N8 has renamed the order's folder, the result folder cannot be made in the old one: the
    // program is started all the same, on the finished folder.
    QDir().rename(plainFolder(), finishedFolder());
    QVERIFY(QDir().mkpath(finishedFolder() + QStringLiteral("/选版结果")));
    QVERIFY(writeTestFile(finishedFolder() + QStringLiteral("/选版结果/VgProduct.data"),
        N8Exchange::productList(demoInfo().goods)));
    QProcess process;
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.launch(demoInfo(), &process));
    QVERIFY(runToEnd(process));
    // launch does not recreate the plain folder.
    QVERIFY(!QFileInfo::exists(plainFolder()));
    // The program is given the finished folder's server path.
    QCOMPARE(startedArguments(), QStringList { QStringLiteral("n8vg://") + demoInfo().finishedArgument });
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestN8Exchange::argumentFollowsTheFinishedFolder_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("argument");
    QTest::newRow("not laid out") << false << QStringLiteral("n8vg://\\\\nas\\photos\\N8\\旗舰店\\XP100001");
    QTest::newRow("finished folder exists")
        << true << QStringLiteral("n8vg://\\\\nas\\photos\\N8\\旗舰店\\[已选]XP100001");
}

void TestN8Exchange::argumentFollowsTheFinishedFolder()
{
    QFETCH(bool, finished);
    QFETCH(QString, argument);
    if (finished)
        QVERIFY(QDir().mkpath(finishedFolder()));
    // programArgument picks the finished server path only when the finished folder exists locally.
    QCOMPARE(N8Exchange::programArgument(demoInfo(), plainFolder()), argument);

    // The server's text reaches the program as one argument, unmapped and unconverted.
    if (finished)
        QVERIFY(writeTestFile(finishedFolder() + QStringLiteral("/选版结果/VgProduct.data"), "<a/>"));
    QProcess process;
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.launch(demoInfo(), &process));
    // Only the logged argument matters here, so the process result is not checked.
    runToEnd(process);
    // Exactly one logged argument, equal to the server text with its backslashes and CJK
    // characters, rather than the local path.
    QCOMPARE(startedArguments(), QStringList { argument });
}

void TestN8Exchange::serverFoldersAreConfined_data()
{
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<bool>("accepted");
    // Both backslash and forward-slash share paths are accepted.
    QTest::newRow("share path") << ServerFolder << true;
    QTest::newRow("slashes") << QStringLiteral("//nas/photos/N8/XP1") << true;
    // Any "." or ".." part is refused wherever it stands, as is a ".." inside a path already under
    // a local mount root, and an empty path.
    QTest::newRow("dot-dot") << QStringLiteral("\\\\nas\\photos\\..\\..\\etc") << false;
    QTest::newRow("dot") << QStringLiteral("\\\\nas\\photos\\.\\N8") << false;
    QTest::newRow("dot-dot at the end") << QStringLiteral("\\\\nas\\photos\\N8\\..") << false;
    QTest::newRow("mount root escape") << QStringLiteral("/Volumes/../etc") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestN8Exchange::serverFoldersAreConfined()
{
    QFETCH(QString, serverPath);
    QFETCH(bool, accepted);
    // An empty result means the path was refused.
    const QString local = N8Exchange::localFolder(serverPath);
    QCOMPARE(!local.isEmpty(), accepted);
    if (accepted) {
        // An accepted folder lies under share() and has no trailing slash.
        QVERIFY(local.startsWith(share() + QLatin1Char('/')));
        QVERIFY(!local.endsWith(QLatin1Char('/')));
    }
}

void TestN8Exchange::refusedFolderStartsNothing()
{
    // share()/etc exists, so the refusal cannot be caused by a missing target.
    QVERIFY(QDir().mkpath(share() + QStringLiteral("/etc")));
    N8FolderInfo info = demoInfo();
    info.folderPath = QStringLiteral("\\\\nas\\photos\\..\\..\\etc");
    QProcess process;
    N8Exchange exchange(m_panel);
    // launch returns false and the process never starts.
    QVERIFY(!exchange.launch(info, &process));
    QCOMPARE(process.state(), QProcess::NotRunning);
    QVERIFY(startedArguments().isEmpty());
    // Nothing is created at the target, where the result folder would go.
    QVERIFY(!QFileInfo::exists(share() + QStringLiteral("/etc/选版结果")));
    // Taken literally, share()/photos/../../etc is the sandbox's own etc, which must not appear
    // either.
    QVERIFY(!QFileInfo::exists(m_sandbox->filePath(QStringLiteral("etc"))));
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, QStringLiteral("警告"));
    // The single warning names the refused server path.
    QVERIFY(m_boxes->shown().first().text.contains(info.folderPath));
}

void TestN8Exchange::refusedResultFolder()
{
    N8FolderInfo info = demoInfo();
    // A directory name made of ".." parts makes resultFolder refuse, with one box about the share.
    info.dirName = QStringLiteral("..\\..\\..");
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.resultFolder(info).isEmpty());
    QCOMPARE(m_boxes->shown().size(), 1);
    QVERIFY(m_boxes->shown().first().text.startsWith(QStringLiteral("N8选版文件夹不在共享目录内")));
}

void TestN8Exchange::linkedFoldersAreConfined_data()
{
    QTest::addColumn<QString>("linked");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<QString>("step");
    QTest::newRow("order folder out of the share") << "order" << true << "launch";
    QTest::newRow("result folder out of the share") << "results" << true << "launch";
    QTest::newRow("result folder elsewhere on the share") << "results" << false << "launch";
    QTest::newRow("finished folder out of the share") << "finished" << true << "fetch";
    QTest::newRow("finished folder elsewhere on the share") << "finished" << false << "fetch";
    QTest::newRow("finished result folder out of the share") << "finished results" << true << "fetch";
    QTest::newRow("marked order folder out of the share") << "order" << true << "fetch";
}

void TestN8Exchange::linkedFoldersAreConfined()
{
    QFETCH(QString, linked);
    QFETCH(bool, outside);
    QFETCH(QString, step);
    // What the link leads to: a folder with a finished layout, out of the share or elsewhere on it.
    const QString target = outside ? m_sandbox->filePath(QStringLiteral("outside"))
                                   : share() + QStringLiteral("/photos/elsewhere");
    const QByteArray json = "[{\"ordergoodid\":\"70001\"}]";
    // For the result-folder rows the link is itself the result folder, so the files go straight
    // into target; otherwise they go into target's result subfolder.
    const QString results
        = linked.endsWith(QLatin1String("results")) ? target : target + QStringLiteral("/选版结果");
    QVERIFY(writeTestFile(results + QStringLiteral("/result.json"), json));
    // result.json and the .ok mark make the target look like a finished layout, so only the
    // confinement check can refuse it.
    QVERIFY(writeTestFile(results + QStringLiteral("/XP100001.ok"), ""));
    QString link;
    // The link replaces the order folder itself, its result folder, the finished folder, or the
    // finished folder's result folder; the plain folder is removed first when it is replaced.
    if (linked == QLatin1String("order")) {
        QVERIFY(QDir(plainFolder()).removeRecursively());
        link = plainFolder();
    } else if (linked == QLatin1String("results")) {
        link = plainFolder() + QStringLiteral("/选版结果");
    } else if (linked == QLatin1String("finished")) {
        link = finishedFolder();
    } else {
        QVERIFY(QDir().mkpath(finishedFolder()));
        link = finishedFolder() + QStringLiteral("/选版结果");
    }
    // QFile::link makes a symbolic link on Unix-like systems.
    QVERIFY(QFile::link(target, link));

    N8Exchange exchange(m_panel);
    if (step == QLatin1String("launch")) {
        QProcess process;
        // launch succeeds only when the link stays inside the share.
        QCOMPARE(exchange.launch(demoInfo(), &process), !outside);
        runToEnd(process);
        // Nothing is written where the link leads out of the share.
        QCOMPARE(QFileInfo::exists(results + QLatin1Char('/') + N8Exchange::ProductFileName), !outside);
        QCOMPARE(startedArguments().size(), outside ? 0 : 1);
    } else {
        const QString folder = exchange.resultFolder(demoInfo());
        N8Result result;
        // readResult is tried only when resultFolder returned a folder.
        const bool read = !folder.isEmpty() && exchange.readResult(folder, &result);
        QCOMPARE(read, !outside);
        // n8resultdata is result.json's text, taken unchanged.
        QCOMPARE(result.n8resultdata.toUtf8(), outside ? QByteArray() : json);
    }
    if (outside) {
        QCOMPARE(m_boxes->shown().size(), 1);
        QVERIFY2(m_boxes->shown().first().text.startsWith(QStringLiteral("N8选版文件夹不在共享目录内")),
            qPrintable(m_boxes->shown().first().text));
    } else {
        QVERIFY(m_boxes->shown().isEmpty());
    }
}

void TestN8Exchange::programThatCannotStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("message");
    // "not set" and "missing" are used as they are; NOT_EXECUTABLE and FOLDER are placeholders
    // replaced by sandbox paths below.
    QTest::newRow("not set") << QString() << QStringLiteral("未设置N8选版程序");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/ViewGo")
                             << QStringLiteral("N8选版程序无法启动：");
    QTest::newRow("not executable") << QStringLiteral("NOT_EXECUTABLE")
                                    << QStringLiteral("N8选版程序无法启动：");
    QTest::newRow("a folder") << QStringLiteral("FOLDER") << QStringLiteral("N8选版程序无法启动：");
}

void TestN8Exchange::programThatCannotStart()
{
    QFETCH(QString, program);
    QFETCH(QString, message);
    if (program == QLatin1String("NOT_EXECUTABLE")) {
        program = m_sandbox->filePath(QStringLiteral("ViewGo"));
        // A shell script the test does not mark executable.
        QVERIFY(writeTestFile(program, "#!/bin/sh\nexit 0\n"));
    } else if (program == QLatin1String("FOLDER")) {
        program = m_sandbox->filePath(QStringLiteral("home"));
    }
    Config::n8ProgramPath = program;
    QProcess process;
    N8Exchange exchange(m_panel);
    QVERIFY(!exchange.launch(demoInfo(), &process));
    QCOMPARE(process.state(), QProcess::NotRunning);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, QStringLiteral("警告"));
    // Only the start of the text is compared; the reason for the failure may follow.
    QVERIFY2(m_boxes->shown().first().text.startsWith(message), qPrintable(m_boxes->shown().first().text));
    // The product list was still written whole: the next run finds it ready.
    QCOMPARE(readTestFile(productFile()), N8Exchange::productList(demoInfo().goods));
}

void TestN8Exchange::runningProgramIsNotStartedTwice()
{
    makeOrderFolder(3);
    qputenv("N8STANDIN_DELAY_MS", "1500");
    QProcess process;
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.launch(demoInfo(), &process));
    // The second launch also reports success but starts nothing: the log holds a single line.
    QVERIFY(exchange.launch(demoInfo(), &process));
    QVERIFY(runToEnd(process));
    QCOMPARE(startedArguments().size(), 1);
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestN8Exchange::standInProgramLaysOutTheOrder()
{
    makeOrderFolder(12);
    // A .txt file among the photos must not be counted.
    QVERIFY(writeTestFile(plainFolder() + QStringLiteral("/照片/说明.txt"), "x"));
    QProcess process;
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.launch(demoInfo(), &process));
    QVERIFY(runToEnd(process));

    const QString folder = exchange.resultFolder(demoInfo());
    QCOMPARE(folder, finishedFolder());
    N8Result result;
    QVERIFY(exchange.readResult(folder, &result));
    // yqnumber counts the 12 pictures, and the remark is built from the two products and the
    // twelve photos.
    QCOMPARE(result.yqnumber, 12);
    QCOMPARE(result.remark, QStringLiteral("N8选版完成：2个产品，12张照片"));
    // Without result.json, n8resultdata stays empty.
    QVERIFY(result.n8resultdata.isEmpty());
    const QJsonArray comments = QJsonDocument::fromJson(result.comments.toUtf8()).array();
    QCOMPARE(comments.size(), 2);
    const QJsonObject album = comments.at(0).toObject();
    // QJsonObject keys come back sorted.
    QCOMPARE(album.keys(), (QStringList { "comment", "id", "ordergoodid", "picnames" }));
    QCOMPARE(album.value(QStringLiteral("ordergoodid")).toString(), QStringLiteral("70001"));
    QCOMPARE(album.value(QStringLiteral("picnames")).toArray().size(), 10);
    QCOMPARE(
        album.value(QStringLiteral("picnames")).toArray().first().toString(), QStringLiteral("IMG_1001.jpg"));
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestN8Exchange::standInProgramWithResultJson()
{
    makeOrderFolder(4);
    qputenv("N8STANDIN_RESULT_JSON", "1");
    QProcess process;
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.launch(demoInfo(), &process));
    QVERIFY(runToEnd(process));
    N8Result result;
    QVERIFY(exchange.readResult(exchange.resultFolder(demoInfo()), &result));
    // With result.json present, comments is "[]", the count is 0 and the remark is empty; the
    // file's bytes go into n8resultdata unchanged.
    QCOMPARE(result.comments, QStringLiteral("[]"));
    QCOMPARE(result.yqnumber, 0);
    QVERIFY(result.remark.isEmpty());
    QCOMPARE(result.n8resultdata.toUtf8(),
        readTestFile(finishedFolder() + QStringLiteral("/选版结果/result.json")));
}

void TestN8Exchange::resultFolderChoice()
{
    N8Exchange exchange(m_panel);
    const QString results = plainFolder() + QStringLiteral("/选版结果");
    // The plain folder counts only with a "*.ok" mark in its result folder.
    QVERIFY(writeTestFile(results + QStringLiteral("/XP100001.OK"), ""));
    // The mark "XP100001.OK" counts although the pattern is lower case "*.ok".
    QCOMPARE(exchange.resultFolder(demoInfo()), plainFolder());
    // The finished folder wins without any mark, once N8 has left a layout in it.
    QVERIFY(writeTestFile(finishedFolder() + QStringLiteral("/选版结果/Item.data"), "<n8vg_itemlist/>"));
    QCOMPARE(exchange.resultFolder(demoInfo()), finishedFolder());
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestN8Exchange::unfinishedLayoutIsRefused()
{
    // The list as it was sent, with no mark, does not count as finished.
    QVERIFY(writeTestFile(productFile(), N8Exchange::productList(demoInfo().goods)));
    N8Exchange exchange(m_panel);
    QVERIFY(exchange.resultFolder(demoInfo()).isEmpty());
    QCOMPARE(m_boxes->shown().size(), 1);
    const MessageBox::Request box = m_boxes->shown().first();
    QCOMPARE(box.title, QStringLiteral("提醒"));
    QCOMPARE(box.text, QStringLiteral("选版未完成，无法同步选版信息"));
    // A reminder box with the Ok button only.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestN8Exchange::finishedFolderCountsWithALayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("counts");
    // A laid-out list has an items element with at least one item.
    const QByteArray laidOut = "<n8vg_prdlist><n8vg_product><id>70001</id><items><item><id>IMG_1001.jpg</id>"
                               "</item></items></n8vg_product></n8vg_prdlist>";
    // An empty result folder, or the list unchanged from what was sent, leaves the layout
    // unfinished.
    QTest::newRow("empty") << QString() << QByteArray() << false;
    QTest::newRow("product list as sent")
        << N8Exchange::ProductFileName << N8Exchange::productList(demoInfo().goods) << false;
    QTest::newRow("product list laid out") << N8Exchange::ProductFileName << laidOut << true;
    // A list that does not parse counts as finished, just like result.json, an Item.data file or a
    // done mark.
    QTest::newRow("malformed product list")
        << N8Exchange::ProductFileName << QByteArray("<n8vg_prdlist>") << true;
    QTest::newRow("result.json") << "result.json" << QByteArray("[]") << true;
    QTest::newRow("item file") << "Item.data" << QByteArray("<n8vg_itemlist comment=\"\"/>") << true;
    QTest::newRow("done mark") << "XP100001.ok" << QByteArray() << true;
}

void TestN8Exchange::finishedFolderCountsWithALayout()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, counts);
    // N8 renamed the folder; what it then left there decides whether a layout is finished.
    QVERIFY(QDir().rename(plainFolder(), finishedFolder()));
    // ResultFolderName is the result subfolder the other tests spell out in full.
    const QString results = finishedFolder() + QLatin1Char('/') + N8Exchange::ResultFolderName;
    QVERIFY(QDir().mkpath(results));
    if (!file.isEmpty())
        QVERIFY(writeTestFile(results + QLatin1Char('/') + file, content));
    N8Exchange exchange(m_panel);
    QCOMPARE(exchange.resultFolder(demoInfo()), counts ? finishedFolder() : QString());
    if (counts) {
        QVERIFY(m_boxes->shown().isEmpty());
    } else {
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->shown().first().text, QStringLiteral("选版未完成，无法同步选版信息"));
    }
}

void TestN8Exchange::resultJsonIsTakenWhole()
{
    const QByteArray json = "[{\"ordergoodid\":\"70001\",\"picnames\":[\"相片.jpg\"]}]\n";
    QVERIFY(writeTestFile(plainFolder() + QStringLiteral("/选版结果/result.json"), json));
    // Neither read nor counted when result.json is there, however broken.
    QVERIFY(writeTestFile(productFile(), "not xml"));
    makeOrderFolder(3);
    N8Exchange exchange(m_panel);
    N8Result result;
    QVERIFY(exchange.readResult(plainFolder(), &result));
    QCOMPARE(result.comments, QStringLiteral("[]"));
    QCOMPARE(result.yqnumber, 0);
    QCOMPARE(result.remark, QString());
    QCOMPARE(result.n8resultdata, QString::fromUtf8(json));
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestN8Exchange::unreadableResults_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // A folder named result.json cannot be read. Without result.json the product list is required:
    // a missing one gets the cannot-read text, and a malformed or empty one gets the read-failed
    // text.
    QTest::newRow("result.json a folder")
        << "resultdir" << QStringLiteral("N8选版结果文件result.json不能读取");
    QTest::newRow("product list missing") << "none" << QStringLiteral("N8选版结果文件VgProduct.data不能读取");
    QTest::newRow("product list malformed")
        << "malformed" << QStringLiteral("N8选版结果文件VgProduct.data读取失败");
    QTest::newRow("product list empty") << "empty" << QStringLiteral("N8选版结果文件VgProduct.data读取失败");
}

void TestN8Exchange::unreadableResults()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    if (setup == QLatin1String("resultdir"))
        QVERIFY(QDir().mkpath(plainFolder() + QStringLiteral("/选版结果/result.json")));
    else if (setup == QLatin1String("malformed"))
        QVERIFY(writeTestFile(productFile(), "<n8vg_prdlist><n8vg_product><id>1</n8vg_product>"));
    else if (setup == QLatin1String("empty"))
        QVERIFY(writeTestFile(productFile(), ""));
    N8Exchange exchange(m_panel);
    N8Result result;
    // readResult fails with exactly one reminder box that has the Ok button only.
    QVERIFY(!exchange.readResult(plainFolder(), &result));
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, QStringLiteral("提醒"));
    QCOMPARE(m_boxes->shown().first().text, message);
    QCOMPARE(m_boxes->shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestN8Exchange::productComments_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("json");
    // Each product element becomes one object of its child elements' text keyed by tag name, and
    // the id texts under items are collected into picnames; the keys come out sorted.
    QTest::newRow("as N8 leaves it")
        << "<n8vg_prdlist><n8vg_product><id>70001</id><name>册</name><width>30</width><height>30</height>"
           "<items><item><id>a.jpg</id></item><item><id>b.jpg</id><x>c</x></item></items>"
           "<comment>好</comment><ordergoodid>9</ordergoodid></n8vg_product></n8vg_prdlist>"
        << R"([{"comment":"好","id":"70001","ordergoodid":"9","picnames":["a.jpg","b.jpg"]}])";
    // The pictures come from id elements at any depth under items, whatever the intermediate
    // element is called.
    QTest::newRow("items before comment, any element name")
        << "<r><p><items><i><id>x.jpg</id><id>y.jpg</id></i></items><comment>c</comment></p></r>"
        << R"([{"comment":"c","picnames":["x.jpg","y.jpg"]}])";
    // A product without items gets an empty picnames.
    QTest::newRow("no items") << "<r><p><id>1</id></p></r>"
                              << R"([{"id":"1","picnames":[]}])";
    // A product with no child elements becomes {} with no picnames key at all.
    QTest::newRow("no child elements") << "<r><p>text</p><q/></r>"
                                       << R"([{},{}])";
    // A repeated name keeps the later value: id becomes "2", and the second, empty items leaves
    // picnames [].
    QTest::newRow("later name counts")
        << "<r><p><id>1</id><id>2</id><items><i><id>a</id></i></items><items/></p></r>"
        << R"([{"id":"2","picnames":[]}])";
    // An element's text joins that of its descendants: a, b, c give "abc".
    QTest::newRow("text of descendants") << "<r><p><comment>a<b>b</b>c</comment></p></r>"
                                         << R"([{"comment":"abc","picnames":[]}])";
    // A root with no products gives "[]".
    QTest::newRow("empty list") << "<n8vg_prdlist/>"
                                << "[]";
}

void TestN8Exchange::productComments()
{
    QFETCH(QString, xml);
    QFETCH(QString, json);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QCOMPARE(N8Exchange::productComments(document.documentElement()), json);
}

void TestN8Exchange::photoCount()
{
    const QString folder = m_sandbox->filePath(QStringLiteral("照片"));
    // A folder that does not exist counts 0.
    QCOMPARE(N8Exchange::photoCount(folder), 0);
    for (const char *name : { "a.jpg", "B.JPG", "c.png", "d.PNG", "e.jpeg", "f.tif", "g.jpg.bak", "h.txt" })
        QVERIFY(writeTestFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub.jpg")));
    // B.JPG and d.PNG count like their lower-case forms; g.jpg.bak and h.txt do not.
    QCOMPARE(N8Exchange::photoCount(folder), 6);
}

void TestN8Exchange::itemRemark()
{
    const QString file = m_sandbox->filePath(QStringLiteral("Item.data"));
    // A missing file gives an empty remark.
    QCOMPARE(N8Exchange::itemRemark(file), QString());
    QVERIFY(writeTestFile(file, "<?xml version=\"1.0\"?><items comment=\"封面用&amp;第一张\"><a/></items>"));
    // The comment attribute of the root element is read, with its entity unescaped.
    QCOMPARE(N8Exchange::itemRemark(file), QStringLiteral("封面用&第一张"));
    QVERIFY(writeTestFile(file, "<items comment=\"x\">"));
    // An unclosed document gives an empty remark.
    QCOMPARE(N8Exchange::itemRemark(file), QString());
}

void TestN8Exchange::bodiesInFieldOrder()
{
    // The fields every body starts with, in this order.
    const QStringList order = { "token", "order_photo_id", "shopid", "superid", "uid" };
    // StandinProcess::fields parses a form body back into named fields for comparison.
    const auto info = StandinProcess::fields(N8Exchange::infoBody());
    QCOMPARE(StandinProcess::fieldNames(info), order);
    QCOMPARE(StandinProcess::fieldValue(info, QStringLiteral("token")), Config::token);
    QCOMPARE(StandinProcess::fieldValue(info, QStringLiteral("superid")), Config::super_id);
    QCOMPARE(StandinProcess::fieldValue(info, QStringLiteral("uid")), Config::manager_id);

    N8Result result;
    result.comments = QStringLiteral(R"([{"id":"1&2"}])");
    result.yqnumber = 14;
    result.remark = QStringLiteral("封面=第一张");
    const auto body = StandinProcess::fields(N8Exchange::resultBody(result));
    QCOMPARE(StandinProcess::fieldNames(body),
        order + QStringList({ "comments", "yqnumber", "remark", "n8resultdata" }));
    QCOMPARE(StandinProcess::fieldValue(body, QStringLiteral("comments")), result.comments);
    // yqnumber is sent as decimal text.
    QCOMPARE(StandinProcess::fieldValue(body, QStringLiteral("yqnumber")), QStringLiteral("14"));
    QCOMPARE(StandinProcess::fieldValue(body, QStringLiteral("remark")), result.remark);
    // An empty n8resultdata is still sent as a field.
    QCOMPARE(StandinProcess::fieldValue(body, QStringLiteral("n8resultdata")), QString());
}

void TestN8Exchange::standInServesTheFolderAndTakesTheSync()
{
    StandinProcess server;
    QVERIFY(server.isRunning());
    // After useForConfig, the Config URLs used below reach this server.
    server.useForConfig();
    QNetworkAccessManager manager;
    const auto post = [&manager](const QString &url, const QByteArray &body) {
        QNetworkReply *reply = FormPost::send(&manager, url, body, QStringLiteral("n8"));
        QSignalSpy done(reply, &QNetworkReply::finished);
        // Waits up to 5 s; deleteLater frees the reply once control returns to the event loop.
        done.wait(5000);
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object();
    };
    const QJsonObject folder = post(Config::url_query_n8info, N8Exchange::infoBody());
    QCOMPARE(FormPost::text(folder, QStringLiteral("code")), QStringLiteral("1"));
    const N8FolderInfo info = N8FolderInfo::fromReply(folder);
    QCOMPARE(info.folderPath, ServerFolder);
    QCOMPARE(info.dirName, QStringLiteral("XP100001"));
    QCOMPARE(info.goods.size(), 3);

    N8Result result;
    result.comments = QStringLiteral(R"([{"ordergoodid":"70001","picnames":["IMG_1001.jpg"]}])");
    result.yqnumber = 1;
    QCOMPARE(FormPost::text(
                 post(Config::url_query_n8syncgoods, N8Exchange::resultBody(result)), QStringLiteral("code")),
        QStringLiteral("1"));
    // The last syncgoods record for the order lists its fields in the order they were sent.
    const QJsonObject record = server.lastRecordFor(QStringLiteral("order"), QStringLiteral("syncgoods"));
    QCOMPARE(StandinProcess::fieldNames(record),
        (QStringList { "token", "order_photo_id", "shopid", "superid", "uid", "comments", "yqnumber",
            "remark", "n8resultdata" }));

    const QString other = Config::order_id;
    Config::order_id = QStringLiteral("9999");
    // An unknown order id gets code "0".
    QCOMPARE(FormPost::text(post(Config::url_query_n8info, N8Exchange::infoBody()), QStringLiteral("code")),
        QStringLiteral("0"));
    // Restores the id so that later tests see the value set in initTestCase.
    Config::order_id = other;
}

QTEST_MAIN(TestN8Exchange)
#include "tst_n8exchange.moc"
