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
    // The same bytes as a frame that passes the CRC (address, command,
    // byte 3, data; bit 0 of the first byte picks the key), so the decoder's
    // length, deciphering and challenge steps are reached too, and the data
    // deciphered goes through the decoders again.
    if (size >= 4) {
        const Cle cle = LoadKey(1 + (bytes[0] & 1));
        const QByteArray trame = BuildFrame(cle, bytes[1], bytes[2], bytes[3], data.mid(4, MaxFrameData));
        quint8 attendu = bytes[3];
        if (DecodeFrame(trame, cle, attendu, out) == 0) {
            DecodeIdentity(out.donnees);
            DecodeIdentityBlock(out.donnees);
            UnpackNom12(out.donnees);
        }
    }
    return 0;
}
