#pragma once

#include <QString>

// Qt's own texts (file and print dialogs, context menus, standard buttons)
// in the program's language: the translation files shipped with Qt, found
// at run time through QLibraryInfo, chosen by the code of key Langue.
// Calling it again replaces the previous language. Returns false when Qt
// has no file for that language (its texts then stay in English).

// Qt's locale name for a code of key Langue ("FR" -> "fr", "RUS" -> "ru");
// empty for English and unknown codes.
QString LocaleQtPourCode(const QString &codeLangue);

bool ChargeTraductionsQt(const QString &codeLangue);
