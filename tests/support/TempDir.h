#pragma once
// A fresh temporary folder for one test, removed with everything in it, and the small file
// helpers the tests share.

#include <string>

namespace zelkora::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file's content with `text`.
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

}  // namespace zelkora::test
