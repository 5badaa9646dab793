/*
 * Simulates the badge programmer's side of the dialogue. handle() dispatches each deciphered
 * request by command to a handler, which returns the reply data or nothing for a request it drops.
 * The handlers share the laid badge, the inserted card, the firmware image with its cursor, and
 * the version. A firmware update must come as area start, pieces, then area end. A card block
 * write goes to the card's dump file before it is acknowledged.
 */
#include "ProgrammerDevice.h"

#include "BackupCardImage.h"
#include "IdentityEncoder.h"

#include "programmer/BadgeAccess.h"

#include <random>

namespace {
// Size in bytes of each card block read or write.
constexpr int CardBlockSize = 132;

DeviceReply reply(quint8 command, QByteArray data)
{
    return { command, std::move(data) };
}

quint32 littleEndian32(const QByteArray &data, int at)
{
    quint32 value = 0;
    // Least significant byte first: bytes 00 01 00 00 give 256.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}
} // namespace

ProgrammerDevice::ProgrammerDevice(const DeviceSecrets &secrets)
    : m_secrets(secrets)
{
}

void ProgrammerDevice::setVersion(int major, int minor)
{
    m_major = quint8(major);
    m_minor = quint8(minor);
}

QString ProgrammerDevice::version() const
{
    // Two digits each: 81 and 7 give "81.07".
    return QStringLiteral("%1.%2").arg(m_major, 2, 10, QChar(u'0')).arg(m_minor, 2, 10, QChar(u'0'));
}

std::optional<DeviceReply> ProgrammerDevice::handle(const DeviceRequest &request)
{
    switch (request.command) {
    case 0:
        return init();
    case 1:
        return info(request.data);
    case 2:
        return firmwareStart(request.data);
    case 3:
        return firmwareNext(request.data);
    case 4:
        return firmwareEnd();
    case 7:
        return media(request.data);
    case 8:
        return badgeRead(request.data);
    case 10:
        return cardRead(request.data);
    case 13:
        return cardBlockRead(request.data);
    case 14:
        return cardBlockWrite(request.data);
    default:
        return std::nullopt;
    }
}

std::optional<DeviceReply> ProgrammerDevice::init()
{
    // One generator for the whole process, seeded once and shared by every programmer.
    static std::mt19937 generator { std::random_device {}() };
    const quint8 seed = quint8(std::uniform_int_distribution<int>(0, 255)(generator));
    // A backup card with a code of its own answers for the programmer.
    const QByteArray code = m_card && !m_card->accessCode.isEmpty() ? m_card->accessCode : m_secrets.accessCode;
    // The identity carries the code, the programmer's number and type 0.
    return reply(0, EncodeIdentity(IdentityBytes(code, m_number, 0), seed));
}

std::optional<DeviceReply> ProgrammerDevice::info(const QByteArray &data)
{
    // Only parameter 4 reports the version; anything else gets three zero bytes.
    if (data.size() == 1 && quint8(data[0]) == 4) {
        const char version[] = { char(m_major), char(m_minor), 3 };
        return reply(1, QByteArray(version, sizeof version));
    }
    return reply(1, QByteArray(3, '\0'));
}

std::optional<DeviceReply> ProgrammerDevice::media(const QByteArray &data)
{
    if (data.size() != 1)
        return std::nullopt;
    // Five bytes, the kind then four serial bytes, all zero when nothing is there.
    QByteArray answer(5, '\0');
    switch (quint8(data[0])) {
    case 0: // card in the slot
        if (m_card) {
            answer[0] = char(m_card->kindByte);
            answer.replace(1, 4, SerialWire(m_card->serial));
        }
        break;
    case 1: // badge in the field
        if (m_badge) {
            answer[0] = char(m_badge->reportedKind);
            answer.replace(1, 4, SerialWire(m_badge->serial));
        }
        break;
    case 3: // backup card check: 0 none, 1 backup card (byte 1: holds a backup), 2 another card
        if (m_card) {
            // Kind byte 13 is the flash card and answers 1; any other card answers 2.
            answer[0] = char(m_card->isFlash() ? 1 : 2);
            answer[1] = char(m_card->isFlash() && m_card->holdsBackup ? 1 : 0);
        }
        break;
    default:
        return std::nullopt;
    }
    return reply(7, answer);
}

std::optional<DeviceReply> ProgrammerDevice::badgeRead(const QByteArray &data)
{
    if (data.size() != 5)
        return std::nullopt;
    // With no badge, the reply echoes the four serial bytes asked for, then status 0 and 16 zero
    // bytes. With a badge, its own serial replaces them whatever was asked.
    QByteArray answer = data.left(4);
    QByteArray bytes = m_badge ? m_badge->read(quint8(data[4])) : QByteArray();
    if (m_badge)
        answer = SerialWire(m_badge->serial); // the programmer reports the badge it reads
    // Status 1 when the badge returned bytes, that is, when the index was in range.
    answer.append(char(bytes.isEmpty() ? 0 : 1));
    answer.append(bytes.isEmpty() ? QByteArray(16, '\0') : bytes);
    return reply(8, answer);
}

std::optional<DeviceReply> ProgrammerDevice::cardRead(const QByteArray &data)
{
    if (data.size() != 7)
        return std::nullopt;
    // The address is 16 bits, low byte first, and the count is limited to 245.
    const int address = quint8(data[4]) | (quint8(data[5]) << 8);
    const int count = quint8(data[6]);
    if (count > 245)
        return std::nullopt;
    QByteArray answer = data.left(4);
    // The card must be present, must not be kind 5, and must carry the serial the request names.
    // Otherwise the reply is status 0 followed by count zero bytes.
    const bool readable = m_card && m_card->kindByte != 5 && SerialWire(m_card->serial) == data.left(4);
    answer.append(char(readable ? 1 : 0));
    answer.append(
        readable ? m_card->memory.mid(address, count).leftJustified(count, char(0xFF)) : QByteArray(count, '\0'));
    return reply(10, answer);
}

std::optional<DeviceReply> ProgrammerDevice::cardBlockRead(const QByteArray &data)
{
    if (data.size() != 4 || !m_card || m_card->kindByte == 5)
        return std::nullopt;
    const quint32 address = littleEndian32(data, 0);
    // A block at or past the end reads as all 0xFF.
    if (address >= quint32(m_card->memory.size()))
        return reply(13, QByteArray(CardBlockSize, char(0xFF)));
    return reply(13, m_card->memory.mid(int(address), CardBlockSize).leftJustified(CardBlockSize, char(0xFF)));
}

std::optional<DeviceReply> ProgrammerDevice::cardBlockWrite(const QByteArray &data)
{
    if (data.size() != 4 + CardBlockSize || !m_card || m_card->kindByte == 5)
        return std::nullopt;
    const quint32 address = littleEndian32(data, 0);
    if (address >= quint32(m_card->memory.size()))
        return std::nullopt;
    // Near the end, only the room left is written: with 135168 bytes, a write at address 135100
    // writes 68.
    const int room = int(qMin<quint32>(CardBlockSize, quint32(m_card->memory.size()) - address));
    m_card->memory.replace(int(address), room, data.mid(4, room));
    // A write starting at byte 0 or 1 may change the header, so the backup flag is checked again.
    if (address < 2)
        m_card->holdsBackup = quint8(m_card->memory[0]) == 0x55 && quint8(m_card->memory[1]) == 0xAA;
    // The memory has already changed by this point; a failed dump write only holds back the
    // acknowledgement.
    if (!WriteBackDump(*m_card, int(address), room))
        return std::nullopt; // the medium failed: no acknowledgement
    return reply(14, {});
}

namespace {
constexpr int FirmwareSize = 114688;
constexpr int FirmwarePiece = 32;
} // namespace

std::optional<DeviceReply> ProgrammerDevice::firmwareStart(const QByteArray &data)
{
    if (data.size() != 4)
        return std::nullopt;
    const quint8 flag = quint8(data[1]);
    const quint8 area = quint8(data[2]);
    int start = -1;
    // Byte 1 is the flag and byte 2 the area. Area 0xFE with flag 0 starts at 0, area 0xFF with
    // flag 0 at 65536, and area 0xFF with flag 0x80 at 98304. Any other combination is answered
    // with 0.
    if (area == 0xFE && flag == 0)
        start = 0;
    else if (area == 0xFF && flag == 0)
        start = 65536;
    else if (area == 0xFF && flag == 0x80)
        start = 98304;
    if (start < 0)
        return reply(2, QByteArray(1, char(0)));
    // Starting at 0, or starting any area without a full-size image in hand, erases the whole
    // image to 0xFF and sets the version to 255.255.
    if (start == 0 || m_firmware.size() != FirmwareSize) {
        m_firmware = QByteArray(FirmwareSize, char(0xFF));
        setVersion(255, 255); // the old firmware is gone
    }
    m_firmwareCursor = start;
    return reply(2, QByteArray(1, char(1)));
}

std::optional<DeviceReply> ProgrammerDevice::firmwareNext(const QByteArray &data)
{
    if (m_firmwareCursor < 0 || data.size() != FirmwarePiece)
        return std::nullopt;
    // Pieces past the image's end still move the cursor but write nothing.
    if (m_firmwareCursor + FirmwarePiece <= FirmwareSize)
        m_firmware.replace(m_firmwareCursor, FirmwarePiece, data);
    m_firmwareCursor += FirmwarePiece;
    return reply(3, {});
}

std::optional<DeviceReply> ProgrammerDevice::firmwareEnd()
{
    if (m_firmwareCursor < 0)
        return std::nullopt;
    // The image is whole once its last piece is in.
    if (m_firmwareCursor >= FirmwareSize)
        setVersion(quint8(m_firmware[FirmwareSize - 4]), quint8(m_firmware[FirmwareSize - 3]));
    // The area is closed, so later pieces are dropped until a new start.
    m_firmwareCursor = -1;
    return reply(4, QByteArray(1, char(1)));
}
