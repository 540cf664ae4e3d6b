#include "platform/linux/XdgShell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

extern char** environ;

namespace zelkora {

namespace {
// Where the kernel has no process descriptors, the end of an opener is looked for this often.
constexpr int kReapPollMs = 250;

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

int verdictOf(int status) {
  if (!WIFEXITED(status)) return Shell::Opened;
  switch (WEXITSTATUS(status)) {
    case 0:
      return Shell::Opened;
    case 2:
      return Shell::FileNotFound;
    case 3:
    case 127:
      return Shell::NoAssociation;
    default:
      return 0;
  }
}
}  // namespace

// One opener started: its process, how its end is noticed, and its verdict until given.
struct XdgShell::Opener {
  pid_t pid = -1;
  int pidfd = -1;
  EventLoop::WatchId watch = 0;
  std::unique_ptr<Timer> deadline;
  std::unique_ptr<Timer> poll;
  Verdict verdict;
};

XdgShell::XdgShell(EventLoop& loop, std::vector<std::string> programFolders, std::string opener,
                   int verdictMs)
    : loop_(loop),
      programFolders_(std::move(programFolders)),
      opener_(std::move(opener)),
      verdictMs_(verdictMs) {}

XdgShell::~XdgShell() {
  // Openers still running (viewers the operator keeps open) are left to run on.
  for (auto& [id, o] : openers_) {
    if (o->watch != 0) loop_.unwatchFd(o->watch);
    if (o->pidfd >= 0) ::close(o->pidfd);
  }
}

bool XdgShell::HasScheme(const std::string& document) {
  if (document.empty() || !std::isalpha(static_cast<unsigned char>(document[0]))) return false;
  for (size_t i = 1; i < document.size(); ++i) {
    const auto c = static_cast<unsigned char>(document[i]);
    if (c == ':') return i > 1;  // a single letter before ':' would be a drive, not a scheme
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string XdgShell::Resolve(const std::string& document) const {
  if (exists(document)) return document;
  if (document.find('/') != std::string::npos) return {};
  for (const std::string& folder : programFolders_) {
    const std::string candidate = folder + "/" + document;
    if (!folder.empty() && exists(candidate)) return candidate;
  }
  return {};
}

void XdgShell::open(const std::string& document, Verdict verdict) {
  std::string target = document;
  if (!HasScheme(document)) {
    target = Resolve(document);
    if (target.empty()) {
      loop_.post([verdict] { verdict(FileNotFound); });
      return;
    }
  }
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(opener_.c_str()), target.data(), nullptr};
  if (::posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ) != 0) {
    loop_.post([verdict] { verdict(NoAssociation); });
    return;
  }
  const int id = nextId_++;
  auto o = std::make_unique<Opener>();
  o->pid = pid;
  o->verdict = std::move(verdict);
  o->deadline = loop_.createTimer();
  o->deadline->setInterval(verdictMs_);
  o->deadline->onTick = [this, id] {
    auto it = openers_.find(id);
    if (it == openers_.end()) return;
    it->second->deadline->setEnabled(false);
    answer(*it->second, Opened);
  };
  o->deadline->setEnabled(true);
  o->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (o->pidfd >= 0) {
    o->watch = loop_.watchFd(o->pidfd, EventLoop::Watch::Read, [this, id] { check(id); });
  } else {
    o->poll = loop_.createTimer();
    o->poll->setInterval(kReapPollMs);
    o->poll->onTick = [this, id] { check(id); };
    o->poll->setEnabled(true);
  }
  openers_[id] = std::move(o);
}

void XdgShell::answer(Opener& opener, int verdict) {
  if (!opener.verdict) return;
  const Verdict give = std::move(opener.verdict);
  opener.verdict = nullptr;
  give(verdict);
}

// Reaps opener `id` if it has ended, and gives its verdict if none was given yet.
void XdgShell::check(int id) {
  auto it = openers_.find(id);
  if (it == openers_.end()) return;
  Opener& o = *it->second;
  int status = 0;
  const pid_t done = ::waitpid(o.pid, &status, WNOHANG);
  if (done == 0) return;
  if (o.watch != 0) loop_.unwatchFd(o.watch);
  o.watch = 0;
  if (o.pidfd >= 0) ::close(o.pidfd);
  o.pidfd = -1;
  o.deadline->setEnabled(false);
  if (o.poll) o.poll->setEnabled(false);
  std::unique_ptr<Opener> ended = std::move(it->second);
  openers_.erase(it);
  answer(*ended, done == o.pid ? verdictOf(status) : Opened);
  // The timers may be the ones whose tick runs now: they go once it has returned.
  loop_.post([ended = std::shared_ptr<Opener>(std::move(ended))] {});
}

}  // namespace zelkora
