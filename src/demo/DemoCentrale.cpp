/*
 * Builds the memory image of the demo installation's autonomous unit and has a device simulator
 * play that unit. ImageDemoCentrale fills the image from InstallationDemo; start writes it to
 * demo-centrale.bin, starts the simulator, hands it the unit, then picks a free port and points
 * the port table at the simulator's terminal. Every failure after the simulator has started stops
 * it again, and m_port stays 0 unless every step succeeded.
 */
#include "DemoCentrale.h"

#include "update/CentraleDirecte.h"

#include "demo/DemoInstallation.h"
#include "model/CCentrale.h"
#include "model/CResidence.h"
#include "programmer/PortTable.h"
#include "programmer/TransfertMemoire.h"
#include "startup/DataFolder.h"
#include "startup/ProfileFile.h"

#include <QSaveFile>

DemoCentrale::DemoCentrale() = default;
DemoCentrale::~DemoCentrale() = default;

QByteArray ImageDemoCentrale(int *adresse, QString *code)
{
    QByteArray image(TailleMemoireCentrale, char(255));
    const Residences installation = InstallationDemo();
    for (const auto &residence : installation) {
        for (qint32 i = 1; i <= residence->Get_QteCentrales(); ++i) {
            const CCentrale *unite = residence->GetCentrale(i);
            // Only the first unit of the CodeVirdel family counts. When there is none, the image
            // stays all 255 and the out values keep whatever the caller put in them.
            if (unite->GetCentrale() != CodeVirdel)
                continue;
            RempliClesVirdel(image, *unite);
            if (adresse)
                *adresse = unite->GetAdresse().toInt();
            if (code)
                *code = unite->GetMotdepasse();
            return image;
        }
    }
    return image;
}

bool DemoCentrale::start(const QString &executableDir, int programmerPort)
{
    m_port = 0;
    int adresse = 0;
    QString code;
    const QByteArray image = ImageDemoCentrale(&adresse, &code);
    // start sets adresse to 0 beforehand, so an installation without such a unit fails here.
    if (adresse < 1 || adresse > 250 || code.isEmpty()) {
        m_error = QStringLiteral("the demo installation has no autonomous unit");
        return false;
    }
    const QString fichier = DataFolder::file(QStringLiteral("demo-centrale.bin"));
    QSaveFile out(fichier);
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.commit()) {
        m_error = QStringLiteral("cannot write ") + fichier;
        return false;
    }
    if (!m_simulator.start(
            SimulatorProcess::programIn(executableDir), { QStringLiteral("--data-dir"), DataFolder::path() })) {
        m_error = m_simulator.error();
        return false;
    }
    QString reponse;
    if (!m_simulator.command(QStringLiteral("programmer off"), &reponse)
        || !m_simulator.command(QStringLiteral("unit %1 %2 memory %3").arg(adresse).arg(code, fichier), &reponse)) {
        m_error = reponse;
        m_simulator.stop();
        return false;
    }
    // The first port after the programmer's that Dorvane.ini does not name.
    const ProfileFile &ini = CachedProfile(DataFolder::iniFile());
    // Only ports 1 to 16 are tried. For example, with the programmer on 3 and COM4 named in
    // [Ports], the unit gets 5.
    for (int port = programmerPort + 1; port <= 16 && m_port == 0; ++port)
        if (ini.value("Ports", QStringLiteral("COM%1").arg(port)).trimmed().isEmpty())
            m_port = port;
    if (m_port == 0) {
        m_error = QStringLiteral("no free port number for the demo unit");
        m_simulator.stop();
        return false;
    }
    PortTable::setEntry(m_port, m_simulator.ptyPath());
    return true;
}
