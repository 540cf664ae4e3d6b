#pragma once
// The desktop's realtime service (RealtimeKit on the system bus): it raises threads of
// this process where the kernel does not let the process raise them itself, within the
// limits of the desktop's policy. Every answer is bounded in time; a service that cannot
// be reached refuses.

#include <cstdint>
#include <optional>

namespace zelkora {

class RealtimeService {
 public:
  virtual ~RealtimeService() = default;
  // Thread `tid` of this process on the ordinary policy at `nice`; true when granted.
  virtual bool makeThreadHighPriority(int64_t tid, int32_t nice) = 0;
  // Thread `tid` on the round-robin real-time policy at `priority`; the service grants it
  // only to a process whose real-time run limit (RLIMIT_RTTIME) is within its own.
  virtual bool makeThreadRealtime(int64_t tid, uint32_t priority) = 0;
  // The longest run in microseconds the service lets a real-time thread go without
  // sleeping; none when it cannot be reached.
  virtual std::optional<int64_t> realtimeRunLimitUsec() = 0;
};

}  // namespace zelkora
