#pragma once
// The device a COM name stands for, chosen at each open by the form of its name: a
// network serial port for "rfc2217://…" and "tcp://…", a terminal device for a path.

#include <string>

#include "platform/linux/PortDevice.h"

namespace zelkora {

class NamedPortDevice : public PortDevice {
 public:
  // Both outlive this one.
  NamedPortDevice(PortDevice& terminal, PortDevice& network)
      : terminal_(terminal), network_(network) {}

  void setNotices(Notices notices) override;
  bool open(const std::string& path) override;
  void close(int waitLimitMs) override { active_->close(waitLimitMs); }
  bool configure(const LineSettings& line, int handshaking) override {
    return active_->configure(line, handshaking);
  }
  void setLine(int line, bool on) override { active_->setLine(line, on); }
  Probe modemLines(int& bits) const override { return active_->modemLines(bits); }
  Probe counters(LineCounters& out) const override { return active_->counters(out); }
  int outputQueue() const override { return active_->outputQueue(); }
  void suspendOutput(bool on) override { active_->suspendOutput(on); }
  void resumeInput() override { active_->resumeInput(); }
  bool transmitterIdle() const override { return active_->transmitterIdle(); }
  bool setBreak(bool on) override { return active_->setBreak(on); }
  void discardOutput() override { active_->discardOutput(); }
  Transfer read(ByteRing::Pieces room) override { return active_->read(room); }
  Transfer write(ByteRing::Pieces bytes) override { return active_->write(bytes); }
  void watchReadable(bool on) override { active_->watchReadable(on); }
  void watchWritable(bool on) override { active_->watchWritable(on); }

 private:
  PortDevice& terminal_;
  PortDevice& network_;
  PortDevice* active_ = &terminal_;
};

}  // namespace zelkora
