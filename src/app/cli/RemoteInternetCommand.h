#pragma once

#include <QStringList>
#include <QTextStream>

// dorvane-cli remote upload|status: the internet update of a telephone-line
// unit without the window. args start with the command name.
int RemoteInternet(const QStringList &args, QTextStream &out, QTextStream &err);
