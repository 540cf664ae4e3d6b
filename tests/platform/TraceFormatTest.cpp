// The text of the traffic trace: blocks in the manner of hexdump -C with the time and the
// direction, and one line for each event.

#include "platform/linux/TraceFormat.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace zelkora {
namespace {

// 2024-05-01 12:34:56.007 UTC.
constexpr int64_t kNoon = 1714566896007;

class TraceFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = ::getenv("TZ");
    savedTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    format.append(record(TraceRecord::Kind::RelayOn, 1, "COM2\tCOM3"), scrap);
  }
  void TearDown() override {
    if (hadTz_) {
      ::setenv("TZ", savedTz_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  static TraceRecord record(TraceRecord::Kind kind, int port, std::string text = {}) {
    TraceRecord r;
    r.kind = kind;
    r.timeMs = kNoon;
    r.port = static_cast<uint8_t>(port);
    r.text = std::move(text);
    return r;
  }
  std::string text(const TraceRecord& r) {
    std::string out;
    format.append(r, out);
    return out;
  }

  TraceFormat format;
  std::string scrap;

 private:
  std::string savedTz_;
  bool hadTz_ = false;
};

TEST_F(TraceFormatTest, BlockIsHexdumpLinesOfSixteenWithTimeDirectionAndOffset) {
  TraceRecord r = record(TraceRecord::Kind::Relayed, 1);
  r.offset = 0x1f0;
  const std::string bytes = "AT\r\nHello, world! ~\x7f";
  r.bytes.assign(bytes.begin(), bytes.end());
  r.bytes.push_back(0x00);
  EXPECT_EQ(text(r),
            "2024-05-01 12:34:56.007  COM2 > COM3  000001f0  41 54 0d 0a 48 65 6c 6c  "
            "6f 2c 20 77 6f 72 6c 64  |AT..Hello, world|\n"
            "2024-05-01 12:34:56.007  COM2 > COM3  00000200  21 20 7e 7f 00                 "
            "                   |! ~..|\n");
}

TEST_F(TraceFormatTest, OtherDirectionAndDiscardedBytes) {
  TraceRecord r = record(TraceRecord::Kind::Discarded, 2);
  r.offset = 0x100000000;  // past 4 GiB the offset takes more digits
  r.bytes = {0x31, 0x32};
  EXPECT_EQ(text(r),
            "2024-05-01 12:34:56.007  COM3 > COM2  100000000  31 32                          "
            "                   |12|  отброшено\n");
}

TEST_F(TraceFormatTest, EventLines) {
  struct Case {
    TraceRecord record;
    const char* line;
  };
  auto with = [](TraceRecord r, auto change) {
    change(r);
    return r;
  };
  using K = TraceRecord::Kind;
  const Case cases[] = {
      {record(K::Pause, 1), "Пауза"},
      {record(K::Resume, 1), "Продолжение"},
      {record(K::Drain, 1), "Слив"},
      {record(K::RelayOff, 1), "Связь выключена"},
      {with(record(K::LineOn, 1), [](TraceRecord& r) { r.line = TraceRecord::Line::CD; }),
       "COM2: CD вкл"},
      {with(record(K::LineOff, 2), [](TraceRecord& r) { r.line = TraceRecord::Line::CTS; }),
       "COM3: CTS выкл"},
      {with(record(K::LineOn, 2), [](TraceRecord& r) { r.line = TraceRecord::Line::DSR; }),
       "COM3: DSR вкл"},
      {record(K::Ring, 1), "COM2: RI звонок"},
      {record(K::Break, 2), "COM3: BREAK"},
      {with(record(K::PortEvent, 1), [](TraceRecord& r) { r.code = 1009; }), "COM2: событие 1009"},
      {with(record(K::Fault, 2,
                   "Фатальная ошибка порта COM3 ! Связь прервана!\rПроизошла "
                   "перегрузка порта !"),
            [](TraceRecord& r) { r.code = 1006; }),
       "COM3: ошибка 1006: Фатальная ошибка порта COM3 ! Связь прервана! Произошла перегрузка "
       "порта !"},
      {with(record(K::Unsent, 2),
            [](TraceRecord& r) {
              r.count = 16;
              r.offset = 0x40;
            }),
       "COM2 > COM3  не отправлено и отброшено байт: 16 (00000030..0000003f)"},
      {with(record(K::Dropped, 1), [](TraceRecord& r) { r.count = 1234; }),
       "Трасса: пропущено строк: 1234"},
      // Names the ports of the lines that follow.
      {record(K::RelayOn, 1, "COM4\tCOM1"), "Связь включена: COM4 <> COM1"},
      {record(K::Break, 2), "COM1: BREAK"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.record), std::string("2024-05-01 12:34:56.007  ") + c.line + "\n");
  }
}

TEST_F(TraceFormatTest, TimeIsLocalToTheMillisecond) {
  ::setenv("TZ", "MSK-3", 1);
  ::tzset();
  TraceFormat fresh;
  std::string out;
  fresh.appendTime(kNoon + 993, out);
  fresh.appendTime(kNoon + 1993, out);
  EXPECT_EQ(out, "2024-05-01 15:34:57.0002024-05-01 15:34:58.000");
}

}  // namespace
}  // namespace zelkora
