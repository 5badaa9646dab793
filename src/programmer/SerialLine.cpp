/*
 * Keeps the one process-wide pump hook in a function-local static; PumpSerial does nothing while
 * the hook is empty.
 */
#include "SerialLine.h"

namespace {
SerialPumpHook &pump()
{
    static SerialPumpHook hook;
    return hook;
}
} // namespace

void SetSerialPump(SerialPumpHook hook)
{
    pump() = std::move(hook);
}

bool HasSerialPump()
{
    return bool(pump());
}

void PumpSerial()
{
    if (pump())
        pump()();
}
