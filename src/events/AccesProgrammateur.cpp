#include "LectureEvenements.h"

#include "programmer/DeviceSecrets.h"
#include "programmer/StreamCipher.h"
#include "programmer/TransfertMemoire.h"
#include "startup/EtatCom.h"
#include "startup/Parametres.h"
#include "update/LiaisonCarte.h"

// The viewer's device operations over the programmer's line: the card link
// for the backup card, the memory transfer for the terminal (address 251,
// keyed as the link initialisation keys it: key 1).
namespace {
class AccesLigne final : public AccesEvenements {
public:
    explicit AccesLigne(SerialControl &control)
        : m_control(control)
    {
    }

    int initLiaison(int modele, int adresse, const QByteArray &code) override
    {
        QString texte = QString::fromLatin1(code);
        return InitLiaison(m_control, facteur(), modele, adresse, texte);
    }

    int litBloc(int adresseCarte, QByteArray &bloc) override
    {
        return LitCarte(m_control, facteur(), adresseCarte, CarteSauvegarde::TailleBloc, bloc);
    }

    int litMemoireTerminal(QByteArray &image) override
    {
        return ReadMemory(m_control, LoadKey(1), 251, CodeAcces(), EtatCom().etat, 3, image);
    }

private:
    static double facteur() { return Parametres().facteurTimeOut > 0 ? Parametres().facteurTimeOut : 1.0; }

    SerialControl &m_control;
};
} // namespace

std::unique_ptr<AccesEvenements> AccesProgrammateur(SerialControl &control)
{
    return std::make_unique<AccesLigne>(control);
}
