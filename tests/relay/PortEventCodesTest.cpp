// Event codes the communications control names but the port on Linux never raises (the
// time-outs of CTS, DSR and carrier detect, and codes nobody defined): the relay ignores
// them. The simulated world cannot produce them, so ports that raise whatever the test
// says stand in.

#include <gtest/gtest.h>

#include "program/Program.h"
#include "sim/support/SimLoop.h"
#include "support/FakeDesk.h"
#include "support/Stubs.h"

namespace zelkora::test {
namespace {

class RaisingPort : public StubCommPort {
 public:
  int CommEvent() const override { return event_; }
  void raise(int event) {
    event_ = event;
    if (OnComm) OnComm();
    event_ = 0;
  }

 private:
  int event_ = 0;
};

struct Bench : FakeDesk {
  sim::SimLoop loop;
  RaisingPort com1, com2;
  StubIoPorts io;
  Program program{{registry, loop, com1, com2, io, process, system, instance, shell, autostart,
                   clipboard, serialDevices, eventLog},
                  {op, panel, tray}};
};

TEST(PortEventCodes, CodesTheLinuxPortNeverRaisesLeaveTheRelayRunning) {
  for (int code : {comm::comEventCTSTO, comm::comEventDSRTO, comm::comEventCDTO, 7, 1005, 1234}) {
    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE("port " + std::to_string(n) + " code " + std::to_string(code));
      Bench b;
      b.program.relayControl.cmdON_Click();
      ASSERT_TRUE(b.program.run.RelayOn);
      (n == 1 ? b.com1 : b.com2).raise(code);
      b.loop.advance(100);
      EXPECT_TRUE(b.program.run.RelayOn);
      EXPECT_FALSE(b.program.run.InEvent);
      EXPECT_TRUE(b.op.messages.empty());
      EXPECT_TRUE(b.com1.isOpen);
      EXPECT_TRUE(b.com2.isOpen);
    }
  }
}

}  // namespace
}  // namespace zelkora::test
