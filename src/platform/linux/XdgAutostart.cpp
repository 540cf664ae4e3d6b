#include "platform/linux/XdgAutostart.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zelkora {

namespace {
bool makeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      struct stat st {};
      if (::stat(part.c_str(), &st) != 0 && ::mkdir(part.c_str(), 0755) != 0) return false;
    }
  }
  return true;
}

// One argument of Exec as the freedesktop desktop-entry format has it: a literal % doubled (a
// field code otherwise), and an argument holding a reserved character in double quotes,
// with " ` $ and \ escaped inside them.
std::string execArgument(const std::string& arg) {
  std::string text;
  for (char c : arg) {
    text += c;
    if (c == '%') text += '%';
  }
  if (text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The general escapes of a string value, applied over the quoting above: \\, \n, \t, \r.
std::string stringValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}
}  // namespace

std::string XdgAutostart::entryPath() const {
  std::string folder = folder_;
  if (folder.empty()) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && *config != '\0') {
      folder = std::string(config) + "/autostart";
    } else {
      folder = std::string(home != nullptr ? home : "") + "/.config/autostart";
    }
  }
  return folder + "/zelkora.desktop";
}

std::string XdgAutostart::EntryText(const std::string& command, bool enabled) {
  // The command is the program path and its switch; the path may hold anything a folder
  // name can.
  const size_t cut = command.rfind(' ');
  const std::string program = cut == std::string::npos ? command : command.substr(0, cut);
  std::string exec = execArgument(program);
  if (cut != std::string::npos) exec += " " + execArgument(command.substr(cut + 1));
  // A desktop looks the program up before expanding field codes, so a path with a % in it
  // would never be found as written: env finds it after the expansion.
  if (program.find('%') != std::string::npos) exec = "env " + exec;
  const std::string on = enabled ? "true" : "false";
  const std::string hidden = enabled ? "false" : "true";
  std::string text = "[Desktop Entry]\nType=Application\nName=Zelkora\n";
  text += "Comment=Communication relay between two serial ports\n";
  text += "Exec=" + stringValue(exec) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=" + on + "\n";
  text += "Hidden=" + hidden + "\n";
  return text;
}

bool XdgAutostart::writeEntry(const std::string& command, bool enabled) {
  const std::string path = entryPath();
  if (!makeFolders(path.substr(0, path.rfind('/')))) return false;
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << EntryText(command, enabled);
    if (!out.flush()) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace zelkora
