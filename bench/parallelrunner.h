#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

// Runs command lines as child processes, `jobs` at a time, and waits for all of them.
class ParallelRunner
{
public:
    static bool run(const QList<QStringList> &commands, int jobs,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};
