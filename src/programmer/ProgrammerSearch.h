#pragma once

#include <QList>

class SerialControl;

// Finding the programmer on the serial ports.

// Opens the port and sends the init request with the access code; 0 when
// a programmer answered in time (the port stays open and the tag becomes
// "PP:MM"), 1 when the port did not open or no programmer answered, −1
// when the request could not be sent.
int TestProgPort(int mode, int port, SerialControl &control);

// Tests every port that opens (listed in direct mode) in ascending order,
// closing the line after each; true when one answered (its number stays in
// control.commPort). tried receives the ports tested.
bool SearchProg(int mode, SerialControl &control, QList<int> *tried = nullptr);

// The remembered port (ProgPort of the settings store) when it answers,
// else the search, whose result becomes PortProg and is remembered. When
// nothing answers and showMessage is set, the "programmer not found"
// warning is shown, with a note for every port refused for lack of rights.
bool LocateProg(SerialControl &control, bool showMessage = true);

// Opens again the port in control.commPort; on failure shows why (error
// icon) unless showMessage is false.
bool ReopenProg(int mode, SerialControl &control, bool showMessage = true);

// Notes on the ports refused for lack of rights at the last listing, one
// a line (empty when none).
QString NoteDroitsPorts(const SerialControl &control);
