#include "StockageBase.h"

#include "model/BaseFichier.h"

namespace {
class Fichier final : public StockageBase {
public:
    explicit Fichier(const QString &chemin)
        : m_base(chemin)
    {
    }

    IssueBase lit(Residences &residences) override
    {
        const ResultatLecture r = m_base.Charge(residences);
        return { r.ok && r.avertissements.isEmpty(), MessageLecture(r) };
    }

    IssueBase ecrit(const Residences &residences) override
    {
        const ResultatEcriture r = m_base.Sauve(residences);
        if (!r.ok)
            return { false, r.erreur };
        // A warning (the owner of the file could not be kept) is told once,
        // not at every save.
        if (r.avertissement == m_dernierAvertissement)
            return { true, {} };
        m_dernierAvertissement = r.avertissement;
        return { true, r.avertissement };
    }

private:
    BaseDonnees m_base;
    QString m_dernierAvertissement;
};
} // namespace

std::unique_ptr<StockageBase> StockageFichier(const QString &chemin)
{
    return std::make_unique<Fichier>(chemin);
}
