/*
 * Runs the program named by CRASHLOG_PROBE and checks the single report it must leave in the
 * sandbox's home/Desktop: its name, first line of 57 '#' marks, signal line and first frame line.
 */
#include "testutils.h"

#include <QDir>
#include <QtTest>

class TestCrashLog : public QObject
{
    Q_OBJECT
private slots:
    void writesReportOnDesktop();
};

void TestCrashLog::writesReportOnDesktop()
{
    TestSandbox sandbox;
    const QString desktop = sandbox.filePath(QStringLiteral("home/Desktop"));
    QProcess probe;
    probe.start(QStringLiteral(CRASHLOG_PROBE), QStringList());
    // The probe must finish within thirty seconds with a normal exit and code 0, even though its
    // report records a crash signal.
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    const QStringList logs = QDir(desktop).entryList({ QStringLiteral("*崩溃日志.log") }, QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first().startsWith(QStringLiteral("crashlog_probe1.7.8 ")));
    QFile log(QDir(desktop).filePath(logs.first()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.at(0), QByteArray(57, '#'));
    QVERIFY(lines.at(1).endsWith("][crash signal number:11]"));
    QVERIFY(lines.at(2).startsWith("0 "));
}

QTEST_GUILESS_MAIN(TestCrashLog)
#include "tst_crashlog.moc"
