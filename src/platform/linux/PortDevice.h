#pragma once
// The device below the serial port: everything the port asks of the kernel's terminal
// device, and nothing of the port's own logic (buffers, thresholds, events). The terminal
// device implements it on Linux; a simulated UART driver does in the tests; any other
// carrier of a serial line (a network connection that speaks a serial-port protocol and
// learns of line changes and errors from its peer) can, by keeping the same promises.
//
// Promises:
// - Nothing blocks. A read or write that cannot move bytes now answers Again, and the
//   matching notice says when it can; a device that has gone answers Gone from then on.
// - Notices reach the port on the event thread and never from inside one of its calls.
//   Readable and writable are level notices: while enabled they come again as long as the
//   condition holds (the port disables what it does not want). Readable also comes when
//   the device has gone, so that the read that says so is made. A device whose output
//   queue empties at a pace of its own rather than the line's (a network connection)
//   also gives a writable notice when that queue has emptied, enabled or not, so that the
//   port need not time its looks at the queue by the line's speed. Changed says that the
//   modem lines or the error counters may have moved: the port looks at both itself.
// - The error counters only ever grow while the device is open; the port compares looks.
// - The output queue counts what the device holds for sending and has not yet handed
//   on: it may read 0 while the hardware below (a FIFO, a USB chip) still sends.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/linux/ByteRing.h"
#include "platform/linux/LineEvents.h"
#include "platform/linux/SettingsText.h"

namespace zelkora {

class PortDevice {
 public:
  // The answer of a look at the modem lines or the error counters.
  enum class Probe { Ok, Unsupported, Gone };

  // The answer of a read or a write.
  struct Transfer {
    enum class Status { Moved, Again, Gone };
    Status status = Status::Again;
    size_t bytes = 0;  // moved, when Moved
  };

  struct Notices {
    std::function<void()> readable;
    std::function<void()> writable;
    std::function<void()> changed;
  };

  virtual ~PortDevice() = default;

  // Set once, before the first open.
  virtual void setNotices(Notices notices) = 0;

  // Opens the device at `path` for this process alone. Readable and changed notices are
  // enabled from here on, writable ones are not.
  virtual bool open(const std::string& path) = 0;
  // Discards what is queued both ways and closes; no notice comes after it. Errors are of
  // no interest here. Line settings that outlive the open (a terminal device's) go back to
  // what they were at open; speed and framing only when the device knows that nothing is
  // still on its way to the line, which they would garble. What the hardware below the
  // queue still holds (a UART's FIFO, a USB chip's buffer, or a queue the device cannot
  // discard) goes out while the close waits for it, as long as the line lets it and for at
  // most `waitLimitMs`; then the rest is dropped. The kernel alone would wait up to its
  // closing_wait (30 s) on a line held off.
  virtual void close(int waitLimitMs) = 0;

  // Raw mode with the line parameters and the flow control of `handshaking`
  // (comm::comNone ... comm::comRTSXOnXOff); false when the device did not take them.
  virtual bool configure(const LineSettings& line, int handshaking) = 0;

  // Raises or lowers an output line (TIOCM_DTR, TIOCM_RTS).
  virtual void setLine(int line, bool on) = 0;
  // The modem lines as TIOCM_* bits.
  virtual Probe modemLines(int& bits) const = 0;
  virtual Probe counters(LineCounters& out) const = 0;
  // Bytes held for sending and not yet handed to the hardware; 0 where it cannot tell.
  virtual int outputQueue() const = 0;

  // Stops (or resumes) handing queued bytes to the hardware; what the hardware already
  // holds still goes out.
  virtual void suspendOutput(bool on) = 0;
  // Sends a start character (XON) ahead of queued output, so that a device stopped by an
  // XOFF of an earlier open sends again; for software flow on input. A pseudo-terminal
  // never stops its peer, and ignores it.
  virtual void resumeInput() = 0;
  // True when nothing is on its way to the line below the output queue (the transmitter
  // is empty), or when the device cannot tell.
  virtual bool transmitterIdle() const = 0;
  // Holds the transmit line in the break state, or releases it. False when refused.
  virtual bool setBreak(bool on) = 0;
  // Drops what the output queue holds, where the device can (a USB serial driver cannot:
  // its queue still counts and goes out, or is dropped at the close).
  virtual void discardOutput() = 0;

  // Reads into `room` (up to its size), writes from `bytes`.
  virtual Transfer read(ByteRing::Pieces room) = 0;
  virtual Transfer write(ByteRing::Pieces bytes) = 0;

  virtual void watchReadable(bool on) = 0;
  virtual void watchWritable(bool on) = 0;
};

}  // namespace zelkora
