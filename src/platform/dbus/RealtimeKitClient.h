#pragma once
// The desktop's realtime service, org.freedesktop.RealtimeKit1, over Qt's D-Bus module. It
// lives on the system bus; tests hand it the address of a private bus instead. The bus is
// reached on first use, and every call waits at most kCallTimeoutMs for its answer.
// Needs a QCoreApplication.

#include <QString>
#include <memory>

#include "platform/RealtimeService.h"

namespace zelkora {

class RealtimeKitClient : public RealtimeService {
 public:
  static constexpr int kCallTimeoutMs = 1000;
  static constexpr const char* Service = "org.freedesktop.RealtimeKit1";
  static constexpr const char* Path = "/org/freedesktop/RealtimeKit1";
  static constexpr const char* Interface = "org.freedesktop.RealtimeKit1";

  // `busAddress` empty: the system bus.
  explicit RealtimeKitClient(QString busAddress = {});
  ~RealtimeKitClient() override;
  RealtimeKitClient(const RealtimeKitClient&) = delete;
  RealtimeKitClient& operator=(const RealtimeKitClient&) = delete;

  bool makeThreadHighPriority(int64_t tid, int32_t nice) override;
  bool makeThreadRealtime(int64_t tid, uint32_t priority) override;
  std::optional<int64_t> realtimeRunLimitUsec() override;

 private:
  class Bus;
  Bus& bus();
  QString address_;
  std::unique_ptr<Bus> bus_;
};

}  // namespace zelkora
