#pragma once
// An X display of its own for an end-to-end test that must press a button of the built
// program's window: Xvfb on the first free display number, and the operator's mouse by
// xdotool. Without a window manager, windows sit where they ask to be and have no frame.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace zelkora::test {

class VirtualDisplay {
 public:
  VirtualDisplay();  // throws std::runtime_error when Xvfb does not come up
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // A left click at a point of the screen.
  bool click(int x, int y);
  // Whether a window whose title contains `text` is on the display, waiting up to `timeout`.
  bool waitForTitle(const std::string& text, std::chrono::milliseconds timeout);

 private:
  int xdotool(const std::string& arguments);
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace zelkora::test
