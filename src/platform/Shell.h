#pragma once
// The desktop's "open" action for a document or an address.

#include <functional>
#include <string>

namespace zelkora {

class Shell {
 public:
  static constexpr int FileNotFound = 2;
  static constexpr int NoAssociation = 31;
  static constexpr int Opened = 42;

  using Verdict = std::function<void(int answer)>;

  virtual ~Shell() = default;
  // Opens a file (a bare name is looked up as a relative path) or an address with a
  // scheme, without waiting for the desktop. The answer (Opened, FileNotFound,
  // NoAssociation, or another code of failure) comes later, once, on the event thread;
  // never from inside this call.
  virtual void open(const std::string& document, Verdict verdict) = 0;
};

}  // namespace zelkora
