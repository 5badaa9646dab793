// libFuzzer target for the text import: any bytes as a file, read with any
// separator and any choice of columns into a unit of any family already
// holding keys and records, must stage, show and create without a crash or
// a hang; what is created must fit the unit.
//
// Input: byte 0 chooses the family (mod 5), byte 1 the separator, bytes 2 –
// 22 the column of each field (0: not read); the rest is the file.
#include "model/CCentrale.h"
#include "transfer/ImportTexte.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t Entete = 2 + NbChampsImport;
    if (size < Entete)
        return 0;
    const qint32 code = qint32(data[0] % 5);
    std::unique_ptr<CCentrale> centrale = CreeCentrale(code);
    CAppart *appart = centrale->AjouteAppart(centrale->NouvelAppart());
    appart->SetNom(QStringLiteral("A1"));
    appart->SetNumCombine(QStringLiteral("0001"));
    CCleVirdel cle;
    cle.SetSerie(QStringLiteral("0000ABCD"));
    appart->AjouteVirdel(cle);
    CPlatineCom fiche;
    fiche.SetNumAppel(QStringLiteral("0001"));
    appart->AjoutePlatine(fiche);
    if (code == CodeProRTC)
        centrale->InitJournal();

    ConfigImport config;
    const char separateurs[] = { '\t', ';', ',', ' ', '"', ':' };
    config.separateur = QLatin1Char(data[1] < 6 ? separateurs[data[1]] : char(data[1]));
    for (int i = 0; i < NbChampsImport; ++i)
        config.positions[size_t(i)] = data[2 + i] % 12;
    config.positions[ChampAppart] = std::max(1, config.positions[ChampAppart]);

    const QByteArrayView fichier(reinterpret_cast<const char *>(data + Entete), qsizetype(size - Entete));
    ImportTexte import(*centrale);
    import.litOctets(fichier, config);
    const Apercu apercu = import.apercu();
    if (apercu.lignes.size() != qsizetype(import.lignes().size()))
        std::abort();
    import.cree(*centrale);
    if (centrale->GetNbCle() > MaxClesCentrale(code) || centrale->GetNbPlatine() > MaxFichesCentrale(code))
        std::abort(); // the import went beyond the unit's capacity
    return 0;
}
