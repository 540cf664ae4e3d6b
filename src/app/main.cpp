// Zelkora: one program context wired to the Linux platform and the Qt windows.

#include <QApplication>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/ConsoleRequests.h"
#include "platform/ComDevices.h"
#include "platform/dbus/RealtimeKitClient.h"
#include "platform/linux/KernelScheduler.h"
#include "platform/linux/LinuxComDevice.h"
#include "platform/linux/LinuxIoPorts.h"
#include "platform/linux/LinuxProcessControl.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/LockFileInstanceGuard.h"
#include "platform/linux/MachineSerialDevices.h"
#include "platform/linux/RegistryFile.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/TermiosCommPort.h"
#include "platform/linux/TraceWriter.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/linux/XdgShell.h"
#include "program/Program.h"
#include "ui/QtClipboard.h"
#include "ui/QtEventLog.h"
#include "ui/QtEventLoop.h"
#include "ui/QtOperator.h"
#include "ui/QtStartCheck.h"
#include "ui/WindowSet.h"
#include "ui/cSysTray.h"
#include "ui/frmMain.h"
#include "ui/frmMainMenu.h"

int main(int argc, char** argv) {
  using namespace zelkora;
  // Requests that only print are answered before anything else happens.
  const CommandLine command = CommandLine::Parse(argc, argv);
  if (command.request != CommandLine::Request::Run) return AnswerConsoleRequest(command);
  TerminationSignals::BlockEarly();

  QtStartCheck windowSystem;
  QtEventLoop::UsePollLoop();
  QApplication app(argc, argv);
  windowSystem.started();
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("zelkora");
  // The menu entry the desktop associates the program's windows with.
  QGuiApplication::setDesktopFileName("org.devodovazar.zelkora");
  WindowSet::applyApplicationLook(app);
  // Qt's shared thread pool (image conversions while windows paint) would end its threads
  // after 30 idle seconds and start them again at the next paint, so the program's threads
  // and descriptors would come and go with the screen. Kept, they are there once and stay.
  QThreadPool::globalInstance()->setExpiryTimeout(-1);

  RegistryFile registry(RegistryFile::DefaultPath());
  QtEventLoop loop;
  auto devices = [&registry](int comNumber) { return ComDevicePath(registry, comNumber); };
  // A COM name stands for a terminal device or a serial port on a device server.
  LinuxComDevice device1(loop);
  LinuxComDevice device2(loop);
  TermiosCommPort com1(loop, devices, device1.device());
  TermiosCommPort com2(loop, devices, device2.device());
  LinuxIoPorts io;
  KernelScheduler scheduler;
  RealtimeKitClient realtime;
  LinuxProcessControl process(scheduler, &realtime);
  LinuxSystemInfo system("", ZELKORA_INSTALLED_EXE);
  LockFileInstanceGuard instance;
  const std::string exe = system.executablePath();
  const std::string exeFolder = exe.substr(0, exe.rfind('/'));
  XdgShell shell(loop, {exeFolder, exeFolder + "/" ZELKORA_DATA_FROM_BIN});
  XdgAutostart autostart;
  QtClipboard clipboard;
  const std::unique_ptr<SerialDevices> serialDevices = MachineSerialDevices(&loop);
  QtEventLog eventLog(command.verbose);

  frmMain window;
  frmMainMenu menu;
  cSysTray tray(menu);
  QtOperator op(&window);

  // The trace's writer reports a file it cannot open or write from its own thread, as one
  // line of the event log (Qt's logging may be called from any thread).
  auto openTrace = [&eventLog](const std::string& path) -> std::unique_ptr<TrafficTrace> {
    TraceWriter::Options options;
    options.report = [&eventLog](const std::string& line) {
      eventLog.event(EventLog::Topic::Relay, line);
    };
    return std::make_unique<TraceWriter>(path, std::move(options));
  };
  // The adapter description, bytes as stored (Windows-1251); the settings dialog decodes it.
  Program program({registry, loop, com1, com2, io, process, system, instance, shell, autostart,
                   clipboard, *serialDevices, eventLog, openTrace},
                  {op, window, tray, &WindowSet::adapterDescription});
  window.bind(program);
  WindowSet::registerDialogs(op, program, window);
  tray.MouseDown = [&program](int button) { program.trayMenu.Tray_MouseDown(button); };
  tray.DblClick = [&program](int button) { program.trayMenu.Tray_DblClick(button); };
  TerminationSignals termination(loop, [&program] { program.startupShutdown.Terminate(); });
  QObject::connect(&app, &QGuiApplication::commitDataRequest,
                   [&program](QSessionManager&) { program.startupShutdown.Terminate(); });

  if (!program.startupShutdown.StartUp(command.startArguments, command.traceFile)) return 0;
  return QApplication::exec();
}
