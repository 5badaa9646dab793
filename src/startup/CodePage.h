#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// A single-byte code page (Windows-1252 by default) used by every file the
// program reads or writes: settings, language files, the database, exports.
// Decoding and encoding go through 256-entry tables built once, so a large
// database file converts at memory speed.
class CodePage {
public:
    // number: 1250 … 1258, or 28591 (ISO-8859-1). An unknown number falls
    // back to 1252.
    explicit CodePage(int number = 1252);

    int number() const { return m_number; }
    QString decode(QByteArrayView bytes) const;
    void decodeAppend(QByteArrayView bytes, QString &out) const;
    QByteArray encode(QStringView text) const;
    void encodeAppend(QStringView text, QByteArray &out) const;
    // Byte of one character; '?' when the code page cannot show it.
    char encodeChar(QChar c) const;
    QChar decodeChar(unsigned char b) const { return m_toUnicode[b]; }

private:
    int m_number;
    std::array<QChar, 256> m_toUnicode;
    std::array<unsigned char, 65536> m_fromUnicode; // 0 = not representable (except U+0000)
};

// The code page chosen by the settings (key CodePage of Dorvane.ini).
const CodePage &CurrentCodePage();
void SetCurrentCodePage(int number);
