#pragma once
// Whether a user may open a device node for reading and writing, judged from the node's
// owner, group and mode as the kernel judges them (root may open anything). Access
// control lists are not looked at: serial device nodes do not carry them on a usual
// desktop, where the group (dialout) is what grants the access.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/SerialDevices.h"

struct stat;

namespace zelkora {

struct UserCredentials {
  uid_t uid = 0;
  std::vector<gid_t> groups;  // the primary group and the supplementary ones

  // Those of this process (its effective user and groups).
  static UserCredentials Current();
};

class DevicePermissions {
 public:
  explicit DevicePermissions(UserCredentials who) : who_(std::move(who)) {}

  bool mayReadWrite(const struct stat& node) const;
  // What `hostPath` (a path on this machine, links followed) is for this user. `node`
  // of the answer is left to the caller.
  DeviceAccess of(const std::string& hostPath) const;
  static std::string groupName(gid_t gid);

 private:
  UserCredentials who_;
};

}  // namespace zelkora
