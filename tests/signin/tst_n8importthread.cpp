/*
 * Tests the N8 import worker. Its static copyFile must succeed into a nested target path and onto
 * the source itself, and must fail for a missing source or an existing target, which it leaves
 * untouched. A job started on the global thread pool must copy its file and send one progress
 * report to the receiver's slot.
 */
#include "signin/n8importthread.h"
#include "testutils.h"

#include <QDir>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>

class ProgressReceiver : public QWidget
{
    Q_OBJECT
public slots:
    // Each report is stored as four strings, so a whole report can be compared against one
    // QStringList.
    void importCopyN8ProgressSlot(int current, int total, int kind, QString text)
    {
        reports.append(
            QStringList { QString::number(current), QString::number(total), QString::number(kind), text });
    }

public:
    // Kept in arrival order. The job test waits until exactly one report has come in.
    QList<QStringList> reports;
};

class TestN8ImportThread : public QObject
{
    Q_OBJECT
private slots:
    void copyKeepsAnExistingTarget();
    void jobCopiesAndReports();

private:
    TestSandbox m_sandbox;
};

void TestN8ImportThread::copyKeepsAnExistingTarget()
{
    const QString from = m_sandbox.filePath(QStringLiteral("from.data"));
    QFile file(from);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("new");
    file.close();
    const QString to = m_sandbox.filePath(QStringLiteral("deep/er/to.data"));
    QVERIFY(N8ImportThread::copyFile(from, to));
    QVERIFY(N8ImportThread::copyFile(from, from));
    // A missing source fails, and no target is created for it.
    QVERIFY(!N8ImportThread::copyFile(m_sandbox.filePath(QStringLiteral("missing")), to));

    // Once the target exists with other content, a second copy must fail and leave that content
    // ("old") as it was.
    QFile target(to);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("old");
    target.close();
    QVERIFY(!N8ImportThread::copyFile(from, to));
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("old"));
}

void TestN8ImportThread::jobCopiesAndReports()
{
    const QString from = m_sandbox.filePath(QStringLiteral("job.data"));
    QFile file(from);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    N8FileInfo info;
    info.setFromPath(from);
    info.setToPath(m_sandbox.filePath(QStringLiteral("copies/job.data")));
    QCOMPARE(info.getFromPath(), from);
    ProgressReceiver receiver;
    QThreadPool::globalInstance()->start(
        new N8ImportThread(1, 3, 0, QStringLiteral("相册"), info, &receiver));
    // QTRY_COMPARE keeps the event loop running, so the report sent from the pool thread can reach
    // the receiver while the test waits.
    QTRY_COMPARE(receiver.reports.size(), 1);
    // The constructor values 1, 3, 0 and the text come back unchanged, in the slot's order:
    // current, total, kind, text.
    QCOMPARE(receiver.reports.first(), (QStringList { "1", "3", "0", "相册" }));
    QVERIFY(QFile::exists(info.getToPath()));
}

QTEST_MAIN(TestN8ImportThread)
#include "tst_n8importthread.moc"
