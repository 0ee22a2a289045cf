/*
 * Checks that KeychainCredentialStore, with the session bus pointed at a path inside the sandbox,
 * writes a password and then answers a read for it with an empty string. It also checks that no
 * file under the sandbox holds the password, either raw or base64-encoded. initTestCase must set
 * the bus address before the test creates its store.
 */
#include "signin/keychaincredentialstore.h"
#include "testutils.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

// With no credential store reachable (no session bus here) nothing may be remembered anywhere else.
class TestKeychainCredentialStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noPlainTextFallback();

private:
    TestSandbox m_sandbox;
};

void TestKeychainCredentialStore::initTestCase()
{
    // The address is set before any store exists, so the store under test only ever sees this
    // sandbox path.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
        "unix:path=" + m_sandbox.filePath(QStringLiteral("no-bus")).toLocal8Bit());
}

void TestKeychainCredentialStore::noPlainTextFallback()
{
    const QString password = QStringLiteral("Geheim-7f3a9c");
    KeychainCredentialStore store;
    store.writePassword(QStringLiteral("demo"), password);

    bool answered = false;
    QString readBack = QStringLiteral("unset");
    QObject context;
    store.readPassword(QStringLiteral("demo"), &context, [&](const QString &value) {
        answered = true;
        readBack = value;
    });
    // The answer may come only after the keychain backend gives up, hence the long wait; readBack
    // starts non-empty so an empty result proves an answer really arrived.
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    QCOMPARE(readBack, QString());

    // Hidden files and subdirectories are searched so that a copy written to a dotfile anywhere in
    // the sandbox would be caught.
    QDirIterator files(m_sandbox.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(!content.contains(password.toUtf8()), qPrintable(file.fileName()));
        QVERIFY2(!content.contains(password.toUtf8().toBase64()), qPrintable(file.fileName()));
    }
}

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychaincredentialstore.moc"
