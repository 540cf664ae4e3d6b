/*
 * Wraps the in-memory RegistryTree: each overridden call first asks failure for an error a test
 * has ordered and returns it before touching the tree, otherwise it passes through. Successful
 * value writes are logged with their key path. Ordered failures are scanned in the order they were
 * added and the first match wins; one-time ones are removed when they fire. The seeding and
 * inspection helpers call the base directly or read the tree, so they bypass both failures and the
 * log.
 */
#include "support/MemoryRegistry.h"

namespace zelkora::test {

std::string MemoryRegistry::full(const std::string& path) {
  // An empty path names the root itself; any other path is joined below RootName with a backslash.
  return path.empty() ? std::string(RootName) : std::string(RootName) + "\\" + path;
}

void MemoryRegistry::failNext(Call call, const std::string& match, long error) {
  failures_.push_back({call, match, error, true});
}

void MemoryRegistry::failAlways(Call call, const std::string& match, long error) {
  failures_.push_back({call, match, error, false});
}

std::optional<long> MemoryRegistry::failure(Call call, const std::string& subject) {
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    // An empty match fires for every call of the kind; otherwise the subject is compared with
    // SameName.
    if (it->call != call || (!it->match.empty() && !SameName(it->match, subject))) continue;
    const long error = it->error;
    // Set on every failure that fires and never cleared here, so it describes the latest one.
    failureReason_ = "ordered failure (" + subject + ")";
    if (it->once) failures_.erase(it);
    return error;
  }
  return std::nullopt;
}

std::string MemoryRegistry::below(HKEY key, const std::string& subKey) const {
  std::string path = pathOf(key).value_or("");
  const std::string root = RootName;
  // Strips the root and the backslash after it; the root itself, or a handle pathOf does not know,
  // yields the empty path.
  path = path.size() > root.size() ? path.substr(root.size() + 1) : "";
  std::string sub = subKey;
  // One trailing backslash is dropped, so under the key at root\A both "B" and "B\" give "A\B".
  if (!sub.empty() && sub.back() == '\\') sub.pop_back();
  if (sub.empty()) return path;
  return path.empty() ? sub : path + "\\" + sub;
}

long MemoryRegistry::RegOpenKeyA(HKEY key, const std::string& subKey, HKEY* result) {
  if (const auto error = failure(Call::Open, below(key, subKey))) return *error;
  return RegistryTree::RegOpenKeyA(key, subKey, result);
}

long MemoryRegistry::RegCreateKeyA(HKEY key, const std::string& subKey, HKEY* result) {
  if (const auto error = failure(Call::Create, below(key, subKey))) return *error;
  return RegistryTree::RegCreateKeyA(key, subKey, result);
}

long MemoryRegistry::RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t* type,
                                      uint8_t* data, uint32_t* dataSize) {
  // Value calls are matched by the value name alone, whatever key they address.
  if (const auto error = failure(Call::Query, valueName)) return *error;
  return RegistryTree::RegQueryValueExA(key, valueName, type, data, dataSize);
}

long MemoryRegistry::RegSetValueExA(HKEY key, const std::string& valueName, uint32_t type,
                                    const uint8_t* data, uint32_t dataSize) {
  if (const auto error = failure(Call::Set, valueName)) return *error;
  const long rc = RegistryTree::RegSetValueExA(key, valueName, type, data, dataSize);
  // Only successful writes are logged, so a refused or failed set leaves no entry.
  if (rc == ERROR_SUCCESS) writes_.emplace_back(below(key, ""), valueName);
  return rc;
}

long MemoryRegistry::endUpdate() {
  // The subject is empty, so only Store failures ordered with an empty match, or with one SameName
  // accepts against "", can fire here.
  return failure(Call::Store, "").value_or(ERROR_SUCCESS);
}

void MemoryRegistry::setRaw(const std::string& path, const std::string& name, uint32_t type,
                            const std::vector<uint8_t>& data) {
  HKEY key = 0;
  // If the key cannot be created, the seed is silently dropped.
  if (RegistryTree::RegCreateKeyA(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS) return;
  RegistryTree::RegSetValueExA(key, name, type, data.data(), static_cast<uint32_t>(data.size()));
  RegistryTree::RegCloseKey(key);
}

void MemoryRegistry::setDword(const std::string& path, const std::string& name, int32_t value) {
  // Stored little-endian: 0x12345678 becomes 78 56 34 12, and -1 becomes ff ff ff ff.
  const auto bits = static_cast<uint32_t>(value);
  setRaw(path, name, REG_DWORD,
         {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)});
}

void MemoryRegistry::setString(const std::string& path, const std::string& name,
                               const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  setRaw(path, name, REG_SZ, data);
}

const RegistryEntry* MemoryRegistry::find(const std::string& path, const std::string& name) const {
  const RegistryKey* key = findKey(full(path));
  return key != nullptr ? key->findValue(name) : nullptr;
}

std::optional<int32_t> MemoryRegistry::dword(const std::string& path,
                                             const std::string& name) const {
  const RegistryEntry* value = find(path, name);
  if (value == nullptr || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  const std::vector<uint8_t>& d = value->data;
  // The top byte is widened to uint32_t first, since shifting a byte of 0x80 or more left by 24 as
  // an int would overflow. This reverses setDword, so ff ff ff ff reads back as -1.
  return static_cast<int32_t>(d[0] | d[1] << 8 | d[2] << 16 | uint32_t{d[3]} << 24);
}

std::optional<std::string> MemoryRegistry::string(const std::string& path,
                                                  const std::string& name) const {
  const RegistryEntry* value = find(path, name);
  if (value == nullptr || value->type != REG_SZ || value->data.empty() || value->data.back() != 0) {
    return std::nullopt;
  }
  // Only the final NUL is cut; any NUL inside the data stays in the string.
  return std::string(value->data.begin(), value->data.end() - 1);
}

std::optional<uint32_t> MemoryRegistry::type(const std::string& path,
                                             const std::string& name) const {
  const RegistryEntry* value = find(path, name);
  if (value == nullptr) return std::nullopt;
  return value->type;
}

std::vector<std::string> MemoryRegistry::valueNames(const std::string& path) const {
  std::vector<std::string> names;
  if (const RegistryKey* key = findKey(full(path))) {
    for (const RegistryEntry& entry : key->entries()) {
      // Subkeys are skipped; names come in the order entries() yields them.
      if (entry.isValue()) names.push_back(entry.name);
    }
  }
  return names;
}

}  // namespace zelkora::test
