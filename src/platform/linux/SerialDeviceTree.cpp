/*
 * Finds and describes serial devices by reading /dev, /dev/serial/by-id and sysfs below a root
 * folder, which the constructor keeps without trailing slashes so that host() simply prefixes
 * machine paths. Name parsing (splitNumber and kindRank) drives both the port-name filter and the
 * list order. resolve maps links back to machine paths and rejects those that leave the tree, and
 * byIdLinks and accessOf build on it. accessOf also reads the UART type from sysfs so that an
 * empty ttyS slot reads as absent.
 */
#include "platform/linux/SerialDeviceTree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace zelkora {

namespace fs = std::filesystem;

namespace {

// This is a machine path: host() adds the root when reading, while the recorded links keep this
// unprefixed form.
constexpr const char* ByIdFolder = "/dev/serial/by-id";

// The first line of a small sysfs attribute, without its line end; empty when unreadable.
std::string readAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  // A missing or unreadable file fails getline and yields the empty string, which callers treat as
  // nothing reported; trailing whitespace, a carriage return included, is trimmed below.
  if (!std::getline(in, line)) return {};
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// "ttyUSB12" → {"ttyUSB", 12}; a name without a trailing number has -1.
std::pair<std::string, long> splitNumber(const std::string& name) {
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  // A name with no trailing digits, or with more than nine, gets -1; nine digits always fit a
  // long, so stol cannot overflow. For example, "ttyS" gives {"ttyS", -1}.
  if (digits == name.size() || name.size() - digits > 9) return {name, -1};
  return {name.substr(0, digits), std::stol(name.substr(digits))};
}

int kindRank(const std::string& stem) {
  static constexpr std::array<const char*, 3> kKinds{"ttyUSB", "ttyACM", "ttyS"};
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (stem == kKinds[i]) return static_cast<int>(i);
  }
  // Every unknown stem shares rank 3, after the three known kinds; IsSerialPortName relies on
  // exactly this value.
  return static_cast<int>(kKinds.size());
}

}  // namespace

SerialDeviceTree::SerialDeviceTree(std::string root, UserCredentials who)
    : root_(std::move(root)), permissions_(std::move(who)) {
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

std::string SerialDeviceTree::host(const std::string& path) const {
  return root_ + path;
}

bool SerialDeviceTree::IsSerialPortName(const std::string& name) {
  const auto [stem, number] = splitNumber(name);
  return number >= 0 && kindRank(stem) < 3;
}

bool SerialDeviceTree::ListsBefore(const std::string& nodeA, const std::string& nodeB) {
  const auto a = splitNumber(fs::path(nodeA).filename().string());
  const auto b = splitNumber(fs::path(nodeB).filename().string());
  const int rankA = kindRank(a.first);
  const int rankB = kindRank(b.first);
  // Order is by kind first, then by stem text for unknown kinds, then by number as an integer:
  // ttyUSB2 lists before ttyUSB10, and a bare stem (number -1) comes before any numbered one.
  if (rankA != rankB) return rankA < rankB;
  if (a.first != b.first) return a.first < b.first;
  return a.second < b.second;
}

void SerialDeviceTree::Sort(std::vector<SerialDeviceInfo>& devices) {
  std::sort(devices.begin(), devices.end(),
            [](const auto& a, const auto& b) { return ListsBefore(a.node, b.node); });
}

std::string SerialDeviceTree::UartName(int type) {
  // The kernel's PORT_* numbers of the 8250 family (include/uapi/linux/serial_core.h).
  static constexpr std::array<const char*, 23> kNames{
      "",       "8250",     "16450",  "16550",     "16550A", "Cirrus",   "16650",    "16650V2",
      "16750",  "Startech", "16C950", "16654",     "16850",  "RSA",      "NS16550A", "XScale",
      "RM9000", "OCTEON",   "AR7",    "U6_16550A", "TEGRA",  "XR17D15X", "LPC3220"};
  // A negative number (uartType's -1) and 0 both give the empty string; a number past the table is
  // shown by value, so 30 gives "UART 30".
  if (type <= 0) return {};
  if (static_cast<size_t>(type) < kNames.size()) return kNames[static_cast<size_t>(type)];
  return "UART " + std::to_string(type);
}

std::map<std::string, std::string> SerialDeviceTree::byIdLinks() const {
  std::map<std::string, std::string> links;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(host(ByIdFolder), error)) {
    const std::string link = std::string(ByIdFolder) + "/" + entry.path().filename().string();
    const std::string node = resolve(link);
    // resolve returns its input unchanged for a dangling link or for one that leads out of the
    // tree, so such links are skipped.
    if (node == link) continue;
    // Two names for one node (an interface and a port name): the first in name order.
    auto found = links.find(node);
    if (found == links.end() || link < found->second) links[node] = link;
  }
  return links;
}

int SerialDeviceTree::uartType(const std::string& name) const {
  const std::string text = readAttribute(host("/sys/class/tty/" + name + "/type"));
  // Capping the text at six digits keeps stoi from overflowing; any other text, such as a sign or
  // inner spaces, counts as no report.
  if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit) || text.size() > 6) {
    return -1;
  }
  return std::stoi(text);
}

void SerialDeviceTree::readUsbAttributes(const std::string& name, SerialDeviceInfo& info) const {
  std::error_code error;
  // The walk below stops at the devices folder under the root or at the filesystem root; only a
  // failure to resolve the port's own device link ends the lookup early.
  const fs::path devices = fs::weakly_canonical(host("/sys/devices"), error);
  fs::path dir = fs::canonical(host("/sys/class/tty/" + name + "/device"), error);
  if (error) return;
  // Up from the port to the USB device it belongs to: the first folder with an idVendor.
  for (; dir.has_relative_path() && dir != devices && dir != dir.parent_path();
       dir = dir.parent_path()) {
    if (!fs::exists(dir / "idVendor", error)) continue;
    info.vendor = readAttribute(dir / "manufacturer");
    info.model = readAttribute(dir / "product");
    info.serial = readAttribute(dir / "serial");
    // When the USB device gives no text strings, the idVendor and idProduct attributes stand in
    // for vendor and model; serial stays empty.
    if (info.vendor.empty()) info.vendor = readAttribute(dir / "idVendor");
    if (info.model.empty()) info.model = readAttribute(dir / "idProduct");
    return;
  }
}

std::string SerialDeviceTree::resolve(const std::string& path) const {
  std::error_code error;
  // Both the root and the target are canonicalised, so a root that is reached through a link still
  // compares correctly with the resolved target.
  const fs::path rootReal = fs::canonical(root_.empty() ? "/" : root_, error);
  if (error) return path;
  const fs::path real = fs::canonical(host(path), error);
  if (error) return path;
  if (root_.empty()) return real.string();
  // With root "/tmp/t", a target "/tmp/t/dev/ttyUSB0" gives "dev/ttyUSB0", and the function
  // returns "/dev/ttyUSB0".
  const fs::path inside = real.lexically_relative(rootReal);
  // A link that leads out of the tree leads nowhere in it.
  if (inside.empty() || *inside.begin() == "..") return path;
  return "/" + inside.string();
}

DeviceAccess SerialDeviceTree::accessOf(const std::string& path) const {
  DeviceAccess access = permissions_.of(host(path));
  // node holds the resolved target, so a by-id link reports the tty it leads to, and the ttyS
  // check below applies to that tty's name.
  access.node = resolve(path);
  const std::string name = fs::path(access.node).filename().string();
  if (access.present && splitNumber(name).first == "ttyS" && uartType(name) == 0) {
    // The node of an empty slot: opening it fails whoever tries.
    access.present = false;
    access.accessible = false;
  }
  return access;
}

}  // namespace zelkora
