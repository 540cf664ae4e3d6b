// Thirty days of an unattended relay in virtual time: traffic both ways every hour, rings
// and carrier changes, a fault every four hours counted down and restarted (a device that
// vanishes and comes back among them), pauses, a drain and new settings every day. At the
// end every byte has arrived once and in order, the counters are exact past 4 GiB and
// shown right, the countdown still lasts 5 x AutoStartTime seconds, the gauges' ranges
// are those of the buffers, the loop holds no more timers or events than after start, and
// the event log writes as much on the last days as on the first, its byte counts of each
// run adding up to the month's traffic.

#include <gtest/gtest.h>

#include <cstdio>

#include "relay/StatusDisplay.h"
#include "sim/support/World.h"
#include "support/RecordingTrace.h"

namespace zelkora::sim {
namespace {

constexpr int64_t kHour = 3600 * 1000;
constexpr int kDays = 30;

struct Snapshot {
  size_t timers = 0;
  size_t running = 0;
  size_t events = 0;
  PortPair<Gauge> in{}, out{};
};

Snapshot Take(World& w) {
  Snapshot s;
  s.timers = w.loop.timers();
  s.running = w.loop.runningTimers();
  s.events = w.loop.pendingEvents();
  s.in = w.model().proInBuffer;
  s.out = w.model().proOutBuffer;
  return s;
}

// The lines of the event log, events and details together.
size_t LogLines(const World& w) {
  return w.eventLog.events.size() + w.eventLog.details.size();
}

size_t Count(const std::vector<std::string>& lines, const std::string& start) {
  return static_cast<size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

TEST(ThirtyDaysSim, NothingIsLostMiscountedOrLeftBehind) {
  World w;
  Settings& s = w.settings();
  s.AutoStart = true;
  s.AutoStartTime = 3;
  s.ResetCounters = false;
  s.FlushingBUF = true;
  s.UpdateRate = 1;
  for (int n = 1; n <= 2; ++n) s.COM(n).Speed = 13;  // 115200 bit/s
  // A USB adapter that goes and comes back with the device that hangs up.
  w.serialDevices.add("/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
  w.program.comDevices.refresh();
  ASSERT_TRUE(w.start());
  auto recording = std::make_unique<test::RecordingTrace>();
  test::RecordingTrace& trace = *recording;
  w.program.trace.open(std::move(recording));

  // The counters start close below 4 GiB, so that the month takes them past it.
  std::vector<uint8_t> there, back;
  const size_t perHourThere = 300, perHourBack = 120;
  const double totalThere = static_cast<double>(perHourThere) * 24 * kDays + 5 * 24 * kDays / 6;
  const double totalBack = static_cast<double>(perHourBack) * 24 * kDays;
  const double startThere = 4096.0 * 1048576 + 1572864 - totalThere;  // ends at 4097.5 MB
  const double startBack = 8192.0 * 1048576 + 262144 - totalBack;     // ends at 8192.25 MB
  w.run().Transferred(1) = startThere;
  w.run().Transferred(2) = startBack;
  ASSERT_TRUE(w.on());
  w.advance(1000);
  const Snapshot atStart = Take(w);
  const size_t devicesAtStart = w.program.comDevices.devices().size();
  std::vector<size_t> logPerDay;
  size_t logBefore = LogLines(w);

  auto send = [&](SimSerialDevice& device, std::vector<uint8_t>& log, size_t n, uint32_t seed) {
    const auto bytes = World::pattern(n, seed);
    device.send(bytes);
    log.insert(log.end(), bytes.begin(), bytes.end());
  };

  std::vector<int64_t> countdowns;
  int faults = 0, drains = 0, pauses = 0, rings = 0;
  for (int hour = 0; hour < 24 * kDays; ++hour) {
    if (hour % 24 == 0 && hour > 0) {
      logPerDay.push_back(LogLines(w) - logBefore);
      logBefore = LogLines(w);
    }
    const int64_t hourStart = w.loop.nowMs();
    const auto seed = static_cast<uint32_t>(hour);
    send(w.modem, there, perHourThere, seed);
    send(w.terminal, back, perHourBack, seed + 100000);
    w.advance(1000);
    if (hour % 3 == 0) w.modem.setCarrier(hour % 6 == 0);
    if (hour % 2 == 1) {
      w.modem.ring(1000);
      ++rings;
      w.advance(6000);
    }
    if (hour % 6 == 3) {  // a pause, with data held behind it
      EXPECT_TRUE(w.click(World::Button::Pause));
      send(w.modem, there, 5, seed + 200000);
      w.advance(10 * 60 * 1000);
      EXPECT_TRUE(w.click(World::Button::Pause));
      ++pauses;
      w.advance(1000);
    }
    if (hour % 4 == 1) {  // a fault, counted down and restarted
      w.advance(20 * 60 * 1000);
      const int64_t at = w.loop.nowMs();
      const uint64_t epoch = w.run().RelayEpoch;
      switch (faults % 4) {
        case 0:
          w.fault(1, comm::comEventFrame);
          break;
        case 1:
          w.fault(2, comm::comEventOverrun);
          break;
        case 2:
          w.fault(1, comm::comEventRxOver);
          break;
        case 3:
          w.fault(2, comm::comEventDCB);  // the device hung up
          w.serialDevices.devices.clear();
          w.serialDevices.changed();
          w.advance(2000);
          w.serialDevices.add("/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
          w.serialDevices.changed();
          break;
      }
      ++faults;
      // The countdown runs inside the fault's handling; the relay is on again after it.
      EXPECT_TRUE(w.runUntil(
          [&] { return w.run().RelayEpoch != epoch && w.state() == RelayState::On; }, 60000));
      countdowns.push_back(w.loop.nowMs() - at);
    }
    if (hour % 24 == 12) {  // a drain, new settings, and on again
      w.advance(30 * 60 * 1000);
      EXPECT_TRUE(w.click(World::Button::OFF));
      EXPECT_TRUE(w.runUntil([&] { return w.state() == RelayState::Off; }, 10000));
      ++drains;
      s.UpdateRate = static_cast<int16_t>(s.UpdateRate == 1 ? 2 : 1);
      w.program.portParameters.ApplySettings();
      w.program.statusDisplay.RefreshStatus();
      w.advance(60 * 1000);
      EXPECT_TRUE(w.click(World::Button::ON));
    }
    ASSERT_EQ(w.state(), RelayState::On) << "hour " << hour;
    w.advance(hourStart + kHour - w.loop.nowMs());
  }
  logPerDay.push_back(LogLines(w) - logBefore);
  // The last settings of the month, as at the start.
  w.advance(10000);
  if (s.UpdateRate != 1) {
    ASSERT_TRUE(w.click(World::Button::OFF));
    ASSERT_TRUE(w.runUntil([&] { return w.state() == RelayState::Off; }, 10000));
    s.UpdateRate = 1;
    w.program.portParameters.ApplySettings();
    ASSERT_TRUE(w.click(World::Button::ON));
    w.advance(1000);
  }

  EXPECT_EQ(w.loop.nowMs() / kHour / 24, kDays);
  EXPECT_EQ(faults, 180);
  EXPECT_TRUE(w.terminal.receivedBytes == there) << "port 1 -> port 2 lost or reordered bytes";
  EXPECT_TRUE(w.modem.receivedBytes == back) << "port 2 -> port 1 lost or reordered bytes";
  EXPECT_EQ(trace.bytes[0], there);
  EXPECT_EQ(trace.bytes[1], back);

  EXPECT_EQ(static_cast<double>(there.size()), totalThere);
  EXPECT_EQ(w.run().Transferred(1), startThere + totalThere);
  EXPECT_EQ(w.run().Transferred(2), startBack + totalBack);
  EXPECT_GT(w.run().Transferred(1), 4294967296.0);
  w.program.statusDisplay.RefreshCounters(false);
  EXPECT_EQ(w.model().lblThrough(1), "4097.500 Мб");
  EXPECT_EQ(w.model().lblThrough(2), "8192.250 Мб");

  EXPECT_EQ(countdowns, std::vector<int64_t>(180, 15000));
  EXPECT_EQ(pauses, 4 * kDays);
  EXPECT_EQ(drains, kDays);
  EXPECT_EQ(rings, 12 * kDays);

  const Snapshot atEnd = Take(w);
  EXPECT_EQ(atEnd.timers, atStart.timers);
  EXPECT_EQ(atEnd.running, atStart.running);
  EXPECT_EQ(atEnd.events, atStart.events);
  for (int n = 1; n <= 2; ++n) {
    EXPECT_FLOAT_EQ(atEnd.in(n).max, atStart.in(n).max);
    EXPECT_FLOAT_EQ(atEnd.out(n).max, atStart.out(n).max);
  }
  EXPECT_EQ(w.uart(1).droppedInput() + w.uart(2).droppedInput(), 0);
  EXPECT_EQ(w.program.comDevices.devices().size(), devicesAtStart);

  // The event log: every fault, countdown and restart told once; the faults' kinds go
  // round every two days, and so does what the log writes: as much on the last days as
  // on the first, nothing repeated, piled up or silenced.
  const std::vector<std::string>& events = w.eventLog.events;
  EXPECT_EQ(Count(events, "Фатальная ошибка порта "), 180u);
  EXPECT_EQ(Count(events, "Автоперезапуск через 15 с"), 180u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Автоперезапуск"), 180);
  ASSERT_EQ(logPerDay.size(), static_cast<size_t>(kDays));
  for (size_t day = 2; day < logPerDay.size(); ++day) {
    EXPECT_EQ(logPerDay[day], logPerDay[day - 2])
        << "day " << day << " " << ::testing::PrintToString(logPerDay);
  }
  // Each stop tells the bytes of its own run: together they are the month's traffic.
  ASSERT_TRUE(w.click(World::Button::OFF));
  ASSERT_TRUE(w.runUntil([&] { return w.state() == RelayState::Off; }, 10000));
  double stoppedThere = 0, stoppedBack = 0;
  size_t stops = 0;
  for (const std::string& line : events) {
    // "Связь выключена; передано из COM2 в COM3: 1024 байт, из COM3 в COM2: 0 байт"
    double toPort2 = 0, toPort1 = 0;
    if (std::sscanf(line.c_str(),
                    "Связь выключена; передано из %*s в %*s %lf байт, из %*s в %*s %lf байт",
                    &toPort2, &toPort1) != 2) {
      continue;
    }
    ++stops;
    stoppedThere += toPort2;
    stoppedBack += toPort1;
  }
  EXPECT_EQ(stops, 180u + kDays + 1);
  EXPECT_EQ(stoppedThere, totalThere);
  EXPECT_EQ(stoppedBack, totalBack);
}

}  // namespace
}  // namespace zelkora::sim
