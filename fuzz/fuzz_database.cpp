// libFuzzer target for the database file reader: any bytes must be read or
// refused without a crash, a hang or an allocation out of proportion with
// the input; whatever is read must be written and read back to the same
// bytes.
#include "model/BaseFichier.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Residences residences;
    const ResultatLecture lu
        = LitBaseOctets(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), residences);
    if (!lu.ok)
        return 0;
    const QByteArray ecrit = OctetsBase(residences);
    Residences relues;
    if (!LitBaseOctets(ecrit, relues).ok || OctetsBase(relues) != ecrit)
        std::abort(); // the writer produced a file its own reader does not give back
    return 0;
}
