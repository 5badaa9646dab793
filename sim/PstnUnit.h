#pragma once

#include "BackupCardLayout.h"

#include "programmer/DeviceSecrets.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <optional>

// The telephone-line unit (a mini unit of family 3) behind a telephone
// number: it takes the request frames of address 252 carried as DTMF digits
// and answers with its own frames. Its tables are held as the records of
// its backup card: keys of 18 bytes by serial, intercom records of 30
// bytes, and the data-set identifier.
//   20 identification: password echo ("10000001" when refused), key and
//      record counts, the CRC-8 of each table, the identifier
//   22 the identifier to keep
//   23 changes, by the first data byte: 24/14/4 erase everything, the keys,
//      the records; 2 the records of a handset (BCD); 11 add keys with the
//      rights last set by 13; 12 delete keys; 13 the rights of the keys
//      that follow; 1 the records of one handset (replacing its former ones)
// Until the password was given in the call, changes are refused.
class PstnUnit {
public:
    PstnUnit(const QString &password, const Cle &linkKey);

    // Loads the tables from a backup-card dump: the card's bytes (header
    // then sector 1 at card address 2112), or sector 1 alone.
    bool loadCard(const QByteArray &bytes, QString *error);

    // A call reached the unit / ended: the digits and identification of
    // the last call are forgotten.
    void callStarted();
    void callEnded();
    // One digit heard on the line; the reply frame when it completed a
    // request the unit answers.
    std::optional<QByteArray> digit(QChar digit);
    int framesReceived() const { return m_frames; }
    int digitsOfCurrentFrame() const { return int(m_buffer.size()) * 2 + (m_half ? 1 : 0); }

    // Counts and CRCs as the identification reports them.
    int keyCount() const { return int(m_keys.size()); }
    int recordCount() const { return int(m_records.size()); }
    quint16 id() const { return m_id; }

    // The state as text: "id: N", then one "key:" line per key in serial
    // order, then one "record:" line per record in handset, group, name,
    // identifier order.
    QString dump() const;

    static constexpr int KeySize = BackupCard::KeySize, RecordSize = BackupCard::PstnRecordSize,
                         KeySlots = BackupCard::KeySlots, RecordSlots = BackupCard::PstnRecordSlots;

private:
    std::optional<QByteArray> frame(const QByteArray &bytes);
    QByteArray identify(const QByteArray &data) const;
    quint8 change(const QByteArray &data);
    QList<QByteArray> recordsInCardOrder() const;
    // The CRC-8 of each table as it stands on the unit's card.
    quint8 keysCrc() const;
    quint8 recordsCrc() const;

    QString m_password;
    Cle m_key;
    quint16 m_id = 0;
    std::map<quint32, QByteArray> m_keys; // serial → 18-byte record
    QList<QByteArray> m_records; // 30-byte records, handset in binary
    QByteArray m_rights; // 14 bytes: door byte, week bits, 12 range bytes
    bool m_identified = false;
    QByteArray m_buffer;
    bool m_half = false;
    int m_high = 0;
    int m_frames = 0;
};
