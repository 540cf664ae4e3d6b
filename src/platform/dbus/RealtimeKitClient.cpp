#include "platform/dbus/RealtimeKitClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace zelkora {

class RealtimeKitClient::Bus {
 public:
  explicit Bus(const QString& address)
      : private_(!address.isEmpty()),
        connection_(private_ ? QDBusConnection::connectToBus(address, kName)
                             : QDBusConnection::systemBus()) {}
  ~Bus() {
    if (private_) QDBusConnection::disconnectFromBus(kName);
  }
  // The answer to a call of the service, or an error message when there is none.
  QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args) {
    if (!connection_.isConnected()) {
      return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                       QStringLiteral("no bus"));
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        RealtimeKitClient::Service, RealtimeKitClient::Path, interface, method);
    message.setArguments(args);
    return connection_.call(message, QDBus::Block, kCallTimeoutMs);
  }

 private:
  static constexpr const char* kName = "zelkora-realtime";
  bool private_;
  QDBusConnection connection_;
};

RealtimeKitClient::RealtimeKitClient(QString busAddress) : address_(std::move(busAddress)) {}

RealtimeKitClient::~RealtimeKitClient() = default;

RealtimeKitClient::Bus& RealtimeKitClient::bus() {
  if (!bus_) bus_ = std::make_unique<Bus>(address_);
  return *bus_;
}

bool RealtimeKitClient::makeThreadHighPriority(int64_t tid, int32_t nice) {
  const QDBusMessage reply = bus().call(Interface, QStringLiteral("MakeThreadHighPriority"),
                                        {QVariant::fromValue(static_cast<qulonglong>(tid)),
                                         QVariant::fromValue(static_cast<int>(nice))});
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool RealtimeKitClient::makeThreadRealtime(int64_t tid, uint32_t priority) {
  const QDBusMessage reply = bus().call(Interface, QStringLiteral("MakeThreadRealtime"),
                                        {QVariant::fromValue(static_cast<qulonglong>(tid)),
                                         QVariant::fromValue(static_cast<uint>(priority))});
  return reply.type() == QDBusMessage::ReplyMessage;
}

std::optional<int64_t> RealtimeKitClient::realtimeRunLimitUsec() {
  const QDBusMessage reply =
      bus().call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QString::fromLatin1(Interface), QStringLiteral("RTTimeUSecMax")});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return std::nullopt;
  bool ok = false;
  const qlonglong usec = reply.arguments().first().value<QDBusVariant>().variant().toLongLong(&ok);
  if (!ok || usec <= 0) return std::nullopt;
  return usec;
}

}  // namespace zelkora
