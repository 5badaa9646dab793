#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// Reader of profile files ("[section]" and "key=value" lines), as the
// settings file Dorvane.ini and the language files are written.
//  - section and key names are matched without regard to case;
//  - the first occurrence of a section or key wins;
//  - blanks around names and values are dropped, and a value wholly
//    enclosed in double quotes loses them;
//  - a value comes back cut to 254 characters (the reader's 255-byte buffer);
//  - the file is decoded with the current code page.
class ProfileFile {
public:
    static constexpr int MaxValueLength = 254;
    // Settings and language files are a few dozen kilobytes; anything
    // beyond this is not one of them.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    ProfileFile() = default;
    static ProfileFile parse(const QByteArray &bytes);
    // Reads the file; a missing or unreadable file, or anything but a
    // regular file of at most MaxFileSize bytes, gives an empty profile.
    static ProfileFile load(const QString &path);

    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // Key names of the section as written, in file order (first occurrence).
    QStringList keys(const QString &section) const;
    // Section names as written, in file order (first occurrence).
    QStringList sections() const { return m_sectionNames; }
    // Sections met again further down, as written there, in file order:
    // their lines are not read.
    QStringList repeatedSections() const { return m_repeated; }
    // Length of the key's value as written, before the cut to
    // MaxValueLength; -1 when the key is missing.
    qsizetype writtenLength(const QString &section, const QString &key) const;

private:
    QHash<QString, QHash<QString, QString>> m_sections; // names in lower case
    QHash<QString, QStringList> m_keyNames; // by section in lower case
    QStringList m_sectionNames;
    QStringList m_repeated;
    QHash<QString, qsizetype> m_cutLengths; // "section\nkey" in lower case, values cut only
};

// Profile files are looked up for every text shown; this cache reads each
// file once and again only when its size or date changes.
const ProfileFile &CachedProfile(const QString &path);
void ClearProfileCache();

// GetPrivateProfileString: value of the key, or the default when the file,
// section or key is missing.
QString LitProfil(const QString &path, const QString &section, const QString &key, const QString &fallback);
