// Outside input of the internet update: the account page, the upload
// descriptor and the status file, as a server (or anyone between) could
// send them.
//
// Input: a selector byte, then the bytes: 0 the account page, 1 the
// descriptor, 2 the status file.
#include "remote/Compte.h"
#include "remote/FichiersMaj.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray octets(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        const CompteInternet c = DecodePageCompte(octets);
        // Either all five fields come from the page, or none.
        if (c.hote.isEmpty()
            && !(c.utilisateurEnvoi + c.motDePasseEnvoi + c.utilisateurEtat + c.motDePasseEtat).isEmpty())
            __builtin_trap();
        break;
    }
    case 1:
        if (const auto d = LitDescripteur(octets)) {
            // A descriptor read back is written again in three lines.
            if (EcritDescripteur(*d).count("\r\n") != 3)
                __builtin_trap();
        }
        break;
    default:
        if (const auto e = LitEtatMaj(octets)) {
            if (e->crcCle < 0 || e->crcCle > 255 || e->nbCle < 0 || e->crcFiche > 255 || !LitEtatMaj(EcritEtatMaj(*e)))
                __builtin_trap();
        }
        break;
    }
    return 0;
}
