// The realtime service over D-Bus, against a stand-in for it on a bus of the test's own:
// the client's calls and answers, and an unprivileged process choosing its classes on the
// real kernel, with and without the service.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dbus/PrivateBus.h"
#include "platform/dbus/RealtimeKitClient.h"
#include "support/ProgramProcess.h"
#include "support/RunCommand.h"

extern char** environ;

namespace zelkora::test {
namespace {

using namespace std::chrono_literals;

// The stand-in service as a child process; what it prints goes to a file.
class StandIn {
 public:
  StandIn(const PrivateBus& bus, const char* mode) : log_(bus.folder() + "/standin.log") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(ZELKORA_REALTIMEKIT_STANDIN),
                    const_cast<char*>(bus.address().c_str()), const_cast<char*>(mode), nullptr};
    ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ready_ = WaitFor([this] { return log().rfind("ready\n", 0) == 0; }, 10s);
  }
  ~StandIn() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool ready() const { return ready_; }
  std::string log() const { return ReadFile(log_); }

 private:
  std::string log_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

int64_t ThisThread() {
  return ::gettid();
}

TEST(RealtimeKitClient, AsksTheServiceAndTakesItsAnswer) {
  PrivateBus bus;
  const int nice = ::getpriority(PRIO_PROCESS, 0);
  {
    StandIn service(bus, "grant");
    ASSERT_TRUE(service.ready()) << service.log();
    RealtimeKitClient client(QString::fromStdString(bus.address()));
    EXPECT_EQ(client.realtimeRunLimitUsec(), 200000);
    EXPECT_TRUE(client.makeThreadHighPriority(ThisThread(), nice));
    // Thread 1 is init's, not one of this process: the service checks the caller.
    EXPECT_FALSE(client.makeThreadHighPriority(1, nice));
    const std::string pid = std::to_string(::getpid());
    EXPECT_NE(
        service.log().find("MakeThreadHighPriority " + pid + " " + std::to_string(ThisThread()) +
                           " " + std::to_string(nice) + " granted"),
        std::string::npos)
        << service.log();
    EXPECT_NE(service.log().find("MakeThreadHighPriority " + pid + " 1 "), std::string::npos);
  }
  {
    StandIn service(bus, "refuse");
    ASSERT_TRUE(service.ready());
    RealtimeKitClient client(QString::fromStdString(bus.address()));
    EXPECT_FALSE(client.makeThreadHighPriority(ThisThread(), nice));
    EXPECT_FALSE(client.makeThreadRealtime(ThisThread(), 1));
  }
  // Nobody owns the name: a refusal at once, not a wait.
  RealtimeKitClient client(QString::fromStdString(bus.address()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.makeThreadHighPriority(ThisThread(), nice));
  EXPECT_FALSE(client.realtimeRunLimitUsec().has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // No bus at all.
  RealtimeKitClient nowhere(QString::fromStdString("unix:path=" + bus.folder() + "/none"));
  EXPECT_FALSE(nowhere.makeThreadHighPriority(ThisThread(), nice));
}

// The program's priority in an ordinary user's process on the real kernel: the probe runs
// as nobody, chooses classes one after the other and reads its own threads back.
class UnprivilegedPriority : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "switching to an ordinary user needs root";
    // A copy every user can run, wherever the build folder is.
    probe = bus.folder() + "/priority_probe";
    std::filesystem::copy_file(ZELKORA_PRIORITY_PROBE, probe);
    ::chmod(probe.c_str(), 0755);
  }
  CommandResult runAsNobody(const std::vector<std::string>& classes,
                            const std::string& busAddress) {
    std::vector<std::string> argv{"setpriv",
                                  "--reuid=nobody",
                                  "--regid=nogroup",
                                  "--clear-groups",
                                  "--inh-caps=-all",
                                  "--bounding-set=-all",
                                  probe};
    argv.insert(argv.end(), classes.begin(), classes.end());
    return RunCommand(
        argv,
        {{"DBUS_SYSTEM_BUS_ADDRESS", busAddress}, {"HOME", bus.folder()}, {"XDG_RUNTIME_DIR", ""}});
  }
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }

  PrivateBus bus;
  std::string probe;
};

TEST_F(UnprivilegedPriority, WithoutTheServiceIdleIsNotEnteredAndNormalHolds) {
  const CommandResult run =
      runAsNobody({"idle", "normal", "high"}, "unix:path=" + bus.folder() + "/none");
  EXPECT_EQ(run.status, 0) << run.output;
  // The reports (stderr) and the readings (stdout) share the output, in order.
  EXPECT_EQ(run.output,
            Lines({"zelkora: приоритет: запрошен класс низкий (nice 19), получен обычный (nice 0) "
                   "(система не дала большего)",
                   "idle main=OTHER/0 second=OTHER/0", "normal main=OTHER/0 second=OTHER/0",
                   "zelkora: приоритет: запрошен класс высокий (nice -10), получен обычный "
                   "(nice 0) (система не дала большего)",
                   "high main=OTHER/0 second=OTHER/0"}));
}

TEST_F(UnprivilegedPriority, WithTheServiceEveryClassIsReachedAndLeft) {
  StandIn service(bus, "grant");
  ASSERT_TRUE(service.ready()) << service.log();
  const CommandResult run =
      runAsNobody({"idle", "normal", "high", "realtime", "idle", "normal"}, bus.address());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            Lines({"idle main=OTHER/19 second=OTHER/19", "normal main=OTHER/0 second=OTHER/0",
                   "high main=OTHER/-10 second=OTHER/-10", "realtime main=RR:1 second=RR:1",
                   "idle main=OTHER/19 second=OTHER/19", "normal main=OTHER/0 second=OTHER/0"}))
      << service.log();
}

}  // namespace
}  // namespace zelkora::test
