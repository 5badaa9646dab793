#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

// A command group of dorvane-cli ("db", "prog" ...). run gets the arguments
// after the group name and returns the exit status.
struct CliCommand {
    QString name;
    QString summary;
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
};

QList<CliCommand> CliCommands();
