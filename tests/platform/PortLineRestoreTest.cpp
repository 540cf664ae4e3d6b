// A terminal lent to the program as a port gets its line settings back when the port
// closes: a port mapped to the user's own terminal must not leave it raw and silent.
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/linux/TermiosCommPort.h"
#include "platform/linux/TermiosSettings.h"
#include "support/PollLoop.h"
#include "support/PtyPair.h"

namespace zelkora::test {
namespace {

bool sameImage(const TermiosImage& a, const TermiosImage& b) {
  return a.iflag == b.iflag && a.oflag == b.oflag && a.cflag == b.cflag && a.lflag == b.lflag &&
         a.cc == b.cc && a.ispeed == b.ispeed && a.ospeed == b.ospeed;
}

TEST(PortLineRestoreTest, ClosingGivesTheTerminalBackAsItWasFound) {
  PtyPair far;
  // A second descriptor, opened first, watches the terminal the way its user's shell does.
  const int spy = ::open(far.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(spy, 0);
  TermiosImage found;
  ASSERT_TRUE(TermiosSettings::read(spy, found));
  // An interactive terminal: line editing and echo on.
  found.lflag |= ICANON | ECHO;
  ASSERT_TRUE(TermiosSettings::write(spy, found));
  ASSERT_TRUE(TermiosSettings::read(spy, found));

  PollLoop loop;
  TermiosCommPort port(loop, [&far](int) { return far.slavePath(); });
  port.setCommPort(1);
  for (const char* settings : {"115200,N,8,1", "9600,N,7,2"}) {
    SCOPED_TRACE(settings);
    port.setSettings(settings);
    ASSERT_TRUE(port.setPortOpen(true));
    TermiosImage inUse;
    ASSERT_TRUE(TermiosSettings::read(spy, inUse));
    EXPECT_EQ(inUse.lflag & (ICANON | ECHO), 0u) << "the port runs the line raw";
    ASSERT_TRUE(port.setPortOpen(false));
    TermiosImage after;
    ASSERT_TRUE(TermiosSettings::read(spy, after));
    EXPECT_TRUE(sameImage(after, found));
    EXPECT_EQ(after.lflag & (ICANON | ECHO), static_cast<uint32_t>(ICANON | ECHO));
  }
  ::close(spy);
}

}  // namespace
}  // namespace zelkora::test
