/*
 * Answers the requests of a parsed command line that only print. The usage, the version and the
 * report of COM names and devices go to out; a mistake goes to err, followed by the usage. Each
 * text is flushed at once, and Run prints nothing and returns 0.
 */
#include "app/ConsoleRequests.h"

#include <unistd.h>

#include "app/PortsReport.h"
#include "model/Version.h"
#include "platform/RegistryTree.h"
#include "platform/linux/MachineSerialDevices.h"
#include "platform/linux/RegistryFile.h"

namespace zelkora {

namespace {
void print(std::FILE* to, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}
}  // namespace

int AnswerConsoleRequest(const CommandLine& line, std::FILE* out, std::FILE* err) {
  switch (line.request) {
    case CommandLine::Request::Help:
      print(out, CommandLine::Usage(RegistryFile::DefaultPath()));
      return 0;
    case CommandLine::Request::Version:
      print(out, "Zelkora " + version::VersionLine() + "\n");
      return 0;
    case CommandLine::Request::Ports: {
      // Without a settings file no COM name is mapped; reading it through the registry
      // would leave a lock file where there was nothing.
      const std::string path = RegistryFile::DefaultPath();
      RegistryFile file(path);
      RegistryTree none;
      // With no file at the path, the empty RegistryTree is read instead, so no COM name is mapped
      // in the report.
      Registry& registry = ::access(path.c_str(), F_OK) == 0 ? static_cast<Registry&>(file) : none;
      const auto devices = MachineSerialDevices();
      print(out, PortsReport(ComDeviceDirectory(registry, *devices)));
      return 0;
    }
    case CommandLine::Request::Invalid:
      print(err,
            "zelkora: " + line.error + "\n\n" + CommandLine::Usage(RegistryFile::DefaultPath()));
      return 2;
    case CommandLine::Request::Run:
      break;
  }
  return 0;
}

}  // namespace zelkora
