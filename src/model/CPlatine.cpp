/*
 * Two records count as equal when name, identifier and call number match ignoring case; group and
 * telephone number are not compared.
 */
#include "CPlatine.h"

bool CPlatine::EstEgal(const CPlatine &autre) const
{
    return QString::compare(m_nom, autre.m_nom, Qt::CaseInsensitive) == 0
        && QString::compare(m_id, autre.m_id, Qt::CaseInsensitive) == 0
        && QString::compare(m_numAppel, autre.m_numAppel, Qt::CaseInsensitive) == 0;
}
