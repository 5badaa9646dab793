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
        return { r.ok, r.erreur };
    }

private:
    BaseDonnees m_base;
};
} // namespace

std::unique_ptr<StockageBase> StockageFichier(const QString &chemin)
{
    return std::make_unique<Fichier>(chemin);
}
