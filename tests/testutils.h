#pragma once

#include "core/messagebox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <utility>

// A folder of the test's own, with HOME and the standard paths pointed inside it.
class TestSandbox
{
public:
    TestSandbox();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// The stand-in studio server on a free loopback port, recording every request.
class StandinProcess
{
public:
    explicit StandinProcess(const QString &dataDir = QString(STANDIN_DATA_DIR));
    ~StandinProcess();

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // Base URL without the trailing "/", as the baseUrl setting holds it.
    QString baseUrl() const;
    // Points Config at this server (base URL and endpoints).
    void useForConfig() const;
    // Every recorded request, oldest first.
    QList<QJsonObject> records() const;
    // The recorded requests whose query names this module and action.
    QList<QJsonObject> recordsFor(const QString &module, const QString &action) const;
    // The first and the latest of them, once there is one (a test on a busy machine may look before
    // the line is written); an empty object when none comes, so that a check fails instead of the
    // test crashing.
    QJsonObject firstRecordFor(const QString &module, const QString &action) const;
    QJsonObject lastRecordFor(const QString &module, const QString &action) const;
    void clearRecords();
    // Holds every answer of the module's action this many milliseconds from now on (0: answers at
    // once again); the request is recorded when it arrives. False when the stand-in did not agree.
    bool holdAnswers(const QString &module, const QString &action, int milliseconds) const;
    // The same for the action an endpoint of Config names.
    bool holdAnswers(const QString &endpoint, int milliseconds) const;
    using Fields = QList<QPair<QString, QString>>;
    // A recorded request's form fields, in the order they were sent.
    static Fields fields(const QJsonObject &record);
    // The fields of an application/x-www-form-urlencoded body, decoded, in the order they stand.
    static Fields fields(const QByteArray &body);
    // The names of a request's form fields, in the order they were sent.
    static QStringList fieldNames(const QJsonObject &record) { return fieldNames(fields(record)); }
    static QStringList fieldNames(const Fields &fields);
    // The value of the first field of that name; empty when there is none.
    static QString fieldValue(const QJsonObject &record, const QString &name)
    {
        return fieldValue(fields(record), name);
    }
    static QString fieldValue(const Fields &fields, const QString &name);

private:
    // The recorded requests of the module and action, once there is one (or none, after a while).
    QList<QJsonObject> recordsOnceThere(const QString &module, const QString &action) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = -1;
};

// Answers every message box from a queue (default: the box's default button) and records it.
class ScriptedMessageBoxes
{
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    void answerNext(QMessageBox::StandardButton button) { m_answers.append(button); }
    const QList<MessageBox::Request> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    QList<QMessageBox::StandardButton> m_answers;
    QList<MessageBox::Request> m_shown;
};

// Answers every box with its default, as ScriptedMessageBoxes does, except the question asked when a
// lookup cannot tell what became of a change: that one gets the answer set here, 稍后 (No) unless
// told otherwise, so that a lookup that keeps failing is not made again for ever.
class CannotTellAnswers
{
public:
    CannotTellAnswers()
    {
        MessageBox::setScript([this](const MessageBox::Request &request) {
            m_shown.append(request);
            if (request.ignoreText.isEmpty())
                return request.defaultButton;
            if (++m_questions == m_meanwhileAt && m_meanwhile)
                m_meanwhile();
            return m_answer;
        });
    }
    ~CannotTellAnswers() { MessageBox::clearScript(); }
    CannotTellAnswers(const CannotTellAnswers &) = delete;
    CannotTellAnswers &operator=(const CannotTellAnswers &) = delete;

    // Yes looks again, Ignore sends anyway, No is 稍后.
    void answer(QMessageBox::StandardButton choice) { m_answer = choice; }
    // Runs `meanwhile` while the question numbered `question` (from 1) is up, before it is answered:
    // what arrives under an open box, such as another window's read. It may set the answer.
    void whileAsking(int question, std::function<void()> meanwhile)
    {
        m_meanwhileAt = question;
        m_meanwhile = std::move(meanwhile);
    }
    // The questions asked so far.
    int questions() const { return m_questions; }
    const QList<MessageBox::Request> &shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList texts;
        for (const MessageBox::Request &box : m_shown)
            texts << box.text;
        return texts;
    }
    void clear() { m_shown.clear(); }

private:
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    QList<MessageBox::Request> m_shown;
    int m_questions = 0;
    int m_meanwhileAt = 0;
    std::function<void()> m_meanwhile;
};

// A one-purpose HTTP server that answers every request with the same status and body.
class CannedHttpServer : public QTcpServer
{
public:
    CannedHttpServer(int status, const QByteArray &body);
    QString url() const;
    // Answers over TLS with this certificate and key from now on; url() then names https.
    void serveTls(const QString &certificateFile, const QString &keyFile);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    int m_status;
    QByteArray m_body;
    QString m_certificateFile;
    QString m_keyFile;
};

// The length of the first whole HTTP request in `buffer`, body included; -1 while it has not all come.
int wholeRequestLength(const QByteArray &buffer);

// A self-signed certificate for 127.0.0.1 and its key, made by openssl in `folder` (its own
// CA, as a studio's test server has); false when they could not be made.
bool makeLoopbackCertificate(const QString &folder, QString *certificateFile, QString *keyFile);

// An HTTP server that reads whole requests and then misbehaves: it answers the first `answered`
// requests of the run with {"code":"1"} on a connection it keeps open, and after that resets the
// connection once it has read a request's body (ResetAfterBody), never says a word (Silent), or
// sends the headers of a reply and then one byte of its body every half second (Dripping).
class MisbehavingHttpServer : public QTcpServer
{
public:
    enum Fault { ResetAfterBody, Silent, Dripping };
    explicit MisbehavingHttpServer(Fault fault, int answered = 0);
    QString url() const;
    // Requests that arrived whole, resent ones included.
    int arrived() const { return m_arrived; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    Fault m_fault;
    int m_answered;
    int m_arrived = 0;
};

// Lets a request go this many milliseconds without a byte before it fails, while it lives.
class ShortTransferTimeout
{
public:
    explicit ShortTransferTimeout(int milliseconds);
    ~ShortTransferTimeout();

private:
    int m_saved;
};

// Gives a post this many milliseconds from sending to the end of its reply, while it lives.
class ShortRequestDeadline
{
public:
    explicit ShortRequestDeadline(int milliseconds);
    ~ShortRequestDeadline();

private:
    int m_saved;
};

// The stand-in's demo order XP100001 in Config, unlocked, as the order desk leaves it on opening,
// with nothing known of lost answers.
void useDemoOrder();

// Lets `milliseconds` of events go by before a test checks that nothing more came (no request, box,
// signal or file): what must not happen cannot be waited for, only given its chance.
void expectNothingMore(int milliseconds = 200);

// Runs events in a loop of their own, as an open box does, until `done` holds or the time is up;
// what `done` says then. Unlike QTest::qWait it lets deferred deletions wait for the loop they were
// asked in, so a reply whose slot asks is not deleted under that slot.
bool runAsABoxUntil(const std::function<bool()> &done, int milliseconds = 10000);

// A loopback port that nothing listens on.
int closedPort();

// Writes a file with its folder chain; reads one back (empty when missing).
bool writeTestFile(const QString &path, const QByteArray &content);
QByteArray readTestFile(const QString &path);

// Runs `work` in a forked child whose files may grow to at most `limit` bytes, SIGXFSZ ignored, so
// a write past the limit fails as on a full disk instead of killing the child. Returns the
// child's exit code (work's result), or -1 when it did not exit normally.
int runWithFileSizeLimit(qint64 limit, const std::function<int()> &work);
// Runs `work` in a forked child whose memory is capped near `memoryLimit` bytes (no cap under
// AddressSanitizer, which reserves address space of its own), so a decode that runs away fails
// there instead of straining the machine. Returns work's result (-1 when the child did not exit
// normally) and the child's peak resident memory in `peakKilobytes`.
int runWithMemoryLimit(qint64 memoryLimit, const std::function<int()> &work, qint64 *peakKilobytes);

// A folder on another file system than the sandbox (a move into it cannot be a rename); invalid
// when the machine offers none.
class OtherFileSystemDir
{
public:
    OtherFileSystemDir(const QString &sandbox);
    bool isValid() const { return m_valid; }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Collects every log line while it lives, debug lines included.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QString text() const { return lines().join(QLatin1Char('\n')); }
    static QStringList lines();
    // The position of the first line that starts with `prefix`, -1 when none does.
    static int find(const QString &prefix);
};

// Counts how often folders are opened for listing (inotify), to see that a pass does not list
// a folder over and over.
class FolderListingCounter
{
public:
    FolderListingCounter();
    ~FolderListingCounter();
    bool watch(const QString &folder);
    // Listings of the folder since it was watched.
    int listings(const QString &folder);
    // Opens of the file `name` in the watched folder since it was watched: one per decode of it.
    int fileOpens(const QString &folder, const QString &name);

private:
    void drain();
    int m_fd = -1;
    QHash<int, QString> m_folders;
    QHash<QString, int> m_counts;
    QHash<QString, int> m_fileOpens;
};

// Keeps every thread of the global pool busy while it lives (or until released), so that jobs
// queued meanwhile wait in the pool's queue. Qt scales large pictures on that pool too: while it
// is held the GUI thread must only scale small ones (below some 130,000 pixels).
class GlobalPoolHold
{
public:
    GlobalPoolHold();
    ~GlobalPoolHold();
    void release();

private:
    QSemaphore m_gate;
    QSemaphore m_ended;
    int m_held = 0;
    bool m_released = false;
};

// The visible labels, buttons and table headings in `root` whose text is wider than the room their
// widget gives it, each as "objectName: text"; empty when every text shows whole.
QStringList cutTexts(const QWidget *root);
// The cells of `view` whose text its column shows cut, each as "row,column: text".
QStringList cutCells(const QAbstractItemView *view);
// What in `root` cannot be seen where it stands now: the visible labels, and the columns of its
// tables (at their first row), that do not lie whole inside the viewport of every scroll area around
// them, their tables' own included. A column scrolled out of sight counts, and so does one past the
// edge of a scrolling panel. Each as "objectName: text" or "objectName: heading".
QStringList outOfSight(const QWidget *root);

// The application's top-level windows of one class (message boxes, notices, dialogs without parent).
template <typename T> QList<T *> topLevels()
{
    QList<T *> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *typed = qobject_cast<T *>(window))
            found.append(typed);
    }
    return found;
}

template <typename T> void deleteTopLevels()
{
    QList<QPointer<T>> windows;
    for (T *window : topLevels<T>())
        windows.append(window);
    for (const QPointer<T> &window : qAsConst(windows))
        delete window.data();
}
