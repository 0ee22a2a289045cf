/*
 * Runs command lines as child processes with at most `jobs` alive at once, blocking in a local
 * event loop until every started one has ended. A finished or failed-to-start signal from any
 * process leads to one shared completion step. That step records failure, frees the process,
 * starts queued commands and quits the loop once none run. Child output is discarded; error output
 * is passed through.
 */
#include "parallelrunner.h"

#include <QEventLoop>
#include <QProcess>

#include <cstdio>
#include <functional>

bool ParallelRunner::run(const QList<QStringList> &commands, int jobs, const QProcessEnvironment &environment)
{
    QEventLoop loop;
    int next = 0;
    int running = 0;
    bool allSucceeded = true;

    std::function<void()> startMore;
    const auto finishOne = [&](QProcess *process, bool succeeded, const QStringList &command) {
        if (!succeeded) {
            allSucceeded = false;
            std::fprintf(stderr, "failed: %s\n", qPrintable(command.join(QLatin1Char(' '))));
        }
        process->deleteLater();
        --running;
        // Refilling before the zero check keeps the loop alive while commands are still queued.
        startMore();
        if (running == 0)
            loop.quit();
    };
    startMore = [&]() {
        while (running < jobs && next < commands.size()) {
            const QStringList command = commands.at(next++);
            auto *process = new QProcess(&loop);
            process->setProcessEnvironment(environment);
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                [&, process, command](int code, QProcess::ExitStatus status) {
                    finishOne(process, status == QProcess::NormalExit && code == 0, command);
                });
            QObject::connect(
                process, &QProcess::errorOccurred, [&, process, command](QProcess::ProcessError error) {
                    // Only a start failure ends the job here, because a process that started
                    // reports its end through finished; handling other errors too would count a
                    // job twice.
                    if (error == QProcess::FailedToStart)
                        finishOne(process, false, command);
                });
            ++running;
            process->start(command.first(), command.mid(1));
        }
    };
    startMore();
    // With no commands, or `jobs` of zero or less, nothing starts, and exec would then never
    // return.
    if (running > 0)
        loop.exec();
    return allSucceeded;
}
