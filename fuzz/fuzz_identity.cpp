// Any bytes into the identity decoders, the name unpacking and the frame
// decoder.
#include "programmer/Frames.h"
#include "programmer/Identity.h"
#include "programmer/PackNom.h"
#include "programmer/StreamCipher.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    DecodeIdentity(data);
    DecodeIdentityInv(data);
    DecodeIdentityBlock(data);
    DecodeIdentityCode(data);
    DecodeIdentityKeyed(QString::fromLatin1(data.left(8)), data.mid(8));
    UnpackNom16(data);
    UnpackNom12(data);
    quint8 challenge = size > 0 ? bytes[0] : 0;
    Trame out;
    DecodeFrame(data, LoadKey(1), challenge, out);
    return 0;
}
