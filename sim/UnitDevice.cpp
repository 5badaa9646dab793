/*
 * Plays an autonomous unit with one 64 KiB memory behind a small mode machine. Init returns to
 * Idle; area start erases the memory and enters Writing; read start enters Reading unless the unit
 * is old. Writes by cursor (3) or by address (7) need Writing. The memory is saved to the named
 * file at area start and at area end, not after each write.
 */
#include "UnitDevice.h"

#include "IdentityEncoder.h"

#include <QFile>
#include <QSaveFile>
#include <random>

namespace {
constexpr int Piece = 32;

DeviceReply reply(quint8 command, QByteArray data = {})
{
    return { command, std::move(data) };
}
} // namespace

UnitDevice::UnitDevice(const DeviceSecrets &secrets, quint8 address, const QByteArray &accessCode)
    : m_secrets(secrets)
    , m_address(address)
    , m_code(accessCode)
    , m_memory(MemorySize, char(255))
{
}

bool UnitDevice::useFile(const QString &path, QString *problem)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *problem = "cannot read " + path;
            return false;
        }
        const QByteArray bytes = file.read(MemorySize);
        // read(MemorySize) caps a longer file, and a shorter one is padded with 255. For a missing
        // file the memory is kept as it is and the path is still kept, so the first save creates
        // the file.
        m_memory = bytes + QByteArray(MemorySize - bytes.size(), char(255));
    }
    m_file = path;
    return true;
}

void UnitDevice::save() const
{
    if (m_file.isEmpty())
        return;
    // QSaveFile replaces the file only on commit. A file that cannot be opened is skipped without
    // a report.
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(m_memory);
        file.commit();
    }
}

std::optional<DeviceReply> UnitDevice::handle(const DeviceRequest &request)
{
    const QByteArray &data = request.data;
    switch (request.command) {
    case 0: {
        static std::mt19937 generator { std::random_device {}() };
        const quint8 seed = quint8(std::uniform_int_distribution<int>(0, 255)(generator));
        m_mode = Mode::Idle;
        return reply(0, EncodeIdentity(IdentityBytes(m_code, 1000u + m_address, 0), seed));
    }
    case 2: // the unit's memory is one area, whatever the area byte says
        if (data.size() != 4)
            return std::nullopt;
        m_memory.fill(char(255));
        m_mode = Mode::Writing;
        m_cursor = 0;
        save();
        return reply(2, QByteArray(1, char(1)));
    case 3:
        if (m_mode != Mode::Writing || data.size() != Piece)
            return std::nullopt;
        // A piece beyond the end is dropped, yet the cursor still advances and the reply is sent.
        if (m_cursor + Piece <= MemorySize)
            m_memory.replace(m_cursor, Piece, data);
        m_cursor += Piece;
        return reply(3);
    case 4:
        if (m_mode != Mode::Writing)
            return std::nullopt;
        m_mode = Mode::Idle;
        save();
        return reply(4, QByteArray(1, char(1)));
    case 5:
        if (data.size() != 4)
            return std::nullopt;
        m_cursor = 0;
        // An old unit answers 1 and stays Idle, so its read-next requests get no reply.
        m_mode = m_old ? Mode::Idle : Mode::Reading;
        return reply(5, QByteArray(1, char(m_old ? 1 : 2)));
    case 6: {
        if (m_mode != Mode::Reading || !data.isEmpty())
            return std::nullopt;
        // The offset wraps: after 2048 reads, reading starts over at 0.
        const QByteArray bytes = m_memory.mid(m_cursor % MemorySize, Piece);
        m_cursor += Piece;
        return reply(6, bytes);
    }
    case 7: {
        if (m_mode != Mode::Writing || data.size() != 4 + Piece)
            return std::nullopt;
        // Little-endian address from the first two bytes; the 32 data bytes start at offset 4.
        // Bytes 0x20, 0x01 give 32 + 256 = 288, and the highest accepted address is 65504.
        const int at = quint8(data[0]) | (quint8(data[1]) << 8);
        if (at + Piece > MemorySize)
            return std::nullopt;
        m_memory.replace(at, Piece, data.mid(4));
        return reply(7);
    }
    default:
        return std::nullopt;
    }
}
