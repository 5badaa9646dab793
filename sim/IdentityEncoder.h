#pragma once

#include "programmer/DeviceSecrets.h"

#include <QByteArray>
#include <array>

// Device side of the identity block: 7 bytes d0 … d6 enciphered with key 2
// under a seed, written as 16 base-16 characters (seed, then c6 … c0).
QByteArray EncodeIdentity(const std::array<quint8, 7> &d, quint8 seed);

// The identity bytes of a device: its access code as BCD in d3 … d0 (a
// nibble 15 after the last digit), its 17-bit number and its type.
std::array<quint8, 7> IdentityBytes(const QByteArray &accessCode, quint32 number, quint8 type);
