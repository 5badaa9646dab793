#pragma once

#include "Device.h"

#include <QByteArray>
#include <QString>

// An autonomous unit on the direct cable (address 1 – 250): a 64 KiB
// memory, loaded from a file when one is named and written back to it at
// each area start and end.
//   0  init        identity block with the unit's access code
//   2  area start  1: accepted; the whole memory is erased to 255, as flash is
//   3  write next  32 bytes after the previous ones
//   4  area end    1: done
//   5  read start  2: accepted; 1: "old" embedded software, it cannot send its data
//   6  read next   the next 32 bytes
//   7  write at    32 bytes at a 16-bit address
// Reads and writes outside an opened area get no reply.
class UnitDevice final : public Device {
public:
    static constexpr int MemorySize = 65536;

    UnitDevice(const DeviceSecrets &secrets, quint8 address, const QByteArray &accessCode);

    Cle linkKey() const override { return m_secrets.keys[0]; }
    std::optional<DeviceReply> handle(const DeviceRequest &request) override;

    // Loads the memory from file (missing file: all 255) and keeps the name
    // to write it back; false when the file cannot be read or written.
    bool useFile(const QString &path, QString *problem);
    void setOld(bool old) { m_old = old; }

    quint8 address() const { return m_address; }
    const QByteArray &accessCode() const { return m_code; }
    const QByteArray &memory() const { return m_memory; }
    bool old() const { return m_old; }

private:
    void save() const;

    DeviceSecrets m_secrets;
    quint8 m_address;
    QByteArray m_code;
    QByteArray m_memory;
    QString m_file;
    bool m_old = false;
    enum class Mode { Idle, Reading, Writing } m_mode = Mode::Idle;
    int m_cursor = 0;
};
