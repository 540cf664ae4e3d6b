#pragma once
// Files replaced whole: the target a path leads to through symbolic links, folders made on
// the way, and a new file that either is completely in place afterwards or not at all.
// Every operation answers 0 or the errno of the step that failed.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace zelkora {

class DurableFile {
 public:
  // Closes the descriptor it holds when it goes out of scope.
  class Descriptor {
   public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1);
    // Closes it now; 0 or the errno of the close.
    int close();

   private:
    int fd_ = -1;
  };

  // The file `path` leads to: each symbolic link on the way replaced by what it names (a
  // relative one from the link's own folder), also when the last one names nothing yet.
  static int FollowLinks(const std::string& path, std::string& target);
  static std::string FolderOf(const std::string& path);
  // mkdir -p, each folder made with 0777 less the umask.
  static int MakeFolders(const std::string& folder);
  static int ReadAll(int fd, std::string& text);
  // Writes `text` to a new file in `target`'s folder, flushes it to disk and moves it to
  // `target`: over what is there when `replace`, else only where nothing is. `mode`: the
  // new file's exact mode; none for 0666 less the umask. Afterwards either the whole new
  // file is in place or `target` is as it was.
  static int Write(const std::string& target, std::string_view text, std::optional<mode_t> mode,
                   bool replace);
};

}  // namespace zelkora
