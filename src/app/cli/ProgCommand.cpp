#include "ProgCommand.h"

CliCommand ProgCommand()
{
    return {"prog", "(not available yet)", [](const QStringList &, QTextStream &, QTextStream &err) {
                err << "dorvane-cli prog: not available yet\n";
                return 2;
            }};
}
