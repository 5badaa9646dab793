/*
 * Prepares the modem demo. It rebuilds the sample's telephone-line unit as it stood before its
 * journal's changes and turns that state into a backup card image. start writes the image to
 * demo-rtc.bin and has a device simulator answer as a voice modem, with that unit behind its
 * number. CentraleRTCDemoAvant feeds CarteRTCDemo, which start uses. start and
 * CentraleRTCDemoAvant each build their own InstallationDemo, so they agree only because the
 * sample comes out the same every time.
 */
#include "DemoModem.h"

#include "demo/DemoInstallation.h"
#include "model/CCentrale.h"
#include "model/CCle.h"
#include "model/CJournal.h"
#include "model/CResidence.h"
#include "programmer/PortTable.h"
#include "startup/DataFolder.h"
#include "startup/ProfileFile.h"
#include "update/ImageCarte.h"
#include "update/LiaisonCarte.h"

#include <QSaveFile>

namespace {
CCentrale *uniteRTC(Residences &installation)
{
    // Returns the first unit of the CodeProRTC family. The pointer lives only as long as the
    // installation passed in.
    for (const auto &residence : installation)
        for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i)
            if (residence->GetCentrale(i)->GetCentrale() == CodeProRTC)
                return residence->GetCentrale(i);
    return nullptr;
}
} // namespace

DemoModem::DemoModem() = default;
DemoModem::~DemoModem() = default;

QDateTime MomentDerniereMajDemo()
{
    return QDateTime(QDate(2024, 6, 11), QTime(10, 7, 45));
}

std::unique_ptr<CCentrale> CentraleRTCDemoAvant()
{
    Residences installation = InstallationDemo();
    CCentrale *rue = uniteRTC(installation);
    if (!rue || !rue->GetJournal())
        return nullptr;
    std::unique_ptr<CCentrale> avant = rue->Clone();
    // Undo the sample's pending operations: keys added go, the key deleted
    // comes back, the records added go.
    for (const CAction &op : rue->GetJournal()->Operations()) {
        for (qint32 a = 1; a <= avant->GetNbAppart(); ++a) {
            CAppart *appart = avant->GetAppart(a);
            if (op.GetNumOp() == OpAjoutCle) {
                for (qint32 k = appart->GetNbCle(); k >= 1; --k)
                    if (appart->GetCle(k)->GetSerie() == op.GetIdent())
                        appart->SupprimeVirdel(k);
            } else if (op.GetNumOp() == OpAjoutFiche && IdentOperationFiche(appart->GetNumCombine()) == op.GetIdent()) {
                while (appart->GetNbPlatine() > 0)
                    appart->SupprimePlatine(1);
            }
        }
        if (op.GetNumOp() == OpSupprCle && avant->GetNbAppart() > 0) {
            CCleVirdel cle;
            cle.SetSerie(op.GetIdent());
            avant->GetAppart(1)->AjouteVirdel(std::move(cle));
        }
    }
    return avant;
}

QByteArray CarteRTCDemo()
{
    std::unique_ptr<CCentrale> avant = CentraleRTCDemoAvant();
    if (!avant)
        return {};
    QByteArray image(ImageCarte::TailleImage, '\0');
    if (GenereImageRTC(*avant, image, MomentDerniereMajDemo()).resultat != ResultatImage::Ok)
        return {};
    QByteArray entete(ImageCarte::TailleEntete, '\0');
    PrepareEntete(entete);
    // The card is the header, then zeros up to CarteSauvegarde::AdresseSecteur, then the first
    // TailleSecteur bytes of the generated image. An empty result tells start there is no card.
    QByteArray carte = entete + QByteArray(CarteSauvegarde::AdresseSecteur - entete.size(), '\0')
        + image.left(CarteSauvegarde::TailleSecteur);
    return carte;
}

QString DemoModem::modem() const
{
    // Empty until start has found a port.
    return m_port > 0 ? QStringLiteral("Modem COM%1").arg(m_port) : QString();
}

bool DemoModem::start(const QString &executableDir, int afterPort)
{
    m_port = 0;
    Residences installation = InstallationDemo();
    const CCentrale *rue = uniteRTC(installation);
    const QByteArray carte = CarteRTCDemo();
    if (!rue || carte.isEmpty()) {
        m_error = QStringLiteral("the demo installation has no telephone-line unit");
        return false;
    }
    const QString fichier = DataFolder::file(QStringLiteral("demo-rtc.bin"));
    QSaveFile out(fichier);
    if (!out.open(QIODevice::WriteOnly) || out.write(carte) != carte.size() || !out.commit()) {
        m_error = QStringLiteral("cannot write ") + fichier;
        return false;
    }
    if (!m_simulator.start(SimulatorProcess::programIn(executableDir),
            { QStringLiteral("--data-dir"), DataFolder::path(), QStringLiteral("--modem") })) {
        m_error = m_simulator.error();
        return false;
    }
    QString reponse;
    if (!m_simulator.command(
            QStringLiteral("pstn %1 %2 card %3").arg(rue->GetNumTel(), rue->GetMotdepasse(), fichier), &reponse)) {
        m_error = reponse;
        m_simulator.stop();
        return false;
    }
    // The first port after the last demo device's that Dorvane.ini does not name.
    const ProfileFile &ini = CachedProfile(DataFolder::iniFile());
    // main passes the higher of the programmer's and the unit's ports. For example, with those on
    // 3 and 5 and COM6 not named in the ini, the modem gets 6.
    for (int port = afterPort + 1; port <= 16 && m_port == 0; ++port)
        if (ini.value("Ports", QStringLiteral("COM%1").arg(port)).trimmed().isEmpty())
            m_port = port;
    if (m_port == 0) {
        m_error = QStringLiteral("no free port number for the demo modem");
        m_simulator.stop();
        return false;
    }
    PortTable::setEntry(m_port, m_simulator.ptyPath());
    return true;
}
