#include "platform/linux/TraceWriter.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace zelkora {

namespace {

// What an entry weighs in the queue besides its bytes.
constexpr size_t kEntryOverhead = sizeof(TraceRecord);
// The writer writes at most this much at once, at a line's end.
constexpr size_t kChunk = 256u << 10;

int64_t realTimeMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t monotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint8_t portIndex(int port) {
  return static_cast<uint8_t>(port == 2 ? 2 : 1);
}

}  // namespace

TraceWriter::TraceWriter(std::string path, Options options)
    : options_(std::move(options)), file_(std::move(path), options_.fileLimit) {
  if (!options_.clock) options_.clock = realTimeMs;
  thread_ = std::thread([this] { run(); });
}

TraceWriter::~TraceWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

TraceRecord TraceWriter::stamped(TraceRecord::Kind kind, int port) {
  TraceRecord r;
  r.kind = kind;
  r.timeMs = options_.clock();
  r.port = portIndex(port);
  return r;
}

void TraceWriter::push(TraceRecord&& record) {
  const size_t weight = record.bytes.size() + record.text.size() + kEntryOverhead;
  bool wakeWriter = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queuedBytes_ + weight > options_.queueLimit) {
      queueDropped_ += record.lines();
      return;
    }
    // The writer sleeps while the queue is empty, and gathers for a while once woken;
    // it is woken early only when the queue fills up.
    wakeWriter = queue_.empty() || (queuedBytes_ < options_.queueLimit / 2 &&
                                    queuedBytes_ + weight >= options_.queueLimit / 2);
    queuedBytes_ += weight;
    queue_.push_back(std::move(record));
    ++pushed_;
  }
  if (wakeWriter) wake_.notify_one();
}

void TraceWriter::relay(Relay what, const std::string& port1, const std::string& port2) {
  TraceRecord::Kind kind = TraceRecord::Kind::RelayOff;
  switch (what) {
    case Relay::On:
      kind = TraceRecord::Kind::RelayOn;
      break;
    case Relay::Pause:
      kind = TraceRecord::Kind::Pause;
      break;
    case Relay::Resume:
      kind = TraceRecord::Kind::Resume;
      break;
    case Relay::Drain:
      kind = TraceRecord::Kind::Drain;
      break;
    case Relay::Off:
      kind = TraceRecord::Kind::RelayOff;
      break;
  }
  TraceRecord r = stamped(kind, 1);
  if (what == Relay::On) r.text = port1 + '\t' + port2;
  push(std::move(r));
}

void TraceWriter::pushBlock(TraceRecord::Kind kind, int from, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  TraceRecord r = stamped(kind, from);
  uint64_t& offset = offsets_[r.port - 1];
  r.offset = offset;
  offset += bytes.size();
  r.bytes = bytes;
  push(std::move(r));
}

void TraceWriter::relayed(int from, const std::vector<uint8_t>& bytes) {
  pushBlock(TraceRecord::Kind::Relayed, from, bytes);
}

void TraceWriter::discarded(int from, const std::vector<uint8_t>& bytes) {
  pushBlock(TraceRecord::Kind::Discarded, from, bytes);
}

void TraceWriter::unsent(int to, size_t count) {
  if (count == 0) return;
  TraceRecord r = stamped(TraceRecord::Kind::Unsent, to);
  // Bytes queued for `to` came from the other port; they are the last ones relayed.
  r.offset = offsets_[2 - r.port];
  r.count = std::min<uint64_t>(count, r.offset);
  push(std::move(r));
}

void TraceWriter::lineChanged(int port, Line line, bool on) {
  if (line == Line::Ring) {
    push(stamped(TraceRecord::Kind::Ring, port));
    return;
  }
  TraceRecord r = stamped(on ? TraceRecord::Kind::LineOn : TraceRecord::Kind::LineOff, port);
  r.line = line == Line::CTS   ? TraceRecord::Line::CTS
           : line == Line::DSR ? TraceRecord::Line::DSR
                               : TraceRecord::Line::CD;
  push(std::move(r));
}

void TraceWriter::breakReceived(int port) {
  push(stamped(TraceRecord::Kind::Break, port));
}

void TraceWriter::portEvent(int port, int commEvent) {
  TraceRecord r = stamped(TraceRecord::Kind::PortEvent, port);
  r.code = commEvent;
  push(std::move(r));
}

void TraceWriter::fault(int port, int commEvent, const std::string& text) {
  TraceRecord r = stamped(TraceRecord::Kind::Fault, port);
  r.code = commEvent;
  r.text = text;
  push(std::move(r));
}

void TraceWriter::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = pushed_;
  flushWanted_ = true;
  wake_.notify_one();
  done_.wait(lock, [&] { return handled_ >= target; });
}

uint64_t TraceWriter::droppedLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return totalDropped_ + queueDropped_;
}

void TraceWriter::report(const std::string& line) {
  if (options_.report) {
    options_.report(line);
    return;
  }
  const std::string text = "zelkora: " + line + "\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
}

uint64_t TraceWriter::writeOut(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.size(), at + kChunk);
    if (end < text.size()) end = text.rfind('\n', end - 1) + 1;
    if (end <= at) end = text.size();
    const size_t written = file_.write(text.data() + at, end - at);
    if (written > 0) midLine_ = text[at + written - 1] != '\n';
    if (written < end - at) {
      if (!failing_) report("Трасса не записывается: " + file_.error());
      failing_ = true;
      return static_cast<uint64_t>(
          std::count(text.begin() + static_cast<std::ptrdiff_t>(at + written), text.end(), '\n'));
    }
    at = end;
  }
  failing_ = false;
  return 0;
}

void TraceWriter::openFile() {
  lastOpenTry_ = monotonicMs();
  if (!file_.open() && !failing_) {
    report("Трасса не открыта: " + file_.error());
    failing_ = true;
  }
}

void TraceWriter::run() {
  // The trace gives way to everything else on the machine, the relay first: when it
  // cannot keep up, it loses lines, never the relay's time.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
  std::vector<TraceRecord> batch;
  std::string text;
  text.reserve(kChunk + 4096);
  // Opened at once, so that a file that cannot be had is reported at start.
  openFile();
  for (;;) {
    uint64_t lostInQueue = 0;
    bool stopping = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || flushWanted_ || !queue_.empty() || queueDropped_; });
      wake_.wait_for(lock, std::chrono::milliseconds(options_.gatherMs), [&] {
        return stop_ || flushWanted_ || queuedBytes_ >= options_.queueLimit / 2;
      });
      batch.swap(queue_);
      queuedBytes_ = 0;
      flushWanted_ = false;
      lostInQueue = queueDropped_;
      queueDropped_ = 0;
      stopping = stop_;
    }

    if (!file_.isOpen() && monotonicMs() - lastOpenTry_ >= options_.reopenMs) openFile();
    uint64_t lostHere = 0;  // lines of this batch that did not reach the file
    const uint64_t missing = unnoted_ + lostInQueue;
    unnoted_ = 0;
    if (file_.isOpen()) {
      // Formatted and written a piece at a time; after a failure the rest of the batch
      // is not tried.
      uint64_t textLines = 0;
      bool noteInText = false;
      bool failed = false;
      auto emit = [&] {
        if (text.empty()) return;
        uint64_t unwritten = failed ? textLines : writeOut(text);
        if (unwritten > 0) {
          failed = true;
          if (noteInText && unwritten == textLines) {
            unnoted_ += missing;  // the note itself was lost: what it counted is still missing
            --unwritten;
          }
          unnoted_ += unwritten;
          lostHere += unwritten;
        }
        text.clear();
        textLines = 0;
        noteInText = false;
      };
      // After a loss the trace says how much is missing before it goes on.
      if (missing > 0) {
        if (midLine_) text += '\n';
        TraceRecord note;
        note.kind = TraceRecord::Kind::Dropped;
        note.timeMs = options_.clock();
        note.count = missing;
        format_.append(note, text);
        textLines = 1;
        noteInText = true;
      }
      for (const TraceRecord& r : batch) {
        format_.append(r, text);
        textLines += r.lines();
        if (text.size() >= kChunk) emit();
      }
      emit();
    } else {
      for (const TraceRecord& r : batch) lostHere += r.lines();
      unnoted_ = missing + lostHere;
    }

    {
      std::lock_guard<std::mutex> lock(mutex_);
      handled_ += batch.size();
      totalDropped_ += lostInQueue + lostHere;
      batch.clear();
      if (stopping && queue_.empty()) break;
    }
    done_.notify_all();
  }
  done_.notify_all();
  file_.close();
}

}  // namespace zelkora
