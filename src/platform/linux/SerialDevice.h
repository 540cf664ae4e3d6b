#pragma once
// The Linux terminal device below the serial port: exclusive and non-blocking, watched
// through the event loop, with the ioctls of its modem lines, break state, output queue,
// transmitter and error counters. Line changes reach the loop through a ModemLineWatcher.
// A pseudo-terminal has no modem lines, no break and ignores the line parameters by
// nature; those calls are no-ops there.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/EventLoop.h"
#include "platform/linux/ModemLineWatcher.h"
#include "platform/linux/PortDevice.h"
#include "platform/linux/TermiosSettings.h"

namespace zelkora {

class SerialDevice : public PortDevice {
 public:
  explicit SerialDevice(EventLoop& loop) : loop_(loop) {}
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;
  ~SerialDevice() override { close(0); }

  void setNotices(Notices notices) override { notices_ = std::move(notices); }
  // Opens `path` for this process alone (TIOCEXCL, and an flock that binds root too) and
  // notes the line settings it has.
  bool open(const std::string& path) override;
  // Discards what is queued both ways, gives the device back the line settings it had at
  // open (its speed and framing only when the transmitter is known to be empty), and
  // closes. The kernel's wait for what is still to be sent is cut short after
  // `waitLimitMs`.
  void close(int waitLimitMs) override;
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool isPseudoTerminal() const { return pty_; }

  bool configure(const LineSettings& line, int handshaking) override;
  void setLine(int line, bool on) override;
  Probe modemLines(int& bits) const override;
  Probe counters(LineCounters& out) const override;
  int outputQueue() const override;
  void suspendOutput(bool on) override;
  void resumeInput() override;
  bool transmitterIdle() const override;
  bool setBreak(bool on) override;
  // What a pseudo-terminal was given is already in the other end's input: that has been
  // sent, and flushing it there would destroy bytes a line would have delivered.
  void discardOutput() override;

  Transfer read(ByteRing::Pieces room) override;
  Transfer write(ByteRing::Pieces bytes) override;
  void watchReadable(bool on) override;
  void watchWritable(bool on) override;

  // Whether an errno says the device is no longer there.
  static bool isGone(int err);

 private:
  // Nullopt when the driver cannot tell.
  std::optional<bool> transmitterEmpty() const;
  void startWatching();
  void stopWatching();
  void onLinesChanged();

  EventLoop& loop_;
  Notices notices_;
  ModemLineWatcher watcher_;
  EventLoop::WatchId readWatch_ = -1;
  EventLoop::WatchId writeWatch_ = -1;
  EventLoop::WatchId lineWatch_ = -1;
  int fd_ = -1;
  bool pty_ = false;
  std::optional<TermiosImage> found_;
};

}  // namespace zelkora
