#pragma once

#include <QString>

// The week texts of the keys, each kept once for the whole program: a key
// holds the two-byte number of its text instead of a string (an
// installation has hundreds of thousands of keys and a handful of
// distinct weeks). Texts are never removed. Usable from any thread.
namespace semaines_partagees {

// Given when the table is full: the key then keeps its text itself.
inline constexpr quint16 Aucun = 0xFFFF;

// The number of the text, added on its first use; Aucun when full.
quint16 numero(const QString &texte);
// The text of a number that numero gave.
const QString &texte(quint16 numero);

} // namespace semaines_partagees
