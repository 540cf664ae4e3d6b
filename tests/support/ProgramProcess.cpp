/*
 * Starts the program as a child process through posix_spawn, with an environment kept inside a
 * test's temporary directory. It then tracks the child by polling waitpid without blocking. The
 * exit status is cached once the child is reaped, so running, signal and wait all see the same
 * result and no pid is reaped twice.
 */
#include "support/ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zelkora::test {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // done is checked before the deadline, so a condition that holds when time runs out still
  // counts; checks come every 5 ms.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

ProgramProcess::ProgramProcess(std::string executable, const TempDir& home)
    : executable_(std::move(executable)) {
  // Keeps the registry, runtime files, configuration and home inside the temporary directory, and
  // Qt on its offscreen platform; a test may change these entries before start.
  environment["ZELKORA_REGISTRY"] = home.file("registry.reg");
  environment["XDG_RUNTIME_DIR"] = home.path();
  environment["XDG_CONFIG_HOME"] = home.file("config");
  environment["HOME"] = home.path();
  environment["QT_QPA_PLATFORM"] = "offscreen";
}

ProgramProcess::~ProgramProcess() {
  // A process whose status is known was already reaped and is left alone; any other is killed and
  // reaped.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int ignored = 0;
    ::waitpid(pid_, &ignored, 0);
  }
}

void ProgramProcess::start(const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Entries of environment override inherited ones with the same name.
  for (const auto& [name, value] : environment) env[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp and argv point into envText and args, which must stay alive until posix_spawn returns.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{executable_};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Forgets the status of an earlier run, so running reports on the new process.
  status_.reset();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
  if (!outputFile.empty()) {
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputFile.c_str(), kFlags, 0644);
  }
  if (!errorFile.empty()) {
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorFile.c_str(), kFlags, 0644);
  }
  const int failed =
      ::posix_spawn(&pid_, executable_.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn reports its error as its return value rather than through errno.
  if (failed != 0) throw std::runtime_error("cannot start " + executable_);
}

bool ProgramProcess::running() {
  if (status_) return false;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    // A death by signal is reported as 128 plus the signal number, so SIGKILL gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

void ProgramProcess::signal(int signo) {
  if (running()) ::kill(pid_, signo);
}

std::optional<int> ProgramProcess::wait(std::chrono::milliseconds timeout) {
  WaitFor([this] { return !running(); }, timeout);
  // Empty when the timeout passed; the process is then left running.
  return status_;
}

}  // namespace zelkora::test
