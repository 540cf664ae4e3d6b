#pragma once
// A notice of a simulated driver to the port's event thread (readable, writable, lines
// changed), delivered on the loop after the thread's wake-up latency. A level notice
// comes again for as long as it is enabled and its condition holds, as poll(2) reports a
// ready descriptor; an edge notice comes once for any number of pokes before it.

#include <cstdint>
#include <functional>

namespace zelkora::sim {

class SimLoop;

class SimNotice {
 public:
  enum class Kind { Level, Edge };

  // `latencyUs` is read at each poke; `condition` says whether there is anything to tell.
  SimNotice(
      SimLoop& loop, Kind kind, const int64_t& latencyUs,
      std::function<bool()> condition = [] { return true; });
  ~SimNotice() { cancel(); }
  SimNotice(const SimNotice&) = delete;
  SimNotice& operator=(const SimNotice&) = delete;

  void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }
  void setEnabled(bool on);
  bool enabled() const { return enabled_; }
  // The condition may have become true.
  void poke();
  void cancel();

 private:
  void fire();

  SimLoop& loop_;
  Kind kind_;
  const int64_t& latencyUs_;
  std::function<bool()> condition_;
  std::function<void()> callback_;
  bool enabled_ = false;
  uint64_t scheduled_ = 0;
};

}  // namespace zelkora::sim
