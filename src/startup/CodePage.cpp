/*
 * Turns single-byte text into Unicode and back through two lookup tables. The tables are filled
 * once per code page by decoding each of the 256 bytes with Qt's decoder. The current page is kept
 * in a function-local slot that is made with 1252 on first use. SetCurrentCodePage rebuilds that
 * slot only when the number changes.
 */
#include "CodePage.h"

#include <QStringDecoder>
#include <memory>

namespace {
// The number becomes a codec name: 28591 gives "ISO-8859-1" and 1250 gives "windows-1250".
QByteArray encodingName(int number)
{
    if (number == 28591)
        return "ISO-8859-1";
    return "windows-" + QByteArray::number(number);
}
} // namespace

CodePage::CodePage(int number)
    : m_number(number)
{
    QStringDecoder decoder(encodingName(number).constData());
    // An unknown number falls back to 1252, and m_number is corrected so that number() reports the
    // table actually built.
    if (!decoder.isValid()) {
        m_number = 1252;
        decoder = QStringDecoder("windows-1252");
    }
    m_fromUnicode.fill(0);
    for (int b = 0; b < 256; ++b) {
        char byte = char(b);
        QString s;
        if (decoder.isValid())
            s = decoder.decode(QByteArrayView(&byte, 1));
        else
            s = QString(QChar(b)); // Latin-1 when no codec is available at all
        // Each byte is decoded on its own, so no state may carry over from one byte to the next.
        decoder.resetState();
        QChar c = s.size() == 1 ? s.at(0) : QChar(QChar::ReplacementCharacter);
        // For example, byte 0x81, which 1252 leaves undefined, becomes U+0081. Undefined bytes
        // outside 0x80–0x9F keep U+FFFD.
        if (c == QChar::ReplacementCharacter && b >= 0x80 && b < 0xA0)
            c = QChar(b); // undefined 1252 slots map to the C1 controls, as Windows does
        m_toUnicode[b] = c;
        // When several bytes decode to the same character, the lowest byte is kept for encoding.
        // Byte 0 leaves entry 0 at zero, which is why encodeChar treats U+0000 apart.
        if (m_fromUnicode[c.unicode()] == 0)
            m_fromUnicode[c.unicode()] = static_cast<unsigned char>(b);
    }
}

void CodePage::decodeAppend(QByteArrayView bytes, QString &out) const
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    QChar *dst = out.data() + start;
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = m_toUnicode[src[i]];
}

QString CodePage::decode(QByteArrayView bytes) const
{
    QString out;
    decodeAppend(bytes, out);
    return out;
}

char CodePage::encodeChar(QChar c) const
{
    const unsigned short u = c.unicode();
    if (u == 0)
        return 0;
    const unsigned char b = m_fromUnicode[u];
    return b ? char(b) : '?';
}

void CodePage::encodeAppend(QStringView text, QByteArray &out) const
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *dst = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = encodeChar(text[i]);
}

QByteArray CodePage::encode(QStringView text) const
{
    QByteArray out;
    encodeAppend(text, out);
    return out;
}

namespace {
std::unique_ptr<CodePage> &currentSlot()
{
    static std::unique_ptr<CodePage> page = std::make_unique<CodePage>(1252);
    return page;
}
} // namespace

const CodePage &CurrentCodePage()
{
    return *currentSlot();
}

void SetCurrentCodePage(int number)
{
    // A reference returned by CurrentCodePage is valid only until the page changes here, because
    // the old object is destroyed.
    if (currentSlot()->number() != number)
        currentSlot() = std::make_unique<CodePage>(number);
}
