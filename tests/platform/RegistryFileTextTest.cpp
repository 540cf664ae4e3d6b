// The text of the registry file as others wrote it: lines the program did not change stay
// as they were, an unreadable value is replaced where it stands, and an export of the
// system the layout comes from is read and written back in the program's own format.

#include "RegistryFileFixture.h"
#include "platform/linux/RegistryFile.h"

namespace zelkora::test {
namespace {

using RegistryFileTextTest = RegistryFileFixture;

// UTF-16LE with a byte-order mark, from UTF-8 text of the basic plane.
std::string utf16le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t code = c;
    size_t length = 1;
    if (c >= 0xE0) {
      code = c & 0x0Fu;
      length = 3;
    } else if (c >= 0xC0) {
      code = c & 0x1Fu;
      length = 2;
    }
    for (size_t k = 1; k < length; ++k) code = code << 6 | (utf8[i + k] & 0x3Fu);
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
    i += length;
  }
  return out;
}

TEST_F(RegistryFileTextTest, LinesTheProgramDidNotChangeStayByteForByte) {
  fs::create_directories(folder);
  WriteFile(file,
            "REGEDIT4\r\n"
            "; made by hand\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\r\n"
            "\"Spaced\" = dword:00000001\r\n"
            "\"Upper\"=DWORD:0000000A\r\n"
            "\"Blob\"=hex:01,02,\\\r\n"
            "    03\r\n"
            "@ = \"text\"\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
            "\"Kept\"=dword:00000007");
  RegistryFile registry(file.string());
  ASSERT_EQ(putDword(registry, "Spaced", 1), ERROR_SUCCESS) << "the same value again";
  ASSERT_EQ(putDword(registry, "Upper", 2), ERROR_SUCCESS);
  ASSERT_EQ(putDword(registry, "LogoType", 5), ERROR_SUCCESS);
  ASSERT_EQ(put(registry, "SOFTWARE\\Other", "New", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(put(registry, "SOFTWARE\\Third", "V", REG_SZ, textData("x")), ERROR_SUCCESS);
  EXPECT_EQ(ReadFile(file),
            "REGEDIT4\r\n"
            "; made by hand\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\r\n"
            "\"Spaced\" = dword:00000001\r\n"
            "\"Upper\"=dword:00000002\r\n"
            "\"Blob\"=hex:01,02,\\\r\n"
            "    03\r\n"
            "@ = \"text\"\r\n"
            "\"LogoType\"=dword:00000005\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
            "\"Kept\"=dword:00000007\r\n"
            "\"New\"=dword:00000001\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Third]\r\n"
            "\"V\"=\"x\"\r\n");
}

TEST_F(RegistryFileTextTest, AnUnreadableValueIsReplacedWhereItStands) {
  const std::string damaged[] = {
      "\"LogoType\"=dword:000000002",  // nine digits
      "\"LogoType\"=dword:",
      "\"logotype\"=hex:zz",
      "\"LogoType\"=\"no end",
  };
  for (const std::string& line : damaged) {
    SCOPED_TRACE(line);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string head =
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\n"
        "\"PosMainX\"=dword:00000003\n";
    const std::string tail = "\"PosMainY\"=dword:00000004\n";
    const std::string original = head + line + "\n" + tail;
    WriteFile(file, original);
    RegistryFile registry(file.string());
    EXPECT_FALSE(get(registry, SettingsKey, "LogoType")) << "an unreadable value is missing";
    ASSERT_EQ(putDword(registry, "LogoType", 1), ERROR_SUCCESS);
    const std::string name = line.substr(0, line.find('=') + 1);
    EXPECT_EQ(ReadFile(file), head + name + "dword:00000001\n" + tail);
    EXPECT_EQ(ReadFile(registry.backupPath()), original);
  }
}

TEST_F(RegistryFileTextTest, AnExportOfTheOtherSystemIsReadAndWrittenBackInTheOwnFormat) {
  const std::string exported =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\r\n"
      "\"LogoType\"=dword:00000001\r\n"
      "\"Name\"=\"Модем\"\r\n"
      "\"Expand\"=hex(2):25,00,41,00,00,00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
      "\"Zelkora\"=\"C:\\\\Tools\\\\relay.exe /a\"\r\n"
      "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-16LE with a byte-order mark", utf16le(exported)},
      {"UTF-8", exported},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + exported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteFile(file, c.bytes);
    RegistryFile registry(file.string());
    using Stored = std::pair<uint32_t, std::vector<uint8_t>>;
    EXPECT_EQ(get(registry, SettingsKey, "LogoType"), Stored(REG_DWORD, {1, 0, 0, 0}));
    EXPECT_EQ(get(registry, SettingsKey, "Name"), Stored(REG_SZ, textData("Модем")));
    EXPECT_EQ(get(registry, SettingsKey, "Expand"), Stored(2, {0x25, 0, 0x41, 0, 0, 0}));
    EXPECT_EQ(get(registry, RunKey, "Zelkora"),
              Stored(REG_SZ, textData("C:\\Tools\\relay.exe /a")));
    EXPECT_EQ(ReadFile(file), c.bytes) << "reading never writes";

    ASSERT_EQ(putDword(registry, "NonFirstRun", 1), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(file),
              "REGEDIT4\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Devodovazar\\Zelkora]\n"
              "\"LogoType\"=dword:00000001\n"
              "\"Name\"=\"Модем\"\n"
              "\"Expand\"=hex(2):25,00,41,00,00,00\n"
              "\"NonFirstRun\"=dword:00000001\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
              "\"Zelkora\"=\"C:\\\\Tools\\\\relay.exe /a\"\n"
              "\n");
    EXPECT_EQ(ReadFile(registry.backupPath()), c.bytes) << "the original is kept";
  }
}

}  // namespace
}  // namespace zelkora::test
