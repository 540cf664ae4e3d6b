#pragma once
// The serial port of the relay: the logic of the communications control over a device
// below it (PortDevice: the Linux terminal device in the program, a simulated UART driver
// in the tests). Everything runs on the event thread: the device is non-blocking and tells
// through notices when it can be read or written or its lines moved, received bytes
// collect in an input buffer of InBufferSize bytes, Output queues into an output buffer of
// OutBufferSize bytes, and events are posted to the loop one at a time.
//
// Flow: when the input buffer is full the port stops reading, so the kernel and the
// line's flow control hold the sender back and no byte is lost inside the program. While
// reading is stopped the kernel's error counters are looked at on a timer, so that bytes
// the kernel had to drop (a sender that ignores flow control) and line errors are
// reported within a tenth of a second. While the break state holds nothing is sent;
// queued bytes wait and go out when it ends, and the break itself begins only once the
// transmitter has sent what it already held, so that no character is lost in it.
// OutBufferCount counts the bytes not yet sent: the output buffer plus the kernel's queue.
// Nothing is polled while the line is idle: the kernel's queue is looked at again only
// while bytes are in flight, at the time the line needs to send them.
//
// Events: comEvReceive when bytes arrived and InBufferCount reached RThreshold; comEvSend
// when OutBufferCount fell below SThreshold; line changes (3..6) when the device says its
// lines moved; line errors from the kernel's counters; comEventTxFull for bytes Output
// could not keep; comEventDCB once when the device has gone (hang-up, EIO).
// The condition of a receive or send event is judged again when it is delivered, at
// most one of each waits at a time, and nothing posted before a close is delivered.
// A fall below SThreshold is never seen before its send event: until that event has been
// delivered OutBufferCount reads SThreshold, so a caller that waits for an empty output
// (a drain) cannot act between the fall and the event that answers it.
//
// Closing never holds the event thread for long: what is queued is discarded first (the
// relay's drain has emptied it where its bytes were promised), and the close waits for
// what the hardware still holds only as long as the line needs to send it (CloseWaitMs),
// not for as long as a device may hold the line off.
//
// A pseudo-terminal is a device like any other, except that it has no modem lines and
// no break, and ignores the line parameters: those are not errors there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommPort.h"
#include "platform/EventLoop.h"
#include "platform/linux/ByteRing.h"
#include "platform/linux/PortDevice.h"
#include "platform/linux/SettingsText.h"

namespace zelkora {

class TermiosCommPort : public CommPort {
 public:
  // How often the error counters are looked at while reading is stopped.
  static constexpr int ErrorLookMs = 50;
  // Blocks read and handed over in one pass of the loop before other sources get a turn.
  static constexpr int kReadsPerPass = 8;
  // What a close lets the hardware below the kernel's queue send: the time the line needs
  // for CloseTailChars characters (a large UART FIFO or a USB chip's buffer, twice over),
  // within CloseWaitMinMs and CloseWaitMaxMs.
  static constexpr int CloseTailChars = 512;
  static constexpr int CloseWaitMinMs = 100;
  static constexpr int CloseWaitMaxMs = 2000;
  static int CloseWaitMs(const LineSettings& line);

  // On the Linux terminal device; `devicePath` names the device of COMn, e.g.
  // "/dev/ttyS0" (a pseudo-terminal's slave works like any other device).
  TermiosCommPort(EventLoop& loop, std::function<std::string(int comNumber)> devicePath);
  // On another device, which outlives the port.
  TermiosCommPort(EventLoop& loop, std::function<std::string(int comNumber)> devicePath,
                  PortDevice& device);
  ~TermiosCommPort() override;
  TermiosCommPort(const TermiosCommPort&) = delete;
  TermiosCommPort& operator=(const TermiosCommPort&) = delete;

  void setCommPort(int number) override { commPort_ = number; }
  int commPort() const override { return commPort_; }
  void setSettings(const std::string& text) override;
  std::string settings() const override { return settings_; }
  void setHandshaking(int mode) override;
  void setDTREnable(bool on) override;
  bool DTREnable() const override { return dtr_; }
  void setRTSEnable(bool on) override;
  bool RTSEnable() const override { return rts_; }
  // Sizes take effect at the next open; values below 1 are ignored.
  void setInBufferSize(int16_t bytes) override;
  void setOutBufferSize(int16_t bytes) override;
  int16_t OutBufferSize() const override { return outSize_; }
  int16_t InBufferSize() const { return inSize_; }
  void setInputLen(int16_t bytes) override { inputLen_ = bytes; }
  void setRThreshold(int16_t bytes) override { rThreshold_ = bytes; }
  void setSThreshold(int16_t bytes) override { sThreshold_ = bytes; }

  int16_t InBufferCount() const override;
  void setInBufferCount(int16_t count) override;
  int16_t OutBufferCount() const override;
  void setOutBufferCount(int16_t count) override;

  bool setBreak(bool on) override;
  bool Break() const { return breakOn_; }
  bool setPortOpen(bool open) override;
  bool PortOpen() const override { return open_; }

  void Output(const std::vector<uint8_t>& bytes) override;
  std::vector<uint8_t> Input() override;

  // False on a closed port and on a device without modem lines.
  bool CDHolding() const override;
  bool CTSHolding() const override;
  bool DSRHolding() const override;

  int CommEvent() const override { return event_; }

 private:
  TermiosCommPort(EventLoop& loop, std::function<std::string(int)> devicePath,
                  std::unique_ptr<PortDevice> own, PortDevice* other);
  bool open();
  void close();
  bool lineHeld(int bit) const;
  size_t unsent() const;

  // What a read brought: nothing to tell, bytes for a receive event, or bytes whose error
  // events have been posted (the receive event goes behind them).
  enum class Read { Nothing, Data, DataAfterErrors };
  // A code of the port's own among the posted events: the deferred write of Output.
  static constexpr int kWriteOut = -1;

  void readBlock();
  Read readIn();
  void deliverReceived(uint64_t generation);
  bool raise(int code);
  void writeBlock();
  void onLinesChanged();
  void lookAtErrors();
  void reportErrors(const LineCounters& now);
  void reconfigure();
  void afterOutputProgress();
  void armDrainCheck(int queued);
  bool beginBreakWhenIdle();
  void setReading(bool on);
  void setWriting(bool on);
  void deviceGone();

  void post(int code) const;
  void postOnce(PostedCall& event) const;
  void withdrawEvents();
  void deliver(uint64_t generation, int code);

  EventLoop& loop_;
  std::function<std::string(int)> devicePath_;
  std::unique_ptr<PortDevice> ownDevice_;
  PortDevice& device_;

  int commPort_ = 1;
  std::string settings_ = "9600,N,8,1";
  int handshaking_ = comm::comNone;
  bool dtr_ = true;
  bool rts_ = false;
  int16_t inSize_ = 1024;
  int16_t outSize_ = 512;
  int16_t inputLen_ = 0;
  int16_t rThreshold_ = 0;
  int16_t sThreshold_ = 0;
  bool breakOn_ = false;

  LineSettings line_;
  ByteRing in_;
  ByteRing out_;
  bool reading_ = false;
  bool writing_ = false;
  bool moreMayWait_ = false;           // the last read filled all the room the buffer had
  std::unique_ptr<Timer> drainTimer_;  // looks at the kernel's queue when it should be sent
  std::unique_ptr<Timer> errorTimer_;  // looks at the error counters while reading is stopped
  std::unique_ptr<Timer> breakTimer_;  // waits for the transmitter before a break begins

  bool open_ = false;
  bool gone_ = false;
  uint64_t generation_ = 0;  // advanced by every open and close
  // The events of which at most one waits at a time: calls made once, posted for every
  // block without a cost of their own, and withdrawn at a close.
  PostedCall receiveEvent_{[this] { deliver(generation_, comm::comEvReceive); }};
  mutable PostedCall sendEvent_{[this] { deliver(generation_, comm::comEvSend); }};
  PostedCall txFullEvent_{[this] { deliver(generation_, comm::comEventTxFull); }};
  PostedCall writeOut_{[this] { deliver(generation_, kWriteOut); }};
  uint64_t postedCodes_ = 0;  // events posted so far
  // The output has been at SThreshold or above since the last send event: its next fall
  // below is owed one.
  bool sendArmed_ = false;
  int lines_ = 0;
  LineCounters counters_;
  int event_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelkora
