#pragma once
// The traffic trace as the relay sees it: a sink it hands every relayed block and every
// event of the relay and its lines to, in the order they happen, on the event thread.
// A call must return at once: whatever writes the trace does so elsewhere and drops its
// own lines rather than hold the relay back.
//
// Ports are 1 and 2; a block relayed "from n" goes from port n to port 3 - n.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelkora {

class TrafficTrace {
 public:
  // The modem lines a port reports a change of. Ring is an event, not a level.
  enum class Line { CTS, DSR, CD, Ring };
  enum class Relay { On, Pause, Resume, Drain, Off };

  virtual ~TrafficTrace() = default;

  // False when nothing is traced: callers skip work done only for the trace.
  virtual bool active() const = 0;
  // The relay changed state. `On` names the two ports (COM names) for the lines to come.
  virtual void relay(Relay what, const std::string& port1 = {}, const std::string& port2 = {}) = 0;
  // Bytes moved from port `from` to the other port, in order.
  virtual void relayed(int from, const std::vector<uint8_t>& bytes) = 0;
  // Bytes received on port `from` that were thrown away when the relay went off.
  virtual void discarded(int from, const std::vector<uint8_t>& bytes) = 0;
  // The last `count` bytes relayed to port `to` that were still queued there when the
  // relay went off, and were thrown away unsent.
  virtual void unsent(int to, size_t count) = 0;
  virtual void lineChanged(int port, Line line, bool on) = 0;
  virtual void breakReceived(int port) = 0;
  // A port event that is neither data, a line change, a break nor a fault (a parity
  // error, a time-out of a line).
  virtual void portEvent(int port, int commEvent) = 0;
  // A fatal port fault with its code and the text the operator is shown.
  virtual void fault(int port, int commEvent, const std::string& text) = 0;
};

// Where the program's trace plugs in: it traces nothing until a trace is opened into it,
// and hands every entry on to that one.
class TraceSlot final : public TrafficTrace {
 public:
  void open(std::unique_ptr<TrafficTrace> trace) { trace_ = std::move(trace); }
  // Writes out and closes the trace; nothing is traced afterwards.
  void close() { trace_.reset(); }

  bool active() const override { return trace_ && trace_->active(); }
  void relay(Relay what, const std::string& port1 = {}, const std::string& port2 = {}) override {
    if (trace_) trace_->relay(what, port1, port2);
  }
  void relayed(int from, const std::vector<uint8_t>& bytes) override {
    if (trace_) trace_->relayed(from, bytes);
  }
  void discarded(int from, const std::vector<uint8_t>& bytes) override {
    if (trace_) trace_->discarded(from, bytes);
  }
  void unsent(int to, size_t count) override {
    if (trace_) trace_->unsent(to, count);
  }
  void lineChanged(int port, Line line, bool on) override {
    if (trace_) trace_->lineChanged(port, line, on);
  }
  void breakReceived(int port) override {
    if (trace_) trace_->breakReceived(port);
  }
  void portEvent(int port, int commEvent) override {
    if (trace_) trace_->portEvent(port, commEvent);
  }
  void fault(int port, int commEvent, const std::string& text) override {
    if (trace_) trace_->fault(port, commEvent, text);
  }

 private:
  std::unique_ptr<TrafficTrace> trace_;
};

}  // namespace zelkora
