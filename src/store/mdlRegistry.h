#pragma once
// The program's only way into the registry: keys, 32-bit values, text values, and the
// validating read of one setting with its range and default.

#include <cstdint>
#include <string>

#include "platform/Registry.h"

namespace zelkora {

class Operator;
class ProcessControl;
struct Message;

class mdlRegistry {
 public:
  enum class Kind { Ranged, Flag };

  mdlRegistry(Registry& registry, Operator& op, ProcessControl& process)
      : registry_(registry), op_(op), process_(process) {}

  bool OpenKey(HKEY root, const std::string& path, HKEY& key);
  // Creates (or opens) parent\sub, or the parent itself when `sub` is empty.
  bool CreateKey(HKEY root, const std::string& parent, const std::string& sub, HKEY& key);
  bool CloseKey(HKEY key);
  // True only when the value exists, is a REG_DWORD and is 4 bytes long; `value` is
  // written only then.
  bool ReadDword(HKEY key, const std::string& name, int32_t& value);
  bool WriteDword(HKEY key, const std::string& name, int32_t value);
  // Stores the text and a terminating NUL; a failure warns the operator.
  bool WriteString(HKEY key, const std::string& name, const std::string& text);
  // The stored setting when it is a valid value of its kind, otherwise `def`. A value
  // that cannot be read is replaced by `def` in the registry; when even that fails, the
  // operator is told and the process ends on the spot.
  int32_t ReadSetting(HKEY key, const std::string& name, Kind kind, int32_t min, int32_t max,
                      int32_t def);

  // Groups the calls up to EndUpdate: the settings file is read once at the start and
  // written once at the end. EndUpdate is false when the changes could not be stored.
  void BeginUpdate() { registry_.beginUpdate(); }
  bool EndUpdate() { return registry_.endUpdate() == ERROR_SUCCESS; }

  // Tells of a registry failure: `what` and the registry's reason on the error output,
  // and `box` to the operator unless the program ends unattended.
  void Report(const Message& box, const std::string& what);
  // The program ends on a termination signal or with the session: from now on nobody
  // answers a message, so none is shown.
  void setUnattended() { unattended_ = true; }

  // Set once a failure that ends the program has been met; its end is then a failure,
  // also when a termination signal arrives while the operator reads the message.
  void markFatal() { fatal_ = true; }
  bool fatal() const { return fatal_; }

 private:
  Registry& registry_;
  Operator& op_;
  ProcessControl& process_;
  bool fatal_ = false;
  bool unattended_ = false;
};

}  // namespace zelkora
