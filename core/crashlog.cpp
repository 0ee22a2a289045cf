/*
 * Writes a crash report for a signal to a file on the Desktop, named after the application, the
 * version and the time, and then ends the process with status 0. sig_crash restores the default
 * action for the signal and writes each backtrace symbol line. After each line it takes a fresh
 * backtrace and writes those frames too, passing each one to the atos tool. frameAddressText cuts
 * the address out of a symbol line, and firstLineOf runs the tool and keeps the first line of its
 * output.
 */
#include "core/crashlog.h"

#include "core/config.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <cstdlib>
#include <execinfo.h>

namespace
{
// Returns the text between the first '[' and the last ']', e.g. "0x1000" from "... [0x1000]". It
// returns empty when either bracket is missing or the last ']' is not after the '['.
QByteArray frameAddressText(const char *symbol)
{
    const QByteArray text(symbol);
    const int open = text.indexOf('[');
    const int close = text.lastIndexOf(']');
    if (open < 0 || close <= open)
        return QByteArray();
    return text.mid(open + 1, close - open - 1);
}

// Waits up to one second for the program to start and three seconds for it to finish. Keeps at
// most 1024 bytes of the first line of its standard output, and returns empty when the program
// does not start.
QByteArray firstLineOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(1000))
        return QByteArray();
    process.waitForFinished(3000);
    return process.readAllStandardOutput().split('\n').value(0).left(1024);
}
} // namespace

void sig_crash(int sig)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/')
        + QCoreApplication::applicationName() + Config::version + QLatin1Char(' ')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz ddd"))
        + QStringLiteral("崩溃日志.log");
    qCDebug(lcCore) << path;

    QFile file(path);
    // A log larger than 10,000,000 bytes is truncated and begun anew; otherwise the report is
    // appended.
    const bool startAnew = file.exists() && file.size() > 10000000;
    // With no file to write into, there is nowhere to report, so the process ends at once.
    if (!file.open(startAnew ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append))
        std::exit(0);

    const QDateTime now = QDateTime::currentDateTime();
    file.write(QByteArray(57, '#') + '\n');
    file.write(QString::asprintf("[%04d-%02d-%02d %02d:%02d:%02d][crash signal number:%d]\n",
        now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
        now.time().second(), sig)
                   .toUtf8());

    // With the default action back in place, a second delivery of the same signal ends the process
    // instead of entering this handler again.
    std::signal(sig, SIG_DFL);
    void *frames[128];
    const int count = backtrace(frames, 128);
    char **symbols = backtrace_symbols(frames, count);
    for (int i = 0; i < count && symbols; ++i) {
        file.write(QString::asprintf("%d %s\n", i, symbols[i]).toUtf8());
        void *again[128];
        const int againCount = backtrace(again, 128);
        char **againSymbols = backtrace_symbols(again, againCount);
        for (int j = 0; j < againCount && againSymbols; ++j) {
            file.write(QString::asprintf("%d %s\n", j, againSymbols[j]).toUtf8());
            const QByteArray resolved = firstLineOf(QStringLiteral("atos"),
                { QStringLiteral("-o"), QCoreApplication::applicationName(),
                    QString::fromLatin1(frameAddressText(againSymbols[j])) });
            if (!resolved.isEmpty())
                file.write(resolved + '\n');
        }
        std::free(againSymbols);
    }
    std::free(symbols);
    file.flush();
    file.close();
    std::exit(0);
}
