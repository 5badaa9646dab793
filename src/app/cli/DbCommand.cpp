#include "DbCommand.h"

CliCommand DbCommand()
{
    return {"db", "(not available yet)", [](const QStringList &, QTextStream &, QTextStream &err) {
                err << "dorvane-cli db: not available yet\n";
                return 2;
            }};
}
