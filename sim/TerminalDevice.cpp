/*
 * Plays the portable terminal. Init returns an identity block with the access code, and after a
 * read start the memory goes out in 32-byte reads. No frame gets a reply when the line's output
 * speed is readable and is not 115200.
 */
#include "TerminalDevice.h"

#include "IdentityEncoder.h"

#include <random>
#include <termios.h>

TerminalDevice::TerminalDevice(const DeviceSecrets &secrets, QByteArray memory, const int *lineFd)
    : m_secrets(secrets)
    , m_memory(std::move(memory))
    , m_lineFd(lineFd)
{
    // Truncates or pads with 0xFF to exactly 64 KiB, so reads never run short.
    m_memory = m_memory.leftJustified(MemorySize, char(0xFF), true);
}

std::optional<DeviceReply> TerminalDevice::handle(const DeviceRequest &request)
{
    // At another speed the terminal does not make out the frames.
    termios line {};
    // The speed is checked only when a descriptor is known and tcgetattr succeeds; otherwise the
    // terminal answers at any speed.
    if (m_lineFd && *m_lineFd >= 0 && ::tcgetattr(*m_lineFd, &line) == 0 && ::cfgetospeed(&line) != B115200)
        return std::nullopt;
    switch (request.command) {
    case 0: {
        static std::mt19937 generator { std::random_device {}() };
        const quint8 seed = quint8(std::uniform_int_distribution<int>(0, 255)(generator));
        // Init cancels any read in progress.
        m_cursor = -1;
        return DeviceReply { 0, EncodeIdentity(IdentityBytes(m_secrets.accessCode, 251, 4), seed) };
    }
    case 5:
        // 0, flag, area, 0: the terminal hands its whole memory over.
        if (request.data.size() != 4)
            return std::nullopt;
        m_cursor = 0;
        return DeviceReply { 5, QByteArray(1, char(2)) };
    case 6: {
        // After 2048 reads (65536 / 32) the cursor reaches the end, and later reads get no reply.
        if (m_cursor < 0 || m_cursor + 32 > MemorySize)
            return std::nullopt;
        const QByteArray piece = m_memory.mid(m_cursor, 32);
        m_cursor += 32;
        return DeviceReply { 6, piece };
    }
    default:
        return std::nullopt;
    }
}
