#pragma once
// The traffic trace written to a file by a thread of its own. The event thread only
// stamps each entry with the time and puts it in a queue of bounded size; the writer
// thread formats the entries and writes them in batches. When the queue is full (a slow
// disk) or the file takes nothing (a full disk, an I/O error), entries are dropped and
// counted, and the trace says how many lines it lost once it can write again: the relay
// is never held back. A file that cannot be opened or written is reported once, as one
// line, through `report` (standard error by default); the relay does not notice.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/TrafficTrace.h"
#include "platform/linux/TraceFile.h"
#include "platform/linux/TraceFormat.h"
#include "platform/linux/TraceRecord.h"

namespace zelkora {

class TraceWriter final : public TrafficTrace {
 public:
  struct Options {
    uint64_t fileLimit = TraceFile::DefaultLimit;
    // Bytes of entries waiting for the writer before new ones are dropped.
    size_t queueLimit = 8u << 20;
    // How long the writer gathers entries before it writes them.
    int gatherMs = 100;
    // How long after a failed open the file is tried again.
    int reopenMs = 5000;
    // Takes the line that reports a failure; standard error when empty.
    std::function<void(const std::string&)> report = {};
    // Wall-clock milliseconds; the system's real-time clock when empty.
    std::function<int64_t()> clock = {};
  };

  explicit TraceWriter(std::string path) : TraceWriter(std::move(path), Options{}) {}
  TraceWriter(std::string path, Options options);
  // Writes what is queued, then closes the file.
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  bool active() const override { return true; }
  void relay(Relay what, const std::string& port1 = {}, const std::string& port2 = {}) override;
  void relayed(int from, const std::vector<uint8_t>& bytes) override;
  void discarded(int from, const std::vector<uint8_t>& bytes) override;
  void unsent(int to, size_t count) override;
  void lineChanged(int port, Line line, bool on) override;
  void breakReceived(int port) override;
  void portEvent(int port, int commEvent) override;
  void fault(int port, int commEvent, const std::string& text) override;

  // Waits until every entry handed over so far is written or dropped.
  void flush();
  // Lines lost so far, in the queue or at the file.
  uint64_t droppedLines() const;

 private:
  TraceRecord stamped(TraceRecord::Kind kind, int port);
  void push(TraceRecord&& record);
  // A block taken from port `from`, at the next offset of its direction.
  void pushBlock(TraceRecord::Kind kind, int from, const std::vector<uint8_t>& bytes);
  void run();
  // Writes one batch of formatted text; returns how many of its lines the file did not take.
  uint64_t writeOut(const std::string& text);
  void report(const std::string& line);
  // Tries to open the file; reports the first failure.
  void openFile();

  Options options_;
  TraceFile file_;
  TraceFormat format_;
  uint64_t offsets_[2] = {0, 0};  // bytes taken from port 1, port 2 (event thread)

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<TraceRecord> queue_;
  size_t queuedBytes_ = 0;
  uint64_t queueDropped_ = 0;  // lines dropped because the queue was full
  uint64_t pushed_ = 0;        // entries handed over (kept or dropped)
  uint64_t handled_ = 0;       // entries written or dropped by the writer
  uint64_t totalDropped_ = 0;
  bool flushWanted_ = false;
  bool stop_ = false;

  // Writer thread only.
  uint64_t unnoted_ = 0;  // lines lost that the file has not been told of yet
  bool failing_ = false;  // a failure has been reported and not yet recovered from
  bool midLine_ = false;  // the file ends inside a line
  int64_t lastOpenTry_ = 0;

  std::thread thread_;
};

}  // namespace zelkora
