#pragma once

#include "DeviceSecrets.h"

#include <QByteArray>
#include <QByteArrayView>

// Key of the key table, numbered 1 to 6 (key 1 links the programmer and
// the units, key 2 deciphers identity blocks, key 6 the internet service's
// answers); any other number gives 0, 0, 0, 0.
Cle LoadKey(int number);
void LoadKey(int number, Cle &key);

// Stream cipher of the serial frames and of badge blocks. The state is the
// key XORed with the seed; for each byte the 32-bit state (byte 0 most
// significant) turns left by one bit, the counter (the seed) turns left by
// one bit, and the byte is XORed with state byte (counter AND 3). The same
// call deciphers. in and out may be the same buffer.
void StreamCipher(const Cle &key, quint8 seed, const quint8 *in, quint8 *out, qsizetype count);
QByteArray StreamCipher(const Cle &key, quint8 seed, QByteArrayView bytes);
