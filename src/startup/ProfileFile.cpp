/*
 * Parses profile-file bytes into per-section key maps and keeps a cache of parsed files keyed by
 * path. parse decodes with the current code page. It records section and key names as written next
 * to lower-cased lookup maps, and notes the full length of values cut to MaxValueLength. Every
 * lookup trims and lower-cases its arguments the same way. CachedProfile, under one mutex,
 * reparses a file only when its size, modification time or the current code page differs from the
 * cached entry.
 */
#include "ProfileFile.h"

#include "CodePage.h"
#include "FichierExterieur.h"
#include "NomsFichiers.h"

#include <QFileInfo>
#include <QMutex>

ProfileFile ProfileFile::parse(const QByteArray &bytes)
{
    ProfileFile profile;
    const QString text = CurrentCodePage().decode(bytes);
    QHash<QString, QString> *current = nullptr;
    QStringList *currentNames = nullptr;
    bool currentIsDuplicate = false;
    QString currentName;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // Without ']' the rest of the line is the name: "[System" names System.
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString written = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
            const QString name = written.toLower();
            // A repeated section goes to m_repeated and its keys are skipped below, so the first
            // occurrence wins.
            currentIsDuplicate = profile.m_sections.contains(name);
            (currentIsDuplicate ? profile.m_repeated : profile.m_sectionNames).append(written);
            currentName = name;
            current = &profile.m_sections[name];
            currentNames = &profile.m_keyNames[name];
            continue;
        }
        // Lines before the first section header, and lines in a repeated section, are ignored.
        if (!current || currentIsDuplicate)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 drops lines with no '=' and lines starting with '=', which would give an empty
        // key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString().toLower();
        // A key met again in the same section keeps its first value.
        if (current->contains(key))
            continue;
        QStringView value = line.mid(eq + 1).trimmed();
        // A value loses its quotes only when it both starts and ends with one: "abc" in quotes
        // gives abc, while an opening quote alone stays.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // A 300-character value is stored as its first 254 characters, and 300 is kept under
        // "section\nkey" for writtenLength.
        if (value.size() > MaxValueLength)
            profile.m_cutLengths.insert(currentName + u'\n' + key, value.size());
        current->insert(key, value.left(MaxValueLength).toString());
        currentNames->append(line.left(eq).trimmed().toString());
    }
    return profile;
}

ProfileFile ProfileFile::load(const QString &path)
{
    const FichierExterieur lu = LitFichierExterieur(path, MaxFileSize);
    // A failed read gives an empty profile, so every lookup returns its fallback.
    return lu.ok() ? parse(lu.octets) : ProfileFile();
}

bool ProfileFile::hasSection(const QString &section) const
{
    return m_sections.contains(section.trimmed().toLower());
}

bool ProfileFile::contains(const QString &section, const QString &key) const
{
    const auto it = m_sections.constFind(section.trimmed().toLower());
    return it != m_sections.cend() && it->contains(key.trimmed().toLower());
}

QString ProfileFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const auto it = m_sections.constFind(section.trimmed().toLower());
    if (it == m_sections.cend())
        return fallback;
    const auto kt = it->constFind(key.trimmed().toLower());
    return kt == it->cend() ? fallback : *kt;
}

QStringList ProfileFile::keys(const QString &section) const
{
    return m_keyNames.value(section.trimmed().toLower());
}

qsizetype ProfileFile::writtenLength(const QString &section, const QString &key) const
{
    if (!contains(section, key))
        return -1;
    const auto cut = m_cutLengths.constFind(section.trimmed().toLower() + u'\n' + key.trimmed().toLower());
    // Values that were not cut report their stored length.
    return cut != m_cutLengths.cend() ? *cut : value(section, key).size();
}

namespace {
struct CacheEntry {
    qint64 modified = 0;
    qint64 size = -1;
    int codePage = 0;
    ProfileFile profile;
};
QMutex cacheMutex;
QHash<QString, CacheEntry> &cache()
{
    static QHash<QString, CacheEntry> entries;
    return entries;
}
} // namespace

const ProfileFile &CachedProfile(const QString &path)
{
    static const ProfileFile empty;
    if (path.isEmpty())
        return empty;
    QMutexLocker lock(&cacheMutex);
    const EtatNom info = EtatDuNom(path);
    // A missing file is recorded with size -1 and an empty profile, so it is read once it appears.
    CacheEntry &entry = cache()[path];
    const qint64 size = info.existe ? info.taille : -1;
    const qint64 modified = info.existe ? info.modifie : 0;
    if (entry.size != size || entry.modified != modified || entry.codePage != CurrentCodePage().number()) {
        entry.size = size;
        entry.modified = modified;
        entry.codePage = CurrentCodePage().number();
        entry.profile = size < 0 ? ProfileFile() : ProfileFile::load(path);
    }
    // The reference points into the cache: a reload of the same path or ClearProfileCache replaces
    // what it refers to.
    return entry.profile;
}

void ClearProfileCache()
{
    QMutexLocker lock(&cacheMutex);
    cache().clear();
}

QString LitProfil(const QString &path, const QString &section, const QString &key, const QString &fallback)
{
    // The fallback is cut like stored values, so either result is at most 254 characters.
    return CachedProfile(path).value(section, key, fallback.left(ProfileFile::MaxValueLength));
}
