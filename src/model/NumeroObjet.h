#pragma once

#include <QtGlobal>

// A number no other object of this process has had, for objects the save
// keeps bytes under: a copy gets a new one, a move takes it along (the
// moved-from object gets a new one). So an object created where a removed
// one was is never taken for it.
struct NumeroObjet {
    NumeroObjet();
    NumeroObjet(const NumeroObjet &);
    NumeroObjet(NumeroObjet &&autre) noexcept;
    NumeroObjet &operator=(const NumeroObjet &);
    NumeroObjet &operator=(NumeroObjet &&autre) noexcept;
    quint64 valeur;
};
