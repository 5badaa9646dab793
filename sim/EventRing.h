#pragma once

#include <QByteArray>
#include <QStringList>

// Plausible events written into the event ring of a simulated backup card
// or portable terminal, in place: each new event goes to the slot after the
// newest one, the ring wraps at its end and overwrites the oldest records.
// Dates move forward from the newest event already there (or from a fixed
// start), a few minutes to a few hours apart; keys are taken from the list
// given (with now and then no key or a Vigik badge); types 0 – 12.

// Card memory (addresses 0 – 64151 at least): the header's ring pointers
// and checksum follow the new records.
void AddCardEvents(QByteArray &card, int count, const QStringList &keys, quint32 seed = 1);

// Terminal memory (64 KiB): the 400 slots from 62080, filled from the first
// free slot on, wrapping to the first slot when all are used.
void AddTerminalEvents(QByteArray &memory, int count, const QStringList &keys, quint32 seed = 1);

// The memory of a portable terminal that last read the unit of that serial:
// bytes 255 but for the serial (at 16468, least significant byte first).
QByteArray TerminalMemory(const QString &unitSerial);
