#include "StockageBase.h"

#include "model/BaseFichier.h"
#include "model/OctetsParResidence.h"

#include <cstring>

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
class Fichier final : public StockageBase {
public:
    explicit Fichier(const QString &chemin)
        : m_base(chemin)
    {
    }

    ~Fichier() override
    {
        {
            const std::lock_guard verrou(m_mutex);
            m_fin = true;
        }
        m_reveil.notify_all();
        // The writer takes the pending state before it looks at m_fin: the
        // newest state is on disk when the store is gone.
        if (m_ecrivain.joinable())
            m_ecrivain.join();
    }

    IssueBase lit(Residences &residences) override
    {
        OptionsLecture options;
        options.garderOctets = true;
        options.situerResidences = true;
        options.progression = &m_progression;
        options.tasEnGrandesPages = true;
        ResultatLecture r = m_base.Charge(residences, options);
        // The bytes of the installation as it was read: when they are those
        // of the file, nothing needs writing until something changes. A file
        // read in an older layout (another version line, legacy journals to
        // fold in), not whole, or absent always differs. The residences the
        // reader found as the writer puts them keep the file's own bytes
        // instead of being serialised a second time.
        const bool entier = r.ok && r.avertissements.isEmpty() && !r.absent;
        if (entier)
            m_cache.depuisFichier(residences, r.octets, r.residences);
        else
            m_cache.depuisFichier(residences, {}, {});
        m_releve.connaitTout(residences);
        m_surDisque = entier && memesOctets(r.octets);
        r.octets = {};
        r.residences = {};
        return { r.ok && r.avertissements.isEmpty(), MessageLecture(r) };
    }

    int progressionLecture() const override { return m_progression.load(std::memory_order_relaxed); }

    void marqueModifiee(const CResidence *residence) override { m_releve.marque(residence); }
    void marqueModifiee(const CCentrale *centrale) override { m_releve.marque(centrale); }

    IssueBase ecrit(const Residences &residences) override
    {
        // Only what may have changed is copied here; the bytes are made on
        // the writer's thread.
        bool changeEventuel = true;
        EtatInstallation etat = m_releve.releve(residences, &changeEventuel);
        std::unique_lock verrou(m_mutex);
        if (!changeEventuel && (!m_enAttente.empty() || m_enCours || m_surDisque))
            return {};
        m_enAttente.push_back(std::move(etat));
        ++m_soumis;
        if (!m_ecrivain.joinable())
            m_ecrivain = std::thread([this] { boucle(); });
        verrou.unlock();
        m_reveil.notify_all();
        return {};
    }

    void suitEcritures(QObject *contexte, std::function<void(const IssueBase &)> suite) override
    {
        const std::lock_guard verrou(m_mutex);
        m_contexte = contexte;
        m_suite = std::move(suite);
    }

    IssueBase attend() override
    {
        std::unique_lock verrou(m_mutex);
        m_fini.wait(verrou, [this] { return m_enAttente.empty() && !m_enCours; });
        m_livre = m_ecrit;
        return { m_issue.reussi, m_issue.reussi ? QString() : m_issue.message };
    }

private:
    bool memesOctets(const QByteArray &fichier) const
    {
        if (fichier.size() != m_cache.taille())
            return false;
        const char *cur = fichier.constData();
        for (const Morceau &partie : m_cache.parties()) {
            // A part kept from the file is those bytes.
            if (partie.data() != cur && std::memcmp(cur, partie.data(), size_t(partie.size())) != 0)
                return false;
            cur += partie.size();
        }
        return true;
    }

    void boucle()
    {
        std::unique_lock verrou(m_mutex);
        for (;;) {
            m_reveil.wait(verrou, [this] { return !m_enAttente.empty() || m_fin; });
            if (m_enAttente.empty())
                return;
            // Each state tells what changed since the one before: all are
            // taken in order, and only the newest is written.
            std::vector<EtatInstallation> etats = std::move(m_enAttente);
            m_enAttente.clear();
            m_enCours = true;
            const quint64 numero = m_soumis;
            bool aEcrire = !m_surDisque;
            verrou.unlock();

            for (const EtatInstallation &etat : etats)
                aEcrire = m_cache.applique(etat) || aEcrire;
            etats.clear(); // the copies of the tree go here
            ResultatEcriture r { true, {}, {} };
            if (aEcrire) {
                // The parts go to the file as they are, gathered by the
                // system: no buffer of the file's size to fill (or to map
                // and fault) at each save.
                std::vector<QByteArrayView> vues;
                vues.reserve(m_cache.parties().size());
                for (const Morceau &partie : m_cache.parties())
                    vues.emplace_back(partie.data(), partie.size());
                r = m_base.SauveParties(vues);
            } else {
                r.avertissement = m_dernierAvertissement;
            }

            verrou.lock();
            m_enCours = false;
            m_surDisque = r.ok;
            m_ecrit = numero;
            IssueBase issue { r.ok, r.ok ? QString() : r.erreur };
            // A warning (the owner of the file could not be kept) is told
            // once, not at every save.
            if (r.ok && r.avertissement != m_dernierAvertissement) {
                m_dernierAvertissement = r.avertissement;
                issue.message = r.avertissement;
            }
            m_issue = issue;
            const bool aDire = !issue.reussi || !issue.message.isEmpty();
            if (aDire && m_enAttente.empty() && m_suite && m_contexte) {
                QMetaObject::invokeMethod(
                    m_contexte, [this, numero, issue] { livre(numero, issue); }, Qt::QueuedConnection);
            }
            m_fini.notify_all();
        }
    }

    // On the window's thread: an outcome not collected by attend meanwhile.
    void livre(quint64 numero, const IssueBase &issue)
    {
        std::function<void(const IssueBase &)> suite;
        {
            const std::lock_guard verrou(m_mutex);
            if (numero <= m_livre || numero < m_soumis)
                return;
            m_livre = numero;
            suite = m_suite;
        }
        if (suite)
            suite(issue);
    }

    BaseDonnees m_base; // the writer's once the file is read
    ReleveModifications m_releve; // the caller's thread
    OctetsParResidence m_cache; // the writer's once the file is read
    std::atomic<int> m_progression { 0 };

    std::mutex m_mutex;
    std::condition_variable m_reveil;
    std::condition_variable m_fini;
    std::vector<EtatInstallation> m_enAttente; // in the order handed over
    bool m_enCours = false;
    bool m_surDisque = false; // the file holds the newest state taken by the writer
    bool m_fin = false;
    quint64 m_soumis = 0; // states handed over
    quint64 m_ecrit = 0; // the newest of them written or failed
    quint64 m_livre = 0; // the newest outcome told
    IssueBase m_issue;
    QString m_dernierAvertissement;
    QObject *m_contexte = nullptr; // outlives the writer (its owner joins it)
    std::function<void(const IssueBase &)> m_suite;
    std::thread m_ecrivain;
};
} // namespace

std::unique_ptr<StockageBase> StockageFichier(const QString &chemin)
{
    return std::make_unique<Fichier>(chemin);
}
