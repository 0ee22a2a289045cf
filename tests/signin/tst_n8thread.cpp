/*
 * Tests N8thread in two of its modes. In "stores" mode, the worker checks each store's n8path
 * against folders under Config::mountRoot. It then calls the receiver's slt_n8stores once, passing
 * the reachable store objects and a comma-joined list of the other stores' names. A mode it does
 * not know produces no call at all.
 */
#include "core/config.h"
#include "signin/n8thread.h"
#include "testutils.h"

#include <QDir>
#include <QWidget>
#include <QtTest>

// Takes the reports of the reachability check as the order desk does.
class StoresReceiver : public QWidget
{
    Q_OBJECT
public slots:
    // Keeps the latest report and counts calls, so a second report would show up in calls.
    void slt_n8stores(QJsonArray storeables, QString msg)
    {
        reachable = storeables;
        unreachable = msg;
        ++calls;
    }

public:
    QJsonArray reachable;
    QString unreachable;
    int calls = 0;
};

class TestN8thread : public QObject
{
    Q_OBJECT
private slots:
    void reachableStores();
    void unknownModeDoesNothing();

private:
    TestSandbox m_sandbox;
};

void TestN8thread::reachableStores()
{
    // mountRoot is set before start, because the worker resolves store paths against it.
    Config::mountRoot = m_sandbox.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(Config::mountRoot + QStringLiteral("/N8/reachable")));
    // The escaping store's path could lead to this existing folder, so its rejection cannot come
    // from the folder being absent.
    QVERIFY(QDir().mkpath(m_sandbox.filePath(QStringLiteral("outside"))));
    const QJsonObject empty { { "id", "1" }, { "name", "空路径店" }, { "n8path", "" } };
    const QJsonObject present { { "id", "2" }, { "name", "在线店" }, { "n8path", "\\\\nas\\N8\\reachable" } };
    const QJsonObject missing { { "id", "3" }, { "name", "离线店" }, { "n8path", "\\\\nas\\N8\\gone" } };
    const QJsonObject escaping { { "id", "4" }, { "name", "越界店" }, { "n8path", "\\\\nas\\..\\outside" } };
    // A store with no n8path key at all is also listed as unreachable.
    const QJsonObject noPath { { "id", "5" }, { "name", "无键店" } };

    StoresReceiver receiver;
    N8thread worker(&receiver, nullptr);
    worker.mode = QStringLiteral("stores");
    worker.stores = { empty, present, missing, escaping, noPath };
    worker.start();
    // wait returns false on timeout, which fails the test instead of hanging it.
    QVERIFY(worker.wait(10000));
    // The report crosses threads to the receiver, so QTRY polls the event loop until it arrives.
    QTRY_COMPARE(receiver.calls, 1);
    QCOMPARE(receiver.reachable, QJsonArray { present });
    // Unreachable names keep the input order: empty path, missing folder, escaping path, no key.
    QCOMPARE(receiver.unreachable, QStringLiteral("空路径店,离线店,越界店,无键店"));
}

void TestN8thread::unknownModeDoesNothing()
{
    StoresReceiver receiver;
    N8thread worker(&receiver, nullptr);
    worker.mode = QStringLiteral("other");
    worker.start();
    QVERIFY(worker.wait(10000));
    // 50 ms is left for any late report before the call count is checked.
    expectNothingMore(50);
    QCOMPARE(receiver.calls, 0);
}

QTEST_MAIN(TestN8thread)
#include "tst_n8thread.moc"
