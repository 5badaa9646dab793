#pragma once

#include <QString>

// A door that a key does NOT open: keys keep one entry per such door, and
// open every door without one.
class CPorte {
public:
    CPorte() = default;
    CPorte(const QString &ouvre, qint32 num)
        : m_ouvre(ouvre)
        , m_num(num)
    {
    }

    QString Get_Ouvre() const { return m_ouvre; }
    QString Get_Num() const { return QString::number(m_num); } // decimal text
    qint32 Num() const { return m_num; }
    void Set_Ouvre(const QString &ouvre) { m_ouvre = ouvre; }
    void Set_Num(qint32 num) { m_num = num; }

    // Same mark (ignoring case) and same door number.
    bool EstEgal(const CPorte &autre) const;

private:
    QString m_ouvre = QStringLiteral("X");
    qint32 m_num = 0;
};
