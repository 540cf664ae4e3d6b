// The serial devices of a machine, read from a made-up /dev and /sys: USB adapters with
// their stable by-id names and USB attributes, an ACM modem, a real UART and an empty
// ttyS slot, a device this user may not open; the watch on /dev; and udev's view of this
// machine against the sysfs reading of it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/SysfsSerialDevices.h"
#include "platform/linux/UdevSerialDevices.h"
#include "support/PollLoop.h"
#include "support/ProgramProcess.h"

namespace zelkora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// A machine's /dev and /sys as far as serial devices go, below a temporary folder. Its
// files belong to the test's own user and group; the user looking at them is another
// one, who is in that group or not.
class FakeDeviceTree {
 public:
  FakeDeviceTree() {
    for (const char* folder : {"dev", "sys/class/tty", "sys/devices"}) mkdirs(folder);
  }
  const std::string& root() const { return root_.path(); }

  // A device node (a plain file serves) with its mode.
  void node(const std::string& name, mode_t mode = 0660) {
    WriteFile(path("dev/" + name), "");
    ::chmod(path("dev/" + name).c_str(), mode);
  }
  void byId(const std::string& link, const std::string& target) {
    mkdirs("dev/serial/by-id");
    fs::create_symlink(target, path("dev/serial/by-id/" + link));
  }
  // A tty of sysfs: its folder under the device it belongs to, linked from class/tty.
  // Returns the folder, for attributes.
  std::string tty(const std::string& name, const std::string& deviceFolder) {
    const std::string folder = "sys/devices/" + deviceFolder + "/tty/" + name;
    mkdirs(folder);
    fs::create_symlink("../../../" + fs::path(deviceFolder).filename().string(),
                       path(folder + "/device"));
    fs::create_symlink("../../devices/" + deviceFolder + "/tty/" + name,
                       path("sys/class/tty/" + name));
    return folder;
  }
  // A port of a USB serial adapter: the USB device with its attributes, its interface,
  // and the port's tty.
  void usbPort(const std::string& name, const std::string& usbDevice, const std::string& vendor,
               const std::string& product, const std::string& serial, bool acm = false) {
    const std::string device = "pci0000:00/0000:00:14.0/usb1/" + usbDevice;
    mkdirs("sys/devices/" + device);
    attribute(device, "idVendor", "0403");
    attribute(device, "idProduct", "6001");
    attribute(device, "manufacturer", vendor);
    attribute(device, "product", product);
    if (!serial.empty()) attribute(device, "serial", serial);
    const std::string port = device + "/" + usbDevice + ":1.0" + (acm ? "" : "/" + name);
    mkdirs("sys/devices/" + port);
    tty(name, port);
  }
  // A built-in port with the UART type the kernel found (0: none).
  void uart(const std::string& name, int type) {
    const std::string folder = tty(name, "pnp0/00:0" + name.substr(4));
    WriteFile(path(folder + "/type"), std::to_string(type) + "\n");
  }
  void attribute(const std::string& device, const std::string& name, const std::string& value) {
    WriteFile(path("sys/devices/" + device + "/" + name), value + "\n");
  }
  std::string path(const std::string& relative) const { return root_.file(relative); }

  // The usual machine: two USB adapters (one with a stable name), an Arduino on ACM, a
  // 16550A on ttyS0 and empty slots on ttyS1 and ttyS2, a console tty.
  void populate() {
    usbPort("ttyUSB0", "1-2", "FTDI", "FT232R USB UART", "A9XYZ123");
    node("ttyUSB0");
    byId("usb-FTDI_FT232R_USB_UART_A9XYZ123-if00-port0", "../../ttyUSB0");
    usbPort("ttyUSB10", "1-3", "Prolific Technology Inc.", "USB-Serial Controller", "");
    node("ttyUSB10", 0600);  // the owner's alone: this user may not open it
    usbPort("ttyACM0", "1-4", "Arduino (www.arduino.cc)", "Arduino Uno", "7563331", true);
    node("ttyACM0");
    byId("usb-Arduino__www.arduino.cc__0043_7563331-if00", "../../ttyACM0");
    uart("ttyS0", 4);
    node("ttyS0");
    uart("ttyS1", 0);
    node("ttyS1");
    uart("ttyS2", 0);
    node("ttyS2");
    tty("tty1", "virtual/tty");
    node("tty1");
  }

  // Another user, in the group of the tree's files or not.
  static UserCredentials Stranger(bool inGroup) {
    UserCredentials who{4242, {4242}};
    if (inGroup) who.groups.push_back(::getegid());
    return who;
  }

 private:
  void mkdirs(const std::string& relative) { fs::create_directories(path(relative)); }
  TempDir root_;
};

TEST(SerialDevices, ListsAdaptersModemsAndRealUartsWithWhatTheyAre) {
  FakeDeviceTree tree;
  tree.populate();
  SysfsSerialDevices devices(tree.root(), nullptr, FakeDeviceTree::Stranger(true));
  const std::vector<SerialDeviceInfo> list = devices.list();

  struct Expected {
    const char* node;
    const char* byId;
    const char* vendor;
    const char* model;
    const char* serial;
    const char* uart;
    bool accessible;
  };
  const Expected expected[] = {
      {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ123-if00-port0", "FTDI",
       "FT232R USB UART", "A9XYZ123", "", true},
      {"/dev/ttyUSB10", "", "Prolific Technology Inc.", "USB-Serial Controller", "", "", false},
      {"/dev/ttyACM0", "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7563331-if00",
       "Arduino (www.arduino.cc)", "Arduino Uno", "7563331", "", true},
      {"/dev/ttyS0", "", "", "", "", "16550A", true},
  };
  ASSERT_EQ(list.size(), std::size(expected)) << "no empty ttyS slot, no console tty";
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expected[i].node);
    const SerialDeviceInfo& d = list[i];
    EXPECT_EQ(d.node, expected[i].node);
    EXPECT_EQ(d.byId, expected[i].byId);
    EXPECT_EQ(d.vendor, expected[i].vendor);
    EXPECT_EQ(d.model, expected[i].model);
    EXPECT_EQ(d.serial, expected[i].serial);
    EXPECT_EQ(d.uart, expected[i].uart);
    EXPECT_TRUE(d.access.present);
    EXPECT_EQ(d.access.accessible, expected[i].accessible);
    EXPECT_EQ(d.access.node, expected[i].node);
    EXPECT_EQ(d.preferredPath(), *expected[i].byId ? expected[i].byId : expected[i].node);
  }
  EXPECT_EQ(list[1].access.group, DevicePermissions::groupName(::getegid()));
}

TEST(SerialDevices, OutsideTheGroupOnlyWhatEveryoneMayOpenIsAccessible) {
  FakeDeviceTree tree;
  tree.populate();
  tree.node("ttyUSB0", 0666);
  SysfsSerialDevices devices(tree.root(), nullptr, FakeDeviceTree::Stranger(false));
  std::vector<std::pair<std::string, bool>> seen;
  for (const SerialDeviceInfo& d : devices.list()) seen.emplace_back(d.node, d.access.accessible);
  const std::vector<std::pair<std::string, bool>> expected{{"/dev/ttyUSB0", true},
                                                           {"/dev/ttyUSB10", false},
                                                           {"/dev/ttyACM0", false},
                                                           {"/dev/ttyS0", false}};
  EXPECT_EQ(seen, expected);
}

TEST(SerialDevices, PermissionsAsTheKernelJudgesThem) {
  struct Case {
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool mayOpen;
  };
  // The user 1000, in groups 1000 and 20 (dialout).
  const DevicePermissions user(UserCredentials{1000, {1000, 20}});
  const Case cases[] = {
      {0, 20, 0660, true},      // the usual serial node: root:dialout rw-rw----
      {0, 5, 0660, false},      // another group
      {0, 5, 0666, true},       // everyone
      {0, 20, 0640, false},     // the group may read only
      {1000, 0, 0600, true},    // the user's own
      {1000, 20, 0066, false},  // the owner's class decides, even when the group may
      {0, 0, 0600, false},
  };
  for (const Case& c : cases) {
    struct stat st {};
    st.st_uid = c.owner;
    st.st_gid = c.group;
    st.st_mode = S_IFCHR | c.mode;
    EXPECT_EQ(user.mayReadWrite(st), c.mayOpen)
        << "owner " << c.owner << " group " << c.group << " mode " << std::oct << c.mode;
  }
  struct stat locked {};
  locked.st_mode = S_IFCHR;
  EXPECT_TRUE(DevicePermissions(UserCredentials{0, {0}}).mayReadWrite(locked)) << "root";
}

TEST(SerialDevices, WhereAMappedPathLeads) {
  FakeDeviceTree tree;
  tree.populate();
  tree.byId("usb-FTDI_FT232R_USB_UART_GONE-if00-port0", "../../ttyUSB7");
  TempDir elsewhere;
  WriteFile(elsewhere.file("ttyUSB9"), "");
  tree.byId("escapes", elsewhere.file("ttyUSB9"));
  SysfsSerialDevices devices(tree.root(), nullptr, FakeDeviceTree::Stranger(true));

  struct Case {
    const char* path;
    bool present;
    const char* node;
  };
  const Case cases[] = {
      {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ123-if00-port0", true, "/dev/ttyUSB0"},
      {"/dev/ttyUSB0", true, "/dev/ttyUSB0"},
      // A device unplugged: its link is left dangling (or gone); it stays what it was.
      {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_GONE-if00-port0", false,
       "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_GONE-if00-port0"},
      {"/dev/ttyUSB3", false, "/dev/ttyUSB3"},
      {"/dev/ttyS0", true, "/dev/ttyS0"},
      {"/dev/ttyS1", false, "/dev/ttyS1"},  // an empty slot: the node alone is no port
      {"/dev/tty1", true, "/dev/tty1"},     // not listed, but a path may name any tty
  };
  for (const Case& c : cases) {
    const DeviceAccess access = devices.accessOf(c.path);
    EXPECT_EQ(access.present, c.present) << c.path;
    EXPECT_EQ(access.node, c.node) << c.path;
    if (!c.present) {
      EXPECT_FALSE(access.accessible) << c.path;
    }
  }
  EXPECT_EQ(devices.accessOf("/dev/serial/by-id/escapes").node, "/dev/serial/by-id/escapes")
      << "a link out of the tree is not followed out of it";
}

TEST(SerialDevices, TheWatchReportsSerialNodesAndStableNamesThatComeAndGo) {
  FakeDeviceTree tree;
  tree.node("ttyS0");
  test::PollLoop loop;
  SysfsSerialDevices devices(tree.root(), &loop, FakeDeviceTree::Stranger(true));
  int calls = 0;
  devices.watch([&calls] { ++calls; });
  auto settle = [&loop] { loop.runFor(30); };

  tree.node("pts-like");
  tree.node("tty5");
  settle();
  EXPECT_EQ(calls, 0) << "other nodes of /dev are none of its business";

  tree.node("ttyUSB0");
  ASSERT_TRUE(loop.runUntil([&] { return calls == 1; }, 2000));
  // The first stable name makes the by-id folders; a link made in them is seen too.
  tree.byId("usb-FTDI_X-if00-port0", "../../ttyUSB0");
  ASSERT_TRUE(loop.runUntil([&] { return calls >= 2; }, 2000));
  settle();
  const int before = calls;
  tree.byId("usb-FTDI_Y-if00-port0", "../../ttyUSB0");
  EXPECT_TRUE(loop.runUntil([&] { return calls > before; }, 2000));
  fs::remove(tree.path("dev/ttyUSB0"));
  const int beforeRemoval = calls;
  EXPECT_TRUE(loop.runUntil([&] { return calls > beforeRemoval; }, 2000));

  devices.watch(nullptr);
  settle();
  const int stopped = calls;
  tree.node("ttyUSB1");
  settle();
  EXPECT_EQ(calls, stopped) << "an empty function stops the watch";
}

// udev and the sysfs reading see the same serial devices on the machine running the
// tests (most often just a built-in UART, or none at all).
TEST(SerialDevices, UdevAndSysfsAgreeOnThisMachine) {
  UdevSerialDevices udev;
  SysfsSerialDevices sysfs;
  std::vector<std::string> byUdev, bySysfs;
  for (const SerialDeviceInfo& d : udev.list()) byUdev.push_back(d.node + " " + d.uart + d.model);
  for (const SerialDeviceInfo& d : sysfs.list()) bySysfs.push_back(d.node + " " + d.uart + d.model);
  EXPECT_EQ(byUdev, bySysfs);
}

}  // namespace
}  // namespace zelkora
