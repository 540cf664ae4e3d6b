#pragma once
// The file the traffic trace is written to. It is opened for appending and created with
// the user's umask. In a folder that others may write to, a link planted in place of the
// file is never followed, and a file there that is not the user's own regular file is
// refused. A regular file that would grow past its limit is renamed to FILE.1 (replacing
// an older FILE.1) and started afresh, so the trace never takes more than twice the limit.
// Devices (/dev/null, a terminal) are written as they are. Used by one thread.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace zelkora {

class TraceFile {
 public:
  static constexpr uint64_t DefaultLimit = 64ull << 20;

  TraceFile(std::string path, uint64_t limit = DefaultLimit);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Opens the file; false with the reason in error().
  bool open();
  bool isOpen() const { return fd_ >= 0; }
  void close();

  // Writes `size` bytes that end at a line's end, rotating between two lines where they
  // would take a regular file past its limit. Returns how many were written; fewer than `size` with
  // the reason in error() when the file took no more (no space, an I/O error).
  size_t write(const char* data, size_t size);

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  // Size of the current file as far as this object wrote it (for rotation).
  uint64_t size() const { return size_; }

 private:
  bool rotate();
  // Writes all of `size` bytes to the open file; adds what was written to `done`.
  bool writeAll(const char* data, size_t size, size_t& done);
  void fail(const std::string& what, int error);

  std::string path_;
  uint64_t limit_;
  int fd_ = -1;
  bool regular_ = false;
  uint64_t size_ = 0;
  std::string error_;
};

}  // namespace zelkora
