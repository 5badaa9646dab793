#include "SemainesPartagees.h"

#include <QHash>
#include <QMutex>

#include <array>
#include <atomic>
#include <memory>

namespace semaines_partagees {
namespace {
// Texts live in slices allocated as the table grows, so that a text never
// moves once its number is given: readers take no lock.
constexpr int TailleTranche = 256;
constexpr int NbTranches = Aucun / TailleTranche; // 255 slices: Aucun is never a number

struct Table {
    QMutex verrou;
    QHash<QString, quint16> numeros;
    std::array<std::atomic<QString *>, NbTranches> tranches {};
};

// Number 0 is the empty text, the week of a key made without defaults.
Table *nouvelleTable()
{
    auto *t = new Table;
    t->tranches[0] = new QString[TailleTranche];
    t->numeros.insert(QString(), 0);
    return t;
}

// Never destroyed: a key may be freed by a static destructor at exit.
Table &table()
{
    static Table *const t = nouvelleTable();
    return *t;
}
} // namespace

quint16 numero(const QString &texte)
{
    Table &t = table();
    QMutexLocker verrou(&t.verrou);
    const auto it = t.numeros.constFind(texte);
    if (it != t.numeros.cend())
        return it.value();
    const qsizetype n = t.numeros.size();
    if (n >= qsizetype(NbTranches) * TailleTranche)
        return Aucun;
    std::atomic<QString *> &tranche = t.tranches[size_t(n / TailleTranche)];
    QString *textes = tranche.load(std::memory_order_relaxed);
    if (!textes) {
        textes = new QString[TailleTranche];
        tranche.store(textes, std::memory_order_release);
    }
    textes[n % TailleTranche] = texte;
    t.numeros.insert(texte, quint16(n));
    return quint16(n);
}

const QString &texte(quint16 numero)
{
    Q_ASSERT(numero != Aucun);
    const QString *textes = table().tranches[numero / TailleTranche].load(std::memory_order_acquire);
    return textes[numero % TailleTranche];
}

} // namespace semaines_partagees
