/*
 * Demo programmer whose start always returns false and stores the reason error() reports.
 */
#include "DemoProgrammer.h"

DemoProgrammer::DemoProgrammer() = default;
DemoProgrammer::~DemoProgrammer() = default;

bool DemoProgrammer::start(const QString &)
{
    m_error = QStringLiteral("the device simulator is not available yet");
    return false;
}
