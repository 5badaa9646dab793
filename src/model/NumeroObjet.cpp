/*
 * Hands out numbers unique within the process from one atomic counter: constructing or
 * copy-assigning draws a fresh number, while a move hands the number over and gives the source a
 * fresh one.
 */
#include "NumeroObjet.h"

#include <atomic>

namespace {
quint64 nouveauNumero()
{
    static std::atomic<quint64> dernier { 0 };
    // Numbers start at 1, so 0 is never given. Relaxed ordering is enough because only uniqueness
    // matters, not order between threads.
    return dernier.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace

NumeroObjet::NumeroObjet()
    : valeur(nouveauNumero())
{
}
NumeroObjet::NumeroObjet(const NumeroObjet &)
    : valeur(nouveauNumero())
{
}
NumeroObjet::NumeroObjet(NumeroObjet &&autre) noexcept
    : valeur(autre.valeur)
{
    autre.valeur = nouveauNumero();
}
NumeroObjet &NumeroObjet::operator=(const NumeroObjet &)
{
    valeur = nouveauNumero();
    return *this;
}
NumeroObjet &NumeroObjet::operator=(NumeroObjet &&autre) noexcept
{
    if (this != &autre) {
        valeur = autre.valeur;
        autre.valeur = nouveauNumero();
    }
    return *this;
}
