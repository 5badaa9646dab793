#pragma once

#include "Device.h"
#include "Media.h"

#include <optional>

// The badge programmer (address 255): identity and firmware version,
// the badge laid in its field, the card in its slot.
//   0  init          identity block with the access code
//   1  info          parameter 4: major, minor, 3
//   7  media         0: card in the slot; 1: badge in the field; 3: backup card check
//   8  badge read    serial, block (Mifare) or page (Ultralight)
//   10 card read     serial, address, count
//   13 card block    132 bytes at a 4-byte address
//   14 card write    132 bytes to a 4-byte address
//   2, 3, 4          its own firmware: area start (0xFE from 0, 0xFF from
//                    65536; the start of the first area erases the firmware,
//                    so the version reads 255.255 until a whole image is in),
//                    32-byte pieces, area end (the version of the image
//                    written, at 114684 and 114685, takes effect)
// Further commands are added to the table in handle().
class ProgrammerDevice final : public Device {
public:
    static constexpr quint8 Address = 255;

    explicit ProgrammerDevice(const DeviceSecrets &secrets);

    Cle linkKey() const override { return m_secrets.keys[0]; }
    std::optional<DeviceReply> handle(const DeviceRequest &request) override;

    void setVersion(int major, int minor);
    void layBadge(SimBadge badge) { m_badge = std::move(badge); }
    void removeBadge() { m_badge.reset(); }
    void insertCard(SimCard card) { m_card = std::move(card); }
    void removeCard() { m_card.reset(); }

    const DeviceSecrets &secrets() const { return m_secrets; }
    const std::optional<SimBadge> &badge() const { return m_badge; }
    const std::optional<SimCard> &card() const { return m_card; }
    QString version() const;

private:
    std::optional<DeviceReply> init();
    std::optional<DeviceReply> info(const QByteArray &data);
    std::optional<DeviceReply> media(const QByteArray &data);
    std::optional<DeviceReply> badgeRead(const QByteArray &data);
    std::optional<DeviceReply> cardRead(const QByteArray &data);
    std::optional<DeviceReply> cardBlockRead(const QByteArray &data);
    std::optional<DeviceReply> cardBlockWrite(const QByteArray &data);
    std::optional<DeviceReply> firmwareStart(const QByteArray &data);
    std::optional<DeviceReply> firmwareNext(const QByteArray &data);
    std::optional<DeviceReply> firmwareEnd();

    DeviceSecrets m_secrets;
    quint8 m_major = 81;
    quint8 m_minor = 7;
    quint32 m_number = 4711;
    std::optional<SimBadge> m_badge;
    std::optional<SimCard> m_card;
    QByteArray m_firmware; // the image being written
    int m_firmwareCursor = -1; // -1: no area open
};
