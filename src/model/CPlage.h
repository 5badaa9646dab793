#pragma once

#include <QString>

// A time range of a key that differs from its default ("hh:mm-hh:mm").
class CPlage {
public:
    CPlage() = default;
    CPlage(const QString &horaire, qint32 numero) { Set_Horaire(horaire), Set_Numero(numero); }

    QString Get_Horaire() const { return m_horaire; }
    qint32 Get_Numero() const { return m_numero; }
    // A lone "-" means no window: "00:00-00:00".
    void Set_Horaire(const QString &horaire);
    void Set_Numero(qint32 numero) { m_numero = numero; }

    // Same text (ignoring case) and same range number.
    bool EstEgal(const CPlage &autre) const;

private:
    QString m_horaire;
    qint32 m_numero = 0;
};
