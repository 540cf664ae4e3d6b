/*
 * Checks the settings store against an in-memory registry through an offline program. A first load
 * writes every default in table order, stored values are range- and type-checked, the adapter-use
 * flag follows duplex and the run's IsNT flag, and a save rewrites every value and the autorun
 * entry. Registry failures end the process: FakeProcess throws ProcessExit, which expectEnd
 * catches and checks for a non-zero status.
 */
#include <gtest/gtest.h>

#include "support/OfflineProgram.h"
#include "support/SettingsValueNames.h"

namespace zelkora::test {
namespace {

const char* const kKey = "SOFTWARE\\Devodovazar\\Zelkora";
const char* const kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

const std::vector<std::string>& kTableOrder = SettingsValueNames();

class SettingsStoreTest : public ::testing::Test {
 protected:
  OfflineProgram p;
  MemoryRegistry& registry = p.registry;
  basRegMIRVO& store = p->settingsStore;

  // Names written under the settings key, in write order; writes to the Run key are left out.
  std::vector<std::string> writtenNames() const {
    std::vector<std::string> names;
    for (const auto& [path, name] : registry.writes()) {
      if (path == kKey) names.push_back(name);
    }
    return names;
  }
  // A normal return fails the test, and any exception other than ProcessExit leaves it.
  void expectEnd(const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "the program went on";
    } catch (const ProcessExit& exit) {
      EXPECT_NE(exit.status, 0);
    }
  }
};

// With an empty registry, the write log and the key's value names both follow the table order
// exactly.
TEST_F(SettingsStoreTest, FreshInstallationGetsEveryDefaultInTableOrder) {
  store.LoadSettings();
  EXPECT_EQ(writtenNames(), kTableOrder);
  EXPECT_EQ(registry.valueNames(kKey), kTableOrder);
  EXPECT_EQ(p->settings, Settings{});
  EXPECT_EQ(registry.dword(kKey, "HWPortOverride"), 0x178);
  EXPECT_EQ(registry.dword(kKey, "COM1-Port"), 1);
  EXPECT_EQ(registry.dword(kKey, "COM2-Port"), 2);
  EXPECT_EQ(registry.dword(kKey, "SaveCplON"), 1);
  EXPECT_EQ(registry.openHandleCount(), 0u);
  EXPECT_TRUE(p.op.messages.empty());
}

TEST_F(SettingsStoreTest, StoredValuesOutOfRangeWrongTypeOrMissing) {
  registry.setDword(kKey, "COM2-Port", 16);   // out of range: default 2, not corrected
  registry.setString(kKey, "Duplex", "1");    // wrong type: replaced by a dword 0
  registry.setDword(kKey, "PosMainX", -500);  // signed, in range
  registry.setDword(kKey, "Priority", 0);     // out of range: 3
  registry.setDword(kKey, "UpdateRate", 10);  // the maximum
  registry.setDword(kKey, "AutoStart", 2);    // not a flag value: default false
  registry.setDword(kKey, "FlushingBUF", 0);  // a flag stored false
  registry.setDword(kKey, "COM1-Speed", 13);
  // Loading corrects values in memory; only the wrong-typed Duplex is rewritten, while COM2-Port
  // stays 16 until the save below.
  store.LoadSettings();
  const Settings& s = p->settings;
  EXPECT_EQ(s.COM(2).Port, 2);
  EXPECT_EQ(registry.dword(kKey, "COM2-Port"), 16);
  EXPECT_EQ(s.Duplex, 0);
  EXPECT_EQ(registry.type(kKey, "Duplex"), REG_DWORD);
  EXPECT_EQ(registry.dword(kKey, "Duplex"), 0);
  EXPECT_EQ(s.PosMainX, -500);
  EXPECT_EQ(s.Priority, 3);
  EXPECT_EQ(s.UpdateRate, 10);
  EXPECT_FALSE(s.AutoStart);
  EXPECT_FALSE(s.FlushingBUF);
  EXPECT_EQ(s.COM(1).Speed, 13);

  // A hidden panel makes the saved LastCplON 0; the save also writes the corrected COM2-Port and
  // AutoStart.
  p.panel.visible = false;
  store.SaveSettings();
  EXPECT_EQ(registry.dword(kKey, "COM2-Port"), 2);
  EXPECT_EQ(registry.dword(kKey, "AutoStart"), 0);
  EXPECT_EQ(registry.dword(kKey, "LastCplON"), 0);
}

// One row: stored HWUse and Duplex, the run's IsNT flag, the HWUse expected in memory after the
// load, and the value expected in the registry after the save.
struct HWUseCase {
  int storedHWUse, duplex;
  bool isNT;
  bool loaded;
  int dialogDuplex;  // the direction the operator chose before the exit (-1: untouched)
  int saved;
};

// Without port access the adapter is off for the run, but the stored choice survives the
// exit: missing access is often temporary (group lp, ppdev, one start without root).
TEST_F(SettingsStoreTest, AdapterUseNeedsBothWaysOrOneWayFromPort1AndPortAccess) {
  // Traced: stored 1 with duplex 0 or 1 loads true; duplex 2 loads false and saves 0; with IsNT
  // set nothing loads, yet the stored 1 is saved back unless the operator's duplex becomes 2; a
  // stored 0 saves 0 in both rows.
  const HWUseCase cases[] = {{1, 0, false, true, -1, 1},  {1, 1, false, true, -1, 1},
                             {1, 2, false, false, -1, 0}, {1, 0, true, false, -1, 1},
                             {1, 1, true, false, 0, 1},   {1, 0, true, false, 2, 0},
                             {0, 0, true, false, -1, 0},  {0, 0, false, false, -1, 0}};
  for (const HWUseCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.storedHWUse << " " << c.duplex << " " << c.isNT << " " << c.dialogDuplex);
    // A fresh program per row, so no row's registry or settings reach the next.
    OfflineProgram q;
    q.registry.setDword(kKey, "HWUse", c.storedHWUse);
    q.registry.setDword(kKey, "Duplex", c.duplex);
    q->run.IsNT = c.isNT;
    q->settingsStore.LoadSettings();
    EXPECT_EQ(q->settings.HWUse, c.loaded);
    EXPECT_EQ(q.registry.dword(kKey, "HWUse"), c.storedHWUse) << "the load changes nothing";
    if (c.dialogDuplex >= 0) q->settings.Duplex = static_cast<uint8_t>(c.dialogDuplex);
    q->settingsStore.SaveSettings();
    EXPECT_EQ(q.registry.dword(kKey, "HWUse"), c.saved);
  }
}

TEST_F(SettingsStoreTest, SaveWritesEveryValueAndTheAutorunEntry) {
  store.LoadSettings();
  // Clearing the log leaves only the save's writes for the check below.
  registry.clearWrites();
  // NonFirstRun is false in memory, yet the save stores 1; LastCplON comes from the visible panel.
  p->settings.NonFirstRun = false;
  p->settings.LastCplON = false;
  p->settings.PosMainY = -42;
  p->settings.AutoRun = true;
  p.panel.visible = true;
  store.SaveSettings();
  EXPECT_EQ(writtenNames(), kTableOrder);
  EXPECT_EQ(registry.dword(kKey, "NonFirstRun"), 1);
  EXPECT_EQ(registry.dword(kKey, "LastCplON"), 1) << "from the window, not the field";
  EXPECT_EQ(registry.dword(kKey, "PosMainY"), -42);
  EXPECT_EQ(registry.string(kRun, "Zelkora"), "/opt/zelkora/bin/zelkora /a");
  ASSERT_EQ(p.autostart.entries.size(), 1u);
  EXPECT_EQ(p.autostart.entries[0],
            std::make_pair(std::string("/opt/zelkora/bin/zelkora /a"), true));

  // Switching autorun off adds a second, disabled autostart entry, which back() reads.
  p->settings.AutoRun = false;
  store.SaveSettings();
  EXPECT_EQ(registry.string(kRun, "Zelkora"), "") << "switched off: kept, empty";
  EXPECT_FALSE(p.autostart.entries.back().second);
  EXPECT_EQ(registry.openHandleCount(), 0u);
}

TEST_F(SettingsStoreTest, AutorunCommandIsTheExecutableAndTheSwitch) {
  p.system.exe = "/home/op/my tools/zelkora";
  // The executable path, unquoted even with a space, followed by a space and /a.
  EXPECT_EQ(store.AutoRunCommand(), "/home/op/my tools/zelkora /a");
  p.system.exe = "/zelkora";
  EXPECT_EQ(store.AutoRunCommand(), "/zelkora /a");
}

TEST_F(SettingsStoreTest, LoadEndsWhenTheKeyCanBeNeitherOpenedNorCreated) {
  registry.failAlways(MemoryRegistry::Call::Create);
  expectEnd([&] { store.LoadSettings(); });
  ASSERT_EQ(p.op.messages.size(), 1u);
  EXPECT_EQ(p.op.messages[0].text, "Нет доступа к Реестру!");
  EXPECT_EQ(p.op.messages[0].icon, MsgIcon::Critical);
  EXPECT_TRUE(registry.writes().empty());
}

TEST_F(SettingsStoreTest, LoadEndsWhenADefaultCannotBeStored) {
  registry.failAlways(MemoryRegistry::Call::Set, "BufSize");
  expectEnd([&] { store.LoadSettings(); });
  ASSERT_EQ(p.op.messages.size(), 1u);
  EXPECT_NE(p.op.messages[0].text.find("Дальнейшая работа невозможна !!"), std::string::npos);
  // Value names keep insertion order, so the last one being Duplex places it just before BufSize
  // in the table.
  EXPECT_EQ(registry.valueNames(kKey).back(), "Duplex") << "values up to the failure stay";
}

TEST_F(SettingsStoreTest, SaveEndsWithoutWritingWhenTheKeyCannotBeOpened) {
  registry.failAlways(MemoryRegistry::Call::Open, kKey);
  expectEnd([&] { store.SaveSettings(); });
  EXPECT_EQ(p.op.messages.at(0).text, "Нет доступа к Реестру!");
  EXPECT_TRUE(registry.writes().empty());
  // The Run value is absent, not merely empty.
  EXPECT_FALSE(registry.string(kRun, "Zelkora"));
}

TEST_F(SettingsStoreTest, SaveEndsAfterTheSettingsWhenTheRunKeyCannotBeOpened) {
  store.LoadSettings();
  registry.clearWrites();
  registry.failAlways(MemoryRegistry::Call::Open, kRun);
  expectEnd([&] { store.SaveSettings(); });
  // Every setting is written before the Run key is opened, so the full table precedes the failure.
  EXPECT_EQ(writtenNames(), kTableOrder);
  EXPECT_EQ(p.op.messages.at(0).text, "Нет доступа к Реестру!");
}

TEST_F(SettingsStoreTest, ASaveThatStoresNothingIsToldAndEndsAsAFailure) {
  store.LoadSettings();
  // The attended pass must run first, since setUnattended is never undone; messages and errors are
  // cleared so each pass is checked alone.
  for (const bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "attended");
    p.op.messages.clear();
    p.process.errors.clear();
    if (unattended) p->registryAccess.setUnattended();
    // Only the next store fails, so each pass arms it again.
    registry.failNext(MemoryRegistry::Call::Store);
    expectEnd([&] { store.SaveSettings(); });
    if (unattended) {
      EXPECT_TRUE(p.op.messages.empty()) << "nobody would answer a box";
    } else {
      ASSERT_EQ(p.op.messages.size(), 1u);
      EXPECT_EQ(p.op.messages[0].text, "Нет доступа к Реестру!");
      EXPECT_EQ(p.op.messages[0].icon, MsgIcon::Critical);
    }
    EXPECT_EQ(p.process.errors,
              std::vector<std::string>{"настройки не сохранены: ordered failure ()"});
  }
}

TEST_F(SettingsStoreTest, SaveGoesOnPastSingleFailedValuesAndTheAutorunValue) {
  store.LoadSettings();
  registry.clearWrites();
  registry.failAlways(MemoryRegistry::Call::Set, "PosMainX");
  registry.failAlways(MemoryRegistry::Call::Set, "Zelkora");
  store.SaveSettings();
  std::vector<std::string> expected = kTableOrder;
  // PosMainX is third in table order; only it is missing, as the save goes on past it and past the
  // failed autorun value.
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(writtenNames(), expected);
  ASSERT_EQ(p.op.messages.size(), 1u);
  // The two failures give one box, whose text differs from the one for a key that cannot be
  // opened.
  EXPECT_EQ(p.op.messages[0].text, "Нет доступа к Системному Реестру !");
  EXPECT_EQ(registry.openHandleCount(), 0u);
}

}  // namespace
}  // namespace zelkora::test
