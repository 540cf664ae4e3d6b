#include "platform/linux/DevicePermissions.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zelkora {

UserCredentials UserCredentials::Current() {
  UserCredentials who;
  who.uid = ::geteuid();
  who.groups.push_back(::getegid());
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<size_t>(count));
    const int got = ::getgroups(count, more.data());
    if (got > 0) who.groups.insert(who.groups.end(), more.begin(), more.begin() + got);
  }
  return who;
}

bool DevicePermissions::mayReadWrite(const struct stat& node) const {
  if (who_.uid == 0) return true;
  mode_t wanted = S_IROTH | S_IWOTH;
  if (node.st_uid == who_.uid) {
    wanted = S_IRUSR | S_IWUSR;
  } else if (std::find(who_.groups.begin(), who_.groups.end(), node.st_gid) != who_.groups.end()) {
    wanted = S_IRGRP | S_IWGRP;
  }
  // The class the user falls in decides alone: an owner without rights is not helped by
  // the group's or everyone's bits.
  return (node.st_mode & wanted) == wanted;
}

DeviceAccess DevicePermissions::of(const std::string& hostPath) const {
  DeviceAccess access;
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return access;
  access.present = true;
  access.accessible = mayReadWrite(st);
  access.group = groupName(st.st_gid);
  return access;
}

std::string DevicePermissions::groupName(gid_t gid) {
  struct group entry {};
  struct group* found = nullptr;
  std::vector<char> buffer(4096);
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::to_string(gid);
  }
  return found->gr_name;
}

}  // namespace zelkora
