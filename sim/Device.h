#pragma once

#include "programmer/DeviceSecrets.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <optional>

// A device on the simulated serial line, reached by the address of the
// frames (255 the programmer, 1 – 250 units on the direct cable, 251 the
// portable terminal). The line decodes each request frame with the device's
// link key and hands it over; the device answers with the command code and
// the data of its reply, or stays silent.
struct DeviceRequest {
    quint8 address = 0;
    quint8 command = 0;
    QByteArray data; // deciphered
};

struct DeviceReply {
    quint8 command = 0;
    QByteArray data; // in clear; the line enciphers it
};

class Device {
public:
    virtual ~Device() = default;
    virtual Cle linkKey() const = 0;
    virtual std::optional<DeviceReply> handle(const DeviceRequest &request) = 0;
};

// The devices on the line, by address.
class DeviceRegistry {
public:
    void attach(quint8 address, std::shared_ptr<Device> device) { m_devices[address] = std::move(device); }
    void detach(quint8 address) { m_devices.erase(address); }
    Device *find(quint8 address) const
    {
        const auto it = m_devices.find(address);
        return it == m_devices.end() ? nullptr : it->second.get();
    }

private:
    std::map<quint8, std::shared_ptr<Device>> m_devices;
};
