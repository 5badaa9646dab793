#pragma once

#include <QString>
#include <vector>

// Operation codes of the update journal. The identifier of a key operation
// is the key's serial number; that of a record operation the apartment's
// handset number ("0000" when it is empty).
enum OperationJournal : quint8 {
    OpAjoutCle = 1,
    OpModifCle = 2,
    OpSupprCle = 3,
    OpAjoutFiche = 4,
    OpModifFiche = 5,
    OpSupprFiche = 6,
};

// One change made since the last complete transfer to a telephone-line unit.
class CAction {
public:
    CAction() = default;
    CAction(quint8 numOp, const QString &ident)
        : m_numOp(numOp)
        , m_ident(ident)
    {
    }

    quint8 GetNumOp() const { return m_numOp; }
    QString GetIdent() const { return m_ident; }
    void SetNumOp(quint8 numOp) { m_numOp = numOp; }
    void SetIdent(const QString &ident) { m_ident = ident; }

    // Every relation needs equal identifiers (compared exactly).
    // Same code.
    bool Identique(const CAction &nouvelle) const;
    // Both write the same object: codes 1 and 2, or codes 4 and 5.
    bool EstEgal(const CAction &nouvelle) const;
    // 1 when this operation and the new one cancel out (add then delete),
    // 2 when the new one replaces this one, 0 otherwise.
    int EstInverse(const CAction &nouvelle) const;

private:
    quint8 m_numOp = 0;
    QString m_ident;
};

// The journal of a telephone-line unit (family code 3): what the unit
// received at its last complete transfer, and the key and record
// operations made since, merged so that the list stays minimal.
class CJournal {
public:
    QString GetIDDorvane() const { return m_idDorvane; }
    qint32 GetNbCle() const { return m_nbCle; }
    quint8 GetCRCCle() const { return m_crcCle; }
    qint32 GetNbFiche() const { return m_nbFiche; }
    quint8 GetCRCFiche() const { return m_crcFiche; }
    void SetIDDorvane(const QString &id) { m_idDorvane = id; }
    void SetNbCle(qint32 nb) { m_nbCle = nb; }
    void SetCRCCle(quint8 crc) { m_crcCle = crc; }
    void SetNbFiche(qint32 nb) { m_nbFiche = nb; }
    void SetCRCFiche(quint8 crc) { m_crcFiche = crc; }

    qint32 GetNBOperations() const { return qint32(m_operations.size()); }
    // The i-th operation (1-based, oldest first), or nullptr.
    const CAction *GetOperation(qint32 i) const;
    void ClearAction() { m_operations.clear(); }

    // Records a new operation. The first older operation on the same object
    // that it supersedes (EstEgal, or EstInverse 2) is removed and the new
    // one appended; one that it cancels (EstInverse 1) is removed and the
    // new one dropped; otherwise the new one is appended.
    void Ajout(const CAction &nouvelle);
    // Removes the first operation Identique to the given one.
    bool SupOperation(const CAction &operation);

    // Appends without merging: for readers restoring a stored list.
    void AjouteTelQuel(const CAction &operation) { m_operations.push_back(operation); }
    const std::vector<CAction> &Operations() const { return m_operations; }

private:
    QString m_idDorvane;
    qint32 m_nbCle = 0;
    quint8 m_crcCle = 255;
    qint32 m_nbFiche = 0;
    quint8 m_crcFiche = 255;
    std::vector<CAction> m_operations;
};

// Identifier of a record operation: the apartment's handset number, or
// "0000" when it is empty.
QString IdentOperationFiche(const QString &numCombine);
