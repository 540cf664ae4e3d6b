#include "store/basRegMIRVO.h"

#include <functional>
#include <string>
#include <vector>

#include "model/Texts.h"

namespace zelkora {

namespace {

using Kind = mdlRegistry::Kind;

// One stored value: its name, kind, range, default, and how to reach its field.
struct ValueDef {
  std::string name;
  Kind kind;
  int32_t min, max;
  std::function<void(Settings&, int32_t)> set;
  std::function<int32_t(const Settings&)> get;
  int32_t def;
};

template <typename T>
ValueDef field(std::string name, Kind kind, int32_t min, int32_t max, T Settings::*member) {
  const Settings defaults;
  ValueDef v{std::move(name), kind, min, max, {}, {}, 0};
  v.set = [member](Settings& s, int32_t x) { s.*member = static_cast<T>(x); };
  v.get = [member](const Settings& s) { return static_cast<int32_t>(s.*member); };
  v.def = static_cast<int32_t>(defaults.*member);
  return v;
}

template <typename T>
ValueDef portField(int n, const char* fieldName, Kind kind, int32_t min, int32_t max,
                   T PortSettings::*member) {
  const PortSettings defaults = PortSettings::defaultsFor(n);
  ValueDef v{"COM" + std::to_string(n) + "-" + fieldName, kind, min, max, {}, {}, 0};
  v.set = [member, n](Settings& s, int32_t x) { s.COM(n).*member = static_cast<T>(x); };
  v.get = [member, n](const Settings& s) { return static_cast<int32_t>(s.COM(n).*member); };
  v.def = static_cast<int32_t>(defaults.*member);
  return v;
}

constexpr int32_t kPosMin = -999999, kPosMax = 999999;

// Values 1 to 24 of the settings key, in their stored order.
std::vector<ValueDef> generalValues() {
  return {
      field("LogoType", Kind::Ranged, 0, 2, &Settings::LogoType),
      field("NonFirstRun", Kind::Flag, 0, 1, &Settings::NonFirstRun),
      field("PosMainX", Kind::Ranged, kPosMin, kPosMax, &Settings::PosMainX),
      field("PosMainY", Kind::Ranged, kPosMin, kPosMax, &Settings::PosMainY),
      field("ConfigLastTab", Kind::Ranged, 0, 3, &Settings::ConfigLastTab),
      field("Priority", Kind::Ranged, 1, 4, &Settings::Priority),
      field("AutoRun", Kind::Flag, 0, 1, &Settings::AutoRun),
      field("MeON", Kind::Flag, 0, 1, &Settings::MeON),
      field("CplON", Kind::Flag, 0, 1, &Settings::CplON),
      field("AutoMeON", Kind::Flag, 0, 1, &Settings::AutoMeON),
      field("AutoCplON", Kind::Flag, 0, 1, &Settings::AutoCplON),
      field("LastCplON", Kind::Flag, 0, 1, &Settings::LastCplON),
      field("SaveCplON", Kind::Flag, 0, 1, &Settings::SaveCplON),
      field("SmoothBuf", Kind::Flag, 0, 1, &Settings::SmoothBuf),
      field("AutoClose", Kind::Flag, 0, 1, &Settings::AutoClose),
      field("AutoCloseEnsure", Kind::Flag, 0, 1, &Settings::AutoCloseEnsure),
      field("Duplex", Kind::Ranged, 0, 2, &Settings::Duplex),
      field("BufSize", Kind::Ranged, 0, 6, &Settings::BufSize),
      field("LockPorts", Kind::Flag, 0, 1, &Settings::LockPorts),
      field("UpdateRate", Kind::Ranged, 1, 10, &Settings::UpdateRate),
      field("FlushingBUF", Kind::Flag, 0, 1, &Settings::FlushingBUF),
      field("ResetCounters", Kind::Flag, 0, 1, &Settings::ResetCounters),
      field("AutoStart", Kind::Flag, 0, 1, &Settings::AutoStart),
      field("AutoStartTime", Kind::Ranged, 1, 12, &Settings::AutoStartTime),
  };
}

// Values 25 to 36: the six values of port 1, then of port 2.
std::vector<ValueDef> portValues() {
  std::vector<ValueDef> values;
  for (int n = 1; n <= 2; ++n) {
    values.push_back(portField(n, "Port", Kind::Ranged, 0, 15, &PortSettings::Port));
    values.push_back(portField(n, "Speed", Kind::Ranged, 0, 13, &PortSettings::Speed));
    values.push_back(portField(n, "DataBits", Kind::Ranged, 0, 4, &PortSettings::DataBits));
    values.push_back(portField(n, "StopBits", Kind::Ranged, 0, 2, &PortSettings::StopBits));
    values.push_back(portField(n, "HandShake", Kind::Ranged, 0, 1, &PortSettings::HandShake));
    values.push_back(portField(n, "TrapDTR", Kind::Flag, 0, 1, &PortSettings::TrapDTR));
  }
  return values;
}

// Values 38 to 40 (37, HWUse, has a load rule of its own).
std::vector<ValueDef> adapterValues() {
  return {
      field("HWMode", Kind::Ranged, 0, 2, &Settings::HWMode),
      field("HWPortSel", Kind::Ranged, 1, 4, &Settings::HWPortSel),
      field("HWPortOverride", Kind::Ranged, 256, 1023, &Settings::HWPortOverride),
  };
}

constexpr const char* kNotLoaded = "настройки не прочитаны";
constexpr const char* kNotSaved = "настройки не сохранены";

}  // namespace

void basRegMIRVO::fail(const char* what) {
  mdlRegistry& reg = ctx_.registry;
  reg.markFatal();
  // The settings written before the failure are kept.
  reg.EndUpdate();
  reg.Report({texts::NoRegistryAccess, MsgButtons::OK, MsgIcon::Critical, ""}, what);
  ctx_.process.end(1);
}

void basRegMIRVO::LoadSettings() {
  mdlRegistry& reg = ctx_.registry;
  reg.BeginUpdate();
  if (!reg.OpenKey(HKEY_LOCAL_MACHINE, SettingsPath, hKey_) &&
      !reg.CreateKey(HKEY_LOCAL_MACHINE, SettingsParent, SettingsName, hKey_)) {
    fail(kNotLoaded);
  }
  Settings& s = ctx_.settings;
  auto read = [&](const ValueDef& v) {
    v.set(s, reg.ReadSetting(hKey_, v.name, v.kind, v.min, v.max, v.def));
  };
  for (const ValueDef& v : generalValues()) read(v);
  for (const ValueDef& v : portValues()) read(v);
  const bool storedHWUse =
      reg.ReadSetting(hKey_, "HWUse", Kind::Flag, 0, 1, Settings{}.HWUse ? 1 : 0) == 1;
  s.HWUse = storedHWUse && s.Duplex != 2 && !ctx_.run.IsNT;
  // Port access can be missing for a while (the user not yet in group lp, ppdev not
  // loaded): the adapter is off for this run, but the operator's choice is kept.
  hwUseHeld_ = storedHWUse && s.Duplex != 2 && ctx_.run.IsNT;
  for (const ValueDef& v : adapterValues()) read(v);
  reg.CloseKey(hKey_);
  // The defaults of missing values could not be stored: the failure of a read that
  // cannot store its default.
  if (!reg.EndUpdate()) {
    reg.markFatal();
    reg.Report({texts::RegistryFatal, MsgButtons::OK, MsgIcon::Critical, ""},
               "значения по умолчанию не записаны");
    ctx_.process.end(1);
  }
}

void basRegMIRVO::SaveSettings() {
  mdlRegistry& reg = ctx_.registry;
  reg.BeginUpdate();
  if (!reg.OpenKey(HKEY_LOCAL_MACHINE, SettingsPath, hKey_)) fail(kNotSaved);
  const Settings& s = ctx_.settings;
  for (const ValueDef& v : generalValues()) {
    int32_t value = v.get(s);
    if (v.name == "NonFirstRun") value = 1;
    if (v.name == "LastCplON") value = ctx_.panelWindow.isVisible() ? 1 : 0;
    reg.WriteDword(hKey_, v.name, value);
  }
  for (const ValueDef& v : portValues()) reg.WriteDword(hKey_, v.name, v.get(s));
  // A choice held back only for want of port access stands unless the directions chosen
  // since rule the adapter out.
  const bool hwUse = s.HWUse || (hwUseHeld_ && s.Duplex != 2);
  reg.WriteDword(hKey_, "HWUse", hwUse ? 1 : 0);
  for (const ValueDef& v : adapterValues()) reg.WriteDword(hKey_, v.name, v.get(s));
  reg.CloseKey(hKey_);

  if (!reg.OpenKey(HKEY_LOCAL_MACHINE, RunPath, hKey_)) fail(kNotSaved);
  const std::string command = s.AutoRun ? AutoRunCommand() : std::string();
  reg.WriteString(hKey_, RunValue, command);
  reg.CloseKey(hKey_);
  const bool saved = reg.EndUpdate();
  // The desktop session starts what its autostart folder names; a failure there is no
  // registry failure and changes nothing of the above.
  ctx_.autostart.writeEntry(AutoRunCommand(), s.AutoRun);
  // Single values fail silently, but a save that stored nothing at all loses every change.
  if (!saved) fail(kNotSaved);
}

std::string basRegMIRVO::AutoRunCommand() const {
  std::string path = ctx_.system.executablePath();
  const size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/" + name + " /a";
}

}  // namespace zelkora
