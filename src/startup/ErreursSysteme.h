#pragma once

#include <QString>

class QFileDevice;

// System error texts in the program's words. A French message that ends
// with the system's reason ("… : Permission denied") shows instead the
// language text of the usual cases (no room left, no permission, read-only
// disk, missing file or folder, disk fault); any other reason keeps the
// system's own text.

// From an error number (errno).
QString TexteErreurSysteme(int numero);
// From the system's text of an error (what strerror or a Qt file's
// errorString() gives); an unknown text comes back unchanged.
QString TexteErreurSysteme(const QString &texteSysteme);
// The last error of a file.
QString TexteErreurFichier(const QFileDevice &fichier);
