#pragma once

#include "Device.h"

#include <QByteArray>

// The blue portable programming terminal (address 251, 115200 bauds),
// plugged on the programmer's line: it answers the link initialisation
// (model 4, the access code), at 115200 bauds only, and hands its 64 KiB memory over in 32-byte
// reads.
//   0  init        identity block with the access code
//   5  read start  (0, flag, area, 0): 2 = ready; the next read starts at 0
//   6  read next   the following 32 bytes
class TerminalDevice final : public Device {
public:
    static constexpr quint8 Address = 251;
    static constexpr int MemorySize = 65536;

    // lineFd: where to read the line speed (the terminal answers only at
    // 115200 bauds); nullptr or a value below 0: any speed.
    TerminalDevice(const DeviceSecrets &secrets, QByteArray memory, const int *lineFd = nullptr);

    Cle linkKey() const override { return m_secrets.keys[0]; }
    std::optional<DeviceReply> handle(const DeviceRequest &request) override;

    QByteArray &memory() { return m_memory; }
    const QByteArray &memory() const { return m_memory; }

private:
    DeviceSecrets m_secrets;
    QByteArray m_memory;
    int m_cursor = -1; // next read offset, -1 before a read start
    const int *m_lineFd = nullptr;
};
