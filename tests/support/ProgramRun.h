#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tw::test {

// What a program run to its end gave: its exit status (-1 when it crashed or did not end within
// the minute), standard output and standard error.
struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

inline Outcome runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForFinished(60000))
        return result;
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace tw::test
