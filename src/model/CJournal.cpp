/*
 * Merges update-journal operations so that superseded and cancelled ones leave the list. CAction
 * relates two operations with equal identifiers through their codes. CJournal::Ajout scans from
 * the oldest operation and acts only on the first older operation related to the new one.
 */
#include "CJournal.h"

bool CAction::Identique(const CAction &nouvelle) const
{
    return m_ident == nouvelle.m_ident && m_numOp == nouvelle.m_numOp;
}

bool CAction::EstEgal(const CAction &nouvelle) const
{
    if (m_ident != nouvelle.m_ident)
        return false;
    // A code and the code after it form a pair: 1 with 2 are add and modify key, 4 with 5 are add
    // and modify record.
    const auto ecrit
        = [](quint8 a, quint8 b, quint8 code) { return (a == code || a == code + 1) && (b == code || b == code + 1); };
    return ecrit(m_numOp, nouvelle.m_numOp, OpAjoutCle) || ecrit(m_numOp, nouvelle.m_numOp, OpAjoutFiche);
}

int CAction::EstInverse(const CAction &nouvelle) const
{
    if (m_ident != nouvelle.m_ident)
        return 0;
    const quint8 n = nouvelle.m_numOp;
    switch (m_numOp) {
    case OpAjoutCle:
        // Only an older add cancels out. An older modify followed by a delete is replaced by the
        // delete, while an older key delete followed by a key modify gives 0 here, and both stay.
        return n == OpSupprCle ? 1 : 0;
    case OpModifCle:
        return n == OpSupprCle ? 2 : 0;
    case OpSupprCle:
        return n == OpAjoutCle ? 2 : 0;
    case OpAjoutFiche:
        return n == OpSupprFiche ? 1 : 0;
    case OpModifFiche:
        return n == OpSupprFiche ? 2 : 0;
    case OpSupprFiche:
        return n == OpAjoutFiche || n == OpModifFiche ? 2 : 0;
    default:
        return 0;
    }
}

const CAction *CJournal::GetOperation(qint32 i) const
{
    if (i < 1 || i > qint32(m_operations.size()))
        return nullptr;
    return &m_operations[size_t(i - 1)];
}

void CJournal::Ajout(const CAction &nouvelle)
{
    for (auto it = m_operations.begin(); it != m_operations.end(); ++it) {
        if (it->EstEgal(nouvelle)) {
            // Each branch leaves the loop right after erase, so the invalidated iterator is never
            // advanced. EstEgal is tested first, so an older add followed by a modify on the same
            // key is replaced by the modify.
            m_operations.erase(it);
            break;
        }
        const int inverse = it->EstInverse(nouvelle);
        if (inverse == 1) {
            m_operations.erase(it);
            return;
        }
        if (inverse == 2) {
            m_operations.erase(it);
            break;
        }
    }
    m_operations.push_back(nouvelle);
}

bool CJournal::SupOperation(const CAction &operation)
{
    for (auto it = m_operations.begin(); it != m_operations.end(); ++it) {
        if (it->Identique(operation)) {
            m_operations.erase(it);
            return true;
        }
    }
    return false;
}

QString IdentOperationFiche(const QString &numCombine)
{
    return numCombine.isEmpty() ? QStringLiteral("0000") : numCombine;
}
