/*
 * Checks, by running separate copies of a probe program, that a second copy started under the same
 * file name finds the first and reports it, that copies with different file names ignore each
 * other, and that a socket file left with no listener does not stop a copy from taking the name.
 * copyProbe places the probe under a chosen file name in a sandbox folder. startProbe runs it with
 * a lifetime argument and keeps the QProcess in m_processes. waitUntilListening blocks until the
 * probe's first output line arrives. Each name carries the test's process id, so concurrent test
 * runs use distinct names.
 */
#include "testutils.h"

#include <QFile>
#include <QLocalServer>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestSingleApplication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void secondCopyReportsAndRuns();
    void differentNamesDoNotSeeEachOther();
    void staleSocketIsReplaced();

private:
    QString copyProbe(const QString &folder, const QString &name);
    QProcess *startProbe(const QString &path, int lifetime);
    static bool waitUntilListening(QProcess *probe);

    TestSandbox m_sandbox;
    QList<QProcess *> m_processes;
};

void TestSingleApplication::init()
{
    // Deleting a QProcess that is still running kills it, so a probe left running by the previous
    // test function is stopped before the next one starts its own.
    qDeleteAll(m_processes);
    m_processes.clear();
}

QString TestSingleApplication::copyProbe(const QString &folder, const QString &name)
{
    QDir().mkpath(m_sandbox.filePath(folder));
    const QString target = m_sandbox.filePath(folder + QLatin1Char('/') + name);
    QFile::copy(QStringLiteral(SINGLEAPP_PROBE), target);
    // Copies the permission bits too, so the copy stays executable.
    QFile::setPermissions(target, QFile::permissions(QStringLiteral(SINGLEAPP_PROBE)));
    return target;
}

// The probe prints "listening" once it holds its name; waiting for that line instead of a fixed
// time keeps the tests right on a loaded machine.
bool TestSingleApplication::waitUntilListening(QProcess *probe)
{
    // Loops until a whole line is buffered. Each wait gives up after 20 seconds, or when the probe
    // ends without more output, and the check then fails.
    while (!probe->canReadLine()) {
        if (!probe->waitForReadyRead(20000))
            return false;
    }
    // Only the first line is consumed, so later output stays for readAllStandardOutput.
    return probe->readLine().trimmed() == "listening";
}

QProcess *TestSingleApplication::startProbe(const QString &path, int lifetime)
{
    auto *process = new QProcess;
    m_processes.append(process);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps Qt's notice about a missing runtime folder off standard error.
    const QString runtime = m_sandbox.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Owner-only access matters because Qt also warns about a runtime folder open to others, and
    // any such warning would break the exact standard-error comparisons in the tests.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    process->setProcessEnvironment(environment);
    // The lifetime is the probe's only argument.
    process->start(path, { QString::number(lifetime) });
    process->waitForStarted(5000);
    return process;
}

void TestSingleApplication::secondCopyReportsAndRuns()
{
    const QString name = QStringLiteral("xp-probe-%1").arg(QCoreApplication::applicationPid());
    // Same file name in two folders: they see each other.
    QProcess *first = startProbe(copyProbe(QStringLiteral("a"), name), -1);
    QVERIFY(waitUntilListening(first));
    // The second copy starts only after the first reported listening, so it cannot take the name
    // itself.
    QProcess *second = startProbe(copyProbe(QStringLiteral("b"), name), 300);
    QVERIFY(second->waitForFinished(10000));
    // The first copy's standard input is closed only after the second has finished, so the first
    // holds the name for the whole check. The test then expects the first copy to end within ten
    // seconds.
    first->closeWriteChannel();
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardError(), QByteArray(name.toLocal8Bit() + " already running.\n"));
    // It went on running its own event loop to the end.
    QCOMPARE(second->readAllStandardOutput().trimmed(), QByteArray("running=1"));
    QVERIFY(first->waitForFinished(10000));
    QVERIFY(first->readAllStandardError().isEmpty());
    // The copy that held the name reports running=0 and writes nothing to standard error.
    QCOMPARE(first->readAllStandardOutput().trimmed(), QByteArray("running=0"));
}

void TestSingleApplication::differentNamesDoNotSeeEachOther()
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    QProcess *first = startProbe(copyProbe(QStringLiteral("c"), QStringLiteral("xp-one-") + suffix), -1);
    QVERIFY(waitUntilListening(first));
    // Same folder but a different file name, so the second copy must take a name of its own.
    QProcess *second = startProbe(copyProbe(QStringLiteral("c"), QStringLiteral("xp-two-") + suffix), 300);
    QVERIFY(second->waitForFinished(10000));
    QVERIFY(second->readAllStandardError().isEmpty());
    // The second copy's output is already buffered, so this reads its listening line and leaves
    // running=0 as the rest.
    QVERIFY(waitUntilListening(second));
    QCOMPARE(second->readAllStandardOutput().trimmed(), QByteArray("running=0"));
    first->kill();
}

void TestSingleApplication::staleSocketIsReplaced()
{
    const QString name = QStringLiteral("xp-stale-%1").arg(QCoreApplication::applicationPid());
    // A bound socket file that nobody listens on, as a copy that crashed leaves it.
    const QByteArray socketPath = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name);
    // On Unix, a QLocalServer plain name lives as a socket file in the temporary folder, so this
    // path is where the probe's name goes.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path));
    // Binding creates the socket file. Closing without listen leaves the file in place with
    // nothing behind it.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QFile::decodeName(socketPath)));

    QProcess *probe = startProbe(copyProbe(QStringLiteral("d"), name), -1);
    QVERIFY(waitUntilListening(probe));
    // A copy in another folder under the same name must reach the first copy through the replaced
    // socket.
    QProcess *second = startProbe(copyProbe(QStringLiteral("e"), name), 200);
    QVERIFY(second->waitForFinished(10000));
    // The first copy listened despite the stale name, so the second one found it.
    QCOMPARE(second->readAllStandardOutput().trimmed(), QByteArray("running=1"));
    probe->kill();
}

QTEST_GUILESS_MAIN(TestSingleApplication)
#include "tst_singleapplication.moc"
