// Where the registry file's pieces land: through symbolic links, for a path that is no
// regular file, and with which permissions.

#include <sys/stat.h>
#include <unistd.h>

#include "RegistryFileFixture.h"
#include "platform/linux/RegistryFile.h"

namespace zelkora::test {
namespace {

using RegistryFilePlacementTest = RegistryFileFixture;

TEST_F(RegistryFilePlacementTest, ALinkedSettingsFileStaysALinkAndItsTargetIsRewritten) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link below root → its text
    std::string target;                                      // below root
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {"absolute link into a dotfiles folder",
       {{"config/zelkora/registry.reg", "DOTFILES/zelkora.reg"}},
       "dotfiles/zelkora.reg",
       true},
      {"dangling link",
       {{"config/zelkora/registry.reg", "DOTFILES/zelkora.reg"}},
       "dotfiles/zelkora.reg",
       false},
      {"relative links, one to another",
       {{"config/zelkora/registry.reg", "../../dotfiles/hop.reg"},
        {"dotfiles/hop.reg", "zelkora.reg"}},
       "dotfiles/zelkora.reg",
       true},
  };
  const std::string before =
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\n"
      "\"PosMainX\"=dword:00000003\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "config");
    fs::remove_all(root / "dotfiles");
    fs::create_directories(folder);
    fs::create_directories(root / "dotfiles");
    std::vector<std::string> linkTexts;
    for (const auto& [link, text] : c.links) {
      std::string linkText = text;
      if (linkText.rfind("DOTFILES", 0) == 0) linkText.replace(0, 8, (root / "dotfiles").string());
      fs::create_symlink(linkText, root / link);
      linkTexts.push_back(linkText);
    }
    const fs::path target = root / c.target;
    if (c.targetExists) WriteFile(target, before);

    {
      RegistryFile registry(file.string());
      ASSERT_EQ(putDword(registry, "LogoType", 1), ERROR_SUCCESS);
    }
    for (size_t i = 0; i < c.links.size(); ++i) {
      const fs::path link = root / c.links[i].first;
      ASSERT_TRUE(fs::is_symlink(link)) << link;
      EXPECT_EQ(fs::read_symlink(link).string(), linkTexts[i]);
    }
    EXPECT_EQ(ReadFile(target), (c.targetExists ? before
                                                : "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\"
                                                  "Devodovazar]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\"
                                                  "Devodovazar\\Zelkora]\n") +
                                    "\"LogoType\"=dword:00000001\n");
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"registry.reg"})
        << "nothing is made beside the link";

    RegistryFile reader(file.string());
    EXPECT_EQ(get(reader, SettingsKey, "LogoType")->second, (std::vector<uint8_t>{1, 0, 0, 0}));
  }
}

TEST_F(RegistryFilePlacementTest, APathToSomethingElseThanAFileIsRefusedAndGetsNoLock) {
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", root / "null");
  for (const char* name : {"fifo", "null"}) {
    SCOPED_TRACE(name);
    RegistryFile registry((root / name).string());
    HKEY key = 0;
    EXPECT_EQ(registry.RegOpenKeyA(HKEY_LOCAL_MACHINE, RunKey, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(putDword(registry, "LogoType", 1), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(folderEntries(root), (std::vector<std::string>{"fifo", "null"}));
  struct stat st {};
  ASSERT_EQ(::lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(RegistryFilePlacementTest, ANewFileHonoursTheUmaskAndAnOldOneKeepsItsMode) {
  struct Case {
    mode_t umask;
    std::optional<mode_t> existing;
    mode_t expected;
  };
  const Case cases[] = {
      {022, std::nullopt, 0644},
      {077, std::nullopt, 0600},
      {002, std::nullopt, 0664},
      {077, 0640, 0640},
  };
  const mode_t previous = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.umask << " " << c.expected);
    fs::remove_all(root / "config");
    if (c.existing) {
      fs::create_directories(folder);
      WriteFile(file, "REGEDIT4\n");
      ::chmod(file.c_str(), *c.existing);
    }
    ::umask(c.umask);
    RegistryFile registry(file.string());
    ASSERT_EQ(putDword(registry, "LogoType", 1), ERROR_SUCCESS);
    ::umask(022);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
  }
  ::umask(previous);
}

}  // namespace
}  // namespace zelkora::test
