// The traffic trace's writer: everything handed over reaches the file in order, the file
// rotates once at its limit, and a full, slow, missing or unsafe file costs trace lines
// (counted and reported once), never the caller's time.

#include "platform/linux/TraceWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramProcess.h"
#include "support/TraceFiles.h"

namespace zelkora {
namespace {

using test::ParseTrace;
using test::ReadFile;
using test::TempDir;
using test::TraceBytes;
using test::TraceLine;

// Fills n bytes so that byte i is seed + 7·i taken modulo 256; for seed 0 and i = 40 that is 280 −
// 256 = 24. Distinct seeds make blocks tell apart in the trace.
std::vector<uint8_t> Block(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// The lines reported by a writer, safe to read from the test thread.
struct Reports {
  std::mutex mutex;
  std::vector<std::string> lines;
  // The sink captures this, so a Reports object must outlive every writer that has its sink; each
  // test declares it first.
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(line);
    };
  }
  // Returns a copy under the lock, so the test can go through the lines without holding the mutex.
  std::vector<std::string> taken() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
};

// Keeps the event text of non-data lines in file order, so that a test can compare events without
// the relayed bytes.
std::vector<std::string> Events(const std::vector<TraceLine>& lines) {
  std::vector<std::string> events;
  for (const TraceLine& line : lines) {
    if (!line.isData()) events.push_back(line.event);
  }
  return events;
}

TEST(TraceWriterTest, EveryBlockAndEventReachesTheFileInOrder) {
  TempDir dir;
  const std::string path = dir.file("trace");
  // The umask is in force while the writer creates the file, so the mode checked below is the
  // writer's requested mode with 027 masked out.
  const mode_t previous = ::umask(027);
  std::vector<uint8_t> there, back;
  {
    // The writer is destroyed before the file is read, so everything handed over must be in the
    // file once the destructor has returned.
    TraceWriter writer(path);
    writer.relay(TrafficTrace::Relay::On, "COM2", "COM3");
    for (int i = 0; i < 50; ++i) {
      const auto a = Block(static_cast<size_t>(1 + i * 5), static_cast<uint8_t>(i));
      const auto b = Block(static_cast<size_t>(3 + i), static_cast<uint8_t>(100 + i));
      // Port 1 is named by the first name given to relay On (COM2), and port 2 by the second.
      writer.relayed(1, a);
      writer.relayed(2, b);
      there.insert(there.end(), a.begin(), a.end());
      back.insert(back.end(), b.begin(), b.end());
    }
    writer.lineChanged(1, TrafficTrace::Line::CD, true);
    writer.relay(TrafficTrace::Relay::Pause);
    writer.relay(TrafficTrace::Relay::Resume);
    writer.unsent(2, 5);
    writer.discarded(2, {0x41, 0x42});
    writer.relay(TrafficTrace::Relay::Off);
    EXPECT_EQ(writer.droppedLines(), 0u);
  }
  ::umask(previous);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  const auto lines = ParseTrace(ReadFile(path));
  EXPECT_EQ(TraceBytes(lines, "COM2"), there);
  EXPECT_EQ(TraceBytes(lines, "COM3"), back);
  // With the flag set, only the discarded bytes are counted; the plain COM3 call must equal back
  // exactly, so they are kept apart from relayed data.
  EXPECT_EQ(TraceBytes(lines, "COM3", true), (std::vector<uint8_t>{0x41, 0x42}));
  // The range counts in the COM2-to-COM3 stream: its total is the sum of 1 + 5·i over 50 blocks,
  // which is 6175 (0x181f), so the five unsent bytes are 0000181a..0000181e.
  const size_t end = there.size();
  char unsent[96];
  std::snprintf(unsent, sizeof unsent,
                "COM2 > COM3  не отправлено и отброшено байт: 5 (%08zx..%08zx)", end - 5, end - 1);
  EXPECT_EQ(Events(lines),
            (std::vector<std::string>{"Связь включена: COM2 <> COM3", "COM2: CD вкл", "Пауза",
                                      "Продолжение", unsent, "Связь выключена"}));
}

TEST(TraceWriterTest, RotatesOnceAtItsLimit) {
  TempDir dir;
  const std::string path = dir.file("trace");
  // 300 blocks of 16 bytes are 4800 data bytes before any formatting, which is more than one
  // 4096-byte file holds, so the file must rotate; no ".2" file may appear.
  constexpr uint64_t kLimit = 4096;
  std::vector<uint8_t> sent;
  {
    TraceWriter writer(path, {.fileLimit = kLimit});
    writer.relay(TrafficTrace::Relay::On, "COM1", "COM2");
    for (int i = 0; i < 300; ++i) {
      const auto block = Block(16, static_cast<uint8_t>(i));
      writer.relayed(1, block);
      sent.insert(sent.end(), block.begin(), block.end());
      if (i % 50 == 0) writer.flush();
    }
  }
  const std::string older = ReadFile(path + ".1");
  const std::string newer = ReadFile(path);
  EXPECT_FALSE(test::FileExists(path + ".2"));
  EXPECT_LE(older.size(), kLimit);
  EXPECT_LE(newer.size(), kLimit);
  // More than half the limit in the older file shows that it was not rotated out early.
  EXPECT_GT(older.size(), kLimit / 2);
  // The two files hold the latest lines without a gap between them, the last block last.
  const auto lines = ParseTrace(older + newer);
  const std::vector<uint8_t> kept = TraceBytes(lines, "COM1");
  ASSERT_FALSE(kept.empty());
  // Compared from the end: the kept bytes must be an unbroken tail of what was sent, so only the
  // oldest lines are lost.
  EXPECT_TRUE(std::equal(kept.rbegin(), kept.rend(), sent.rbegin()));
}

TEST(TraceWriterTest, FullDeviceLosesLinesAndSaysSoOnce) {
  Reports reports;
  TraceWriter writer("/dev/full", {.report = reports.sink()});
  writer.relay(TrafficTrace::Relay::On, "COM1", "COM2");
  for (int batch = 0; batch < 3; ++batch) {
    writer.relayed(1, Block(64, 1));
    writer.flush();
  }
  // The count is one line for the relay-on event plus four data lines for each 64-byte block, at
  // 16 bytes a line, giving 13.
  EXPECT_EQ(writer.droppedLines(), 1u + 3 * 4);
  const auto lines = reports.taken();
  ASSERT_EQ(lines.size(), 1u);
  // rfind at position 0 checks for a prefix; the error text after it isn't fixed.
  EXPECT_EQ(lines[0].rfind("Трасса не записывается: /dev/full: ", 0), 0u) << lines[0];
}

TEST(TraceWriterTest, FileThatCannotBeOpenedIsReportedOnce) {
  TempDir dir;
  for (const std::string& path :
       {dir.file("no-such-folder/trace"), test::UnwritableFolder(dir) + "/trace"}) {
    Reports reports;
    {
      TraceWriter writer(path, {.report = reports.sink()});
      writer.relay(TrafficTrace::Relay::On, "COM1", "COM2");
      writer.flush();
      writer.relayed(2, Block(40, 3));
      writer.flush();
      // One event line plus 40 bytes at 16 a line, as 16, 16 and 8, give 4 lines.
      EXPECT_EQ(writer.droppedLines(), 1u + 3);
    }
    const auto lines = reports.taken();
    ASSERT_EQ(lines.size(), 1u) << path;
    EXPECT_EQ(lines[0].rfind("Трасса не открыта: " + path + ": ", 0), 0u) << lines[0];
    EXPECT_FALSE(test::FileExists(path));
  }
}

// A reader that stops reading: the writer blocks in write(), the queue fills, and the
// caller goes on at once while lines are dropped; once the reader reads again, the trace
// says how many lines are missing, and every line is either in it or counted.
TEST(TraceWriterTest, SlowFileDropsLinesNeverHoldsTheCaller) {
  TempDir dir;
  const std::string path = dir.file("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // The read end is opened first and without blocking: this open doesn't wait for a writer, and
  // the writer's later open for writing finds a reader.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::atomic<bool> reading{false};
  std::atomic<bool> writerGone{false};
  std::string received;
  std::thread drain([&] {
    char buffer[65536];
    for (;;) {
      // Until reading is set, nothing is read, so the pipe buffer fills and the writer blocks in
      // write().
      if (!reading) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) received.append(buffer, static_cast<size_t>(n));
      // No writer: not yet opened, or closed for good.
      if (n == 0 && writerGone) break;
      if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  constexpr int kBlocks = 4000;
  uint64_t dropped = 0;
  {
    // 4000 blocks of 256 bytes are about 1 MB, far more than the 64 KiB queue and the pipe can
    // hold, so lines must be dropped.
    TraceWriter writer(path, {.queueLimit = 64u << 10, .gatherMs = 5});
    const auto block = Block(256, 9);
    for (int i = 0; i < kBlocks; ++i) writer.relayed(1, block);
    EXPECT_GT(writer.droppedLines(), 0u);
    reading = true;
    writer.relayed(1, block);
    writer.flush();
    dropped = writer.droppedLines();
  }
  // This is set only after the writer is gone, so a read that returns 0 stops the drain only once
  // the write end is closed for good.
  writerGone = true;
  drain.join();
  ::close(reader);

  const auto lines = ParseTrace(received);
  uint64_t dataLines = 0;
  uint64_t noted = 0;
  for (const TraceLine& line : lines) {
    if (line.isData()) ++dataLines;
    const std::string prefix = "Трасса: пропущено строк: ";
    // Several notes may appear in the trace; their counts are added together.
    if (line.event.rfind(prefix, 0) == 0) noted += std::stoull(line.event.substr(prefix.size()));
  }
  EXPECT_GT(noted, 0u);
  EXPECT_EQ(noted, dropped);
  // Each 256-byte block is 16 data lines, so 4001 blocks give 64016 lines, each one either written
  // or counted as dropped.
  EXPECT_EQ(dataLines + dropped, (kBlocks + 1) * 16u);
}

TEST(TraceWriterTest, LinkInASharedFolderIsNotFollowed) {
  struct Case {
    mode_t folderMode;
    bool followed;
  };
  // A world-writable sticky folder must not have its link followed, so the target stays as it was
  // and one report comes; in a private folder the link is followed.
  for (const Case& c : {Case{01777, false}, Case{0700, true}}) {
    TempDir dir;
    const std::string folder = dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // mkdir's mode passes through the umask; chmod sets the exact bits, the sticky bit included.
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const std::string target = dir.file("target");
    test::WriteFile(target, "precious\n");
    ASSERT_EQ(::symlink(target.c_str(), (folder + "/trace").c_str()), 0);
    Reports reports;
    {
      TraceWriter writer(folder + "/trace", {.report = reports.sink()});
      writer.relay(TrafficTrace::Relay::On, "COM1", "COM2");
    }
    const std::string after = ReadFile(target);
    if (c.followed) {
      EXPECT_NE(after.find("Связь включена"), std::string::npos);
      EXPECT_TRUE(reports.taken().empty());
    } else {
      EXPECT_EQ(after, "precious\n");
      ASSERT_EQ(reports.taken().size(), 1u);
    }
  }
}

}  // namespace
}  // namespace zelkora
