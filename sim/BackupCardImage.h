#pragma once

#include "BackupCardLayout.h"

#include <QByteArray>
#include <QString>

// Card bytes 0 … 64151 of the backup card of a panel-family mini unit with
// the given serial: header (signature, unit serial, event ring pointers,
// checksum), sector 1 (settings block, a few intercom records and keys,
// free slots), and an event ring holding a few events.
QByteArray BackupCardImage(const QString &unitSerial);
