#pragma once
// Opens documents and addresses with the desktop's opener (xdg-open). A bare file name
// (no folder in it) is looked for in the current directory first, then in each of the
// program's own folders in turn (beside the executable, the installed data folder), so
// that the help document is found wherever the program was started from.
//
// The opener runs beside the event loop, never waited for on it: on a plain desktop it
// runs the viewer in the foreground and ends only when the operator closes it. Its exit
// status is its verdict when it ends within kVerdictMs; one still running then has opened
// the document. Every opener is reaped when it ends, whenever that is.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Shell.h"

namespace zelkora {

class XdgShell : public Shell {
 public:
  static constexpr int kVerdictMs = 2000;

  explicit XdgShell(EventLoop& loop, std::vector<std::string> programFolders = {},
                    std::string opener = "xdg-open", int verdictMs = kVerdictMs);
  ~XdgShell() override;
  XdgShell(const XdgShell&) = delete;
  XdgShell& operator=(const XdgShell&) = delete;

  void open(const std::string& document, Verdict verdict) override;
  // The file a document names: itself when it exists or holds a folder, else the first
  // program folder that has it; empty when none has.
  std::string Resolve(const std::string& document) const;
  // Whether the text starts with an address scheme ("http:", "mailto:").
  static bool HasScheme(const std::string& document);
  // Openers started and not yet ended.
  size_t running() const { return openers_.size(); }

 private:
  struct Opener;
  void check(int id);
  void answer(Opener& opener, int verdict);

  EventLoop& loop_;
  std::vector<std::string> programFolders_;
  std::string opener_;
  int verdictMs_;
  std::map<int, std::unique_ptr<Opener>> openers_;
  int nextId_ = 1;
};

}  // namespace zelkora
