// The device dialog and the devices row of the "Соединение" page: which devices are
// offered, what is stored for the one picked, an unplugged device kept and shown absent,
// devices coming and going while the dialog is open, the address of a network port typed
// instead of picking a device, and the row's texts and tooltips.

#include "dialogs/DeviceDialog.h"

#include <gtest/gtest.h>

#include "dialogs/PortDeviceRow.h"
#include "model/Settings.h"
#include "platform/ComDevices.h"
#include "support/FakeSerialDevices.h"
#include "support/Fakes.h"
#include "support/MemoryRegistry.h"
#include "support/RecordingEventLog.h"

namespace zelkora {
namespace {

const std::string kFtdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ123-if00-port0";
const std::string kGone = "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0";

class DeviceChoice : public ::testing::Test {
 protected:
  DeviceChoice() {
    SerialDeviceInfo& usb = devices.add("/dev/ttyUSB0", kFtdi);
    usb.vendor = "FTDI";
    usb.model = "FT232R USB UART";
    usb.serial = "A9XYZ123";
    devices.add("/dev/ttyACM0", "", false).model = "Arduino Uno";
    devices.add("/dev/ttyS0").uart = "16550A";
    devices.paths[kFtdi] = DeviceAccess{true, true, "/dev/ttyUSB0", "dialout"};
    directory.refresh();
  }
  test::MemoryRegistry registry;
  test::FakeSerialDevices devices;
  ComDeviceDirectory directory{registry, devices};
};

TEST_F(DeviceChoice, OffersTheDefaultAndEveryDeviceAndStoresTheStableName) {
  DeviceDialog dialog(directory, 3, "");
  dialog.Form_Load();
  EXPECT_EQ(dialog.caption, "Zelkora® - Устройство порта COM3");
  const std::vector<std::string> items{
      "По умолчанию: /dev/ttyS2 — нет устройства",
      "/dev/ttyUSB0 — FTDI FT232R USB UART, № A9XYZ123 — есть, доступ есть",
      "/dev/ttyACM0 — Arduino Uno — есть, нет доступа (нужна группа dialout)",
      "/dev/ttyS0 — встроенный порт 16550A — есть, доступ есть"};
  EXPECT_EQ(dialog.lstDevices.items, items);
  EXPECT_EQ(dialog.lstDevices.index, 0) << "no mapping: the default device is the one now";

  dialog.lstDevices_Click(1);
  EXPECT_EQ(dialog.lblInfo.caption, "COM3 будет открывать " + kFtdi +
                                        " (сейчас это /dev/ttyUSB0).\n"
                                        "Устройство есть, и Вы можете его открыть.");
  dialog.lstDevices_Click(2);
  EXPECT_NE(dialog.lblInfo.caption.find("У Вас нет прав на это устройство.\nЧтобы открывать "
                                        "порты группы dialout"),
            std::string::npos)
      << dialog.lblInfo.caption;
  dialog.lstDevices_DblClick(1);
  EXPECT_TRUE(dialog.closed());
  EXPECT_TRUE(dialog.accepted);
  EXPECT_EQ(dialog.chosen, kFtdi) << "by-id, so that a replug keeps the mapping";
}

TEST_F(DeviceChoice, TheDeviceNamedNowIsChosenAndAnUnpluggedOneIsShownAbsent) {
  struct Case {
    std::string mapping;
    int chosen;
    std::string lastItem;
  };
  const Case cases[] = {
      {kFtdi, 1, ""},
      {"/dev/ttyUSB0", 1, ""},  // named by its node: the same device
      {"/dev/ttyS0", 3, ""},
      {kGone, 4, kGone + " — нет устройства"},
  };
  for (const Case& c : cases) {
    DeviceDialog dialog(directory, 5, c.mapping);
    dialog.Form_Load();
    EXPECT_EQ(dialog.lstDevices.index, c.chosen) << c.mapping;
    if (!c.lastItem.empty()) {
      EXPECT_EQ(dialog.lstDevices.items.back(), c.lastItem);
    }
    EXPECT_EQ(dialog.lstDevices.items.size(), c.lastItem.empty() ? 4u : 5u) << c.mapping;
  }
  DeviceDialog dialog(directory, 5, kGone);
  dialog.Form_Load();
  EXPECT_EQ(dialog.lblInfo.caption, "COM5 будет открывать " + kGone +
                                        ".\nСейчас этого устройства нет; порт откроется, "
                                        "когда его подключат.");
  dialog.cmdOK_Click();
  EXPECT_EQ(dialog.chosen, kGone) << "OK keeps it";
}

const std::string kNetworkSentence =
    "Это сетевой порт: соединение с сервером устанавливается при включении связи.";

TEST_F(DeviceChoice, AComNameMappedToAnAddressOpensWithItInTheFieldNotInTheList) {
  const std::string address = "rfc2217://ts1.plant:4001";
  DeviceDialog dialog(directory, 5, address);
  dialog.Form_Load();
  EXPECT_EQ(dialog.txtAddress.text, address);
  EXPECT_EQ(dialog.lstDevices.index, -1) << "the field is the choice";
  EXPECT_EQ(dialog.lstDevices.items.size(), 4u) << "the address is no item of the list too";
  EXPECT_EQ(dialog.lblInfo.caption, "COM5 будет открывать " + address + ".\n" + kNetworkSentence);
  EXPECT_TRUE(dialog.cmdOK.enabled);

  // Emptied: no item was chosen before, so nothing is until one is clicked.
  dialog.txtAddress_Change("");
  EXPECT_EQ(dialog.lstDevices.index, -1);
  EXPECT_FALSE(dialog.cmdOK.enabled);
  EXPECT_EQ(dialog.lblInfo.caption,
            "Выберите устройство для порта COM5 или введите адрес сетевого порта.");
  dialog.cmdOK_Click();
  EXPECT_FALSE(dialog.closed());
  dialog.txtAddress_Change(address);
  dialog.cmdOK_Click();
  EXPECT_TRUE(dialog.accepted);
  EXPECT_EQ(dialog.chosen, address);

  // A malformed address written by hand is shown with what is wrong, and not kept by OK.
  DeviceDialog handWritten(directory, 5, "rfc2217://ts1.plant");
  handWritten.Form_Load();
  EXPECT_EQ(handWritten.txtAddress.text, "rfc2217://ts1.plant");
  EXPECT_TRUE(handWritten.lblInfo.warning);
  EXPECT_FALSE(handWritten.cmdOK.enabled);
}

TEST_F(DeviceChoice, ATypedAddressIsStoredInItsNormalFormAndAMalformedOneNotAtAll) {
  struct Case {
    std::string typed;
    std::string stored;  // empty: refused
    std::string firstInfoLine;
  };
  const std::string noScheme = "Адрес сетевого порта начинается с rfc2217:// или tcp://.";
  const std::string noPort = "В адресе нет номера порта: он пишется после узла через двоеточие.";
  const std::string badPort = "Номер порта в адресе — число от 1 до 65535.";
  const Case cases[] = {
      {"rfc2217://ts1.plant:4001", "rfc2217://ts1.plant:4001", ""},
      {"  tcp://192.0.2.17:07000\t", "tcp://192.0.2.17:7000", ""},
      {"rfc2217://[2001:db8::17]:4001", "rfc2217://[2001:db8::17]:4001", ""},
      {"tcp://[::1]:65535", "tcp://[::1]:65535", ""},
      {"rfc2217://ts1.plant", "", noPort},
      {"tcp://[2001:db8::17]", "", noPort},
      {"rfc2217://ts1.plant:", "", noPort},
      {"rfc2217://ts1.plant:0", "", badPort},
      {"tcp://ts1.plant:70000", "", badPort},
      {"tcp://ts1.plant:40x1", "", badPort},
      {"rfc2217:/x", "", noScheme},
      {"telnet://ts1.plant:23", "", noScheme},
      {"/dev/ttyUSB7", "", noScheme},
      {"rfc2217://:4001", "", "В адресе не указан узел: имя или IP-адрес сервера."},
      {"tcp://ts 1:4001", "",
       "Узел в адресе — это имя, адрес IPv4 или адрес IPv6 в квадратных скобках."},
      {"tcp://::1:4001", "",
       "Узел в адресе — это имя, адрес IPv4 или адрес IPv6 в квадратных скобках."},
  };
  for (const Case& c : cases) {
    DeviceDialog dialog(directory, 5, "/dev/ttyS0");
    dialog.Form_Load();
    dialog.txtAddress_Change(c.typed);
    EXPECT_EQ(dialog.txtAddress.text, c.typed) << "the field keeps what is typed";
    EXPECT_EQ(dialog.lstDevices.index, -1) << c.typed;
    EXPECT_EQ(dialog.cmdOK.enabled, !c.stored.empty()) << c.typed;
    EXPECT_EQ(dialog.lblInfo.warning, c.stored.empty()) << c.typed;
    if (c.stored.empty()) {
      EXPECT_EQ(dialog.lblInfo.caption, c.firstInfoLine +
                                            "\nНапример: rfc2217://192.0.2.17:4001 или "
                                            "tcp://[2001:db8::17]:7000")
          << c.typed;
    } else {
      EXPECT_EQ(dialog.lblInfo.caption,
                "COM5 будет открывать " + c.stored + ".\n" + kNetworkSentence)
          << c.typed;
    }
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.accepted, !c.stored.empty()) << c.typed;
    EXPECT_EQ(dialog.closed(), !c.stored.empty()) << c.typed;
    EXPECT_EQ(dialog.chosen, c.stored) << c.typed;
  }
}

TEST_F(DeviceChoice, TheListAndTheFieldTakeTheChoiceInTurn) {
  DeviceDialog dialog(directory, 5, "");
  dialog.Form_Load();
  dialog.lstDevices_Click(1);  // the FTDI adapter
  dialog.txtAddress_Change("tcp://ts1");
  EXPECT_EQ(dialog.lstDevices.index, -1);
  EXPECT_TRUE(dialog.lblInfo.warning);

  // Clicking the item chosen before takes the choice back and empties the field.
  dialog.lstDevices_Click(1);
  EXPECT_EQ(dialog.txtAddress.text, "");
  EXPECT_EQ(dialog.lstDevices.index, 1);
  EXPECT_FALSE(dialog.lblInfo.warning);
  EXPECT_TRUE(dialog.cmdOK.enabled);
  EXPECT_EQ(dialog.lblInfo.caption.rfind("COM5 будет открывать " + kFtdi, 0), 0u);

  // Emptying the field (blanks count as empty) gives the choice back to that item.
  dialog.txtAddress_Change("tcp://ts1:4001");
  dialog.txtAddress_Change("  ");
  EXPECT_EQ(dialog.lstDevices.index, 1);
  EXPECT_TRUE(dialog.cmdOK.enabled);

  // A double click on an item while an address is typed: the item, not the address.
  dialog.txtAddress_Change("tcp://ts1:4001");
  dialog.lstDevices_DblClick(3);
  EXPECT_TRUE(dialog.accepted);
  EXPECT_EQ(dialog.chosen, "/dev/ttyS0");

  DeviceDialog cancelled(directory, 5, kFtdi);
  cancelled.Form_Load();
  cancelled.txtAddress_Change("rfc2217://ts1.plant:4001");
  cancelled.cmdCancel_Click();
  EXPECT_TRUE(cancelled.closed());
  EXPECT_FALSE(cancelled.accepted);
  EXPECT_EQ(cancelled.chosen, "");
}

TEST_F(DeviceChoice, DevicesComingAndGoingKeepATypedAddress) {
  DeviceDialog dialog(directory, 2, "");
  dialog.Form_Load();
  dialog.lstDevices_Click(1);  // the FTDI adapter
  dialog.txtAddress_Change("rfc2217://[2001:db8::17]:4001");
  devices.devices.erase(devices.devices.begin());
  devices.paths.erase(kFtdi);
  devices.add("/dev/ttyUSB1");
  directory.refresh();
  dialog.DevicesChanged();
  EXPECT_EQ(dialog.txtAddress.text, "rfc2217://[2001:db8::17]:4001");
  EXPECT_EQ(dialog.lstDevices.index, -1);
  EXPECT_EQ(dialog.lstDevices.items[3], "/dev/ttyUSB1 — есть, доступ есть");
  EXPECT_EQ(dialog.lblInfo.caption,
            "COM2 будет открывать rfc2217://[2001:db8::17]:4001.\n" + kNetworkSentence);

  // The item chosen before the address, unplugged meanwhile, comes back as absent.
  dialog.txtAddress_Change("");
  EXPECT_EQ(dialog.lstDevices.items[dialog.lstDevices.index], kFtdi + " — нет устройства");
  dialog.txtAddress_Change("rfc2217://[2001:db8::17]:4001");
  dialog.cmdOK_Click();
  EXPECT_EQ(dialog.chosen, "rfc2217://[2001:db8::17]:4001");
}

TEST_F(DeviceChoice, TheListFollowsDevicesThatComeAndGoAndKeepsTheChoice) {
  DeviceDialog dialog(directory, 2, "");
  dialog.Form_Load();
  dialog.lstDevices_Click(1);  // the FTDI adapter
  devices.devices.erase(devices.devices.begin());
  devices.paths.erase(kFtdi);
  directory.refresh();
  dialog.DevicesChanged();
  EXPECT_EQ(dialog.lstDevices.items.back(), kFtdi + " — нет устройства")
      << "unplugged while chosen: kept, as absent";
  EXPECT_EQ(dialog.lstDevices.index, 3);
  devices.add("/dev/ttyUSB1");
  directory.refresh();
  dialog.DevicesChanged();
  EXPECT_EQ(dialog.lstDevices.items[3], "/dev/ttyUSB1 — есть, доступ есть");
  EXPECT_EQ(dialog.lstDevices.items[dialog.lstDevices.index], kFtdi + " — нет устройства");
  dialog.cmdCancel_Click();
  EXPECT_TRUE(dialog.closed());
  EXPECT_FALSE(dialog.accepted);
}

class DeviceRow : public DeviceChoice {
 protected:
  DeviceRow() {
    cboPort(1).items = cboPort(2).items = std::vector<std::string>(16, "COM");
    cboPort(1).index = 1;  // COM2
    cboPort(2).index = 2;  // COM3
  }
  test::ScriptedOperator op;
  Settings settings;
  test::RecordingEventLog log;
  ConfigPageContext ctx{op, settings, false, true, nullptr};
  PortPair<ComboBox> cboPort;
};

TEST_F(DeviceRow, ShowsEachColumnsDeviceAndStoresOnlyWhatChanged) {
  SetComDevice(registry, 2, kFtdi);
  SetComDevice(registry, 3, "/dev/ttyACM0");
  registry.clearWrites();
  PortDeviceRow row(ctx, directory, log);
  row.Load();
  row.Refresh(cboPort);
  EXPECT_EQ(row.lblDevice(1).caption, "ttyUSB0: есть");
  EXPECT_FALSE(row.lblDevice(1).warning);
  EXPECT_EQ(row.lblDevice(2).caption, "ttyACM0: нет прав");
  EXPECT_TRUE(row.lblDevice(2).warning);
  EXPECT_EQ(cboPort(1).toolTip, "COM2: " + kFtdi +
                                    " → /dev/ttyUSB0\n"
                                    "FTDI FT232R USB UART, № A9XYZ123\nесть, доступ есть");
  EXPECT_EQ(cboPort(2).itemToolTips[0],
            "COM1: /dev/ttyS0 (по умолчанию)\n"
            "встроенный порт 16550A\nесть, доступ есть");
  EXPECT_EQ(cboPort(2).itemToolTips[4], "COM5: /dev/ttyS4 (по умолчанию)\nнет устройства");

  // Port 2's button: the operator picks the built-in port for COM3.
  op.dialogScripts.push_back([](ModalDialog& d) {
    auto& dialog = static_cast<DeviceDialog&>(d);
    dialog.lstDevices_Click(3);
    dialog.cmdOK_Click();
  });
  row.cmdDevice_Click(2, 3);
  // Port 1's button, cancelled.
  op.dialogScripts.push_back([](ModalDialog& d) {
    auto& dialog = static_cast<DeviceDialog&>(d);
    dialog.lstDevices_Click(0);
    dialog.cmdCancel_Click();
  });
  row.cmdDevice_Click(1, 2);
  row.Refresh(cboPort);
  EXPECT_EQ(row.lblDevice(2).caption, "ttyS0: есть");
  EXPECT_TRUE(registry.writes().empty()) << "nothing is written before OK";

  row.Store();
  EXPECT_EQ(MappedComDevice(registry, 3), "/dev/ttyS0");
  EXPECT_EQ(MappedComDevice(registry, 2), kFtdi);
  EXPECT_EQ(registry.writes().size(), 1u);
  EXPECT_EQ(log.events, std::vector<std::string>{"COM3 теперь /dev/ttyS0"});
}

TEST_F(DeviceRow, AnAddressTypedInTheDeviceDialogIsWrittenAtOK) {
  PortDeviceRow row(ctx, directory, log);
  row.Load();
  op.dialogScripts.push_back([](ModalDialog& d) {
    auto& dialog = static_cast<DeviceDialog&>(d);
    dialog.txtAddress_Change(" rfc2217://ts1.plant:04001 ");
    dialog.cmdOK_Click();
  });
  row.cmdDevice_Click(2, 3);
  // The same COM name again: the address is in the field; a typed one, cancelled.
  std::string shown;
  op.dialogScripts.push_back([&shown](ModalDialog& d) {
    auto& dialog = static_cast<DeviceDialog&>(d);
    shown = dialog.txtAddress.text;
    dialog.txtAddress_Change("tcp://192.0.2.17:7000");
    dialog.cmdCancel_Click();
  });
  row.cmdDevice_Click(2, 3);
  EXPECT_EQ(shown, "rfc2217://ts1.plant:4001");
  row.Refresh(cboPort);
  EXPECT_EQ(row.lblDevice(2).caption, "rfc2217://ts1…: сеть");
  EXPECT_EQ(MappedComDevice(registry, 3), "") << "nothing is written before OK";
  row.Store();
  EXPECT_EQ(MappedComDevice(registry, 3), "rfc2217://ts1.plant:4001");
  EXPECT_EQ(log.events, std::vector<std::string>{"COM3 теперь rfc2217://ts1.plant:4001"});
}

TEST_F(DeviceRow, ADeviceServersPortIsANetworkPortAndNoWarning) {
  SetComDevice(registry, 2, "tcp://10.1.2.3:7000");
  PortDeviceRow row(ctx, directory, log);
  row.Load();
  row.Refresh(cboPort);
  EXPECT_EQ(row.lblDevice(1).caption, "tcp://10.1.2.…: сеть");
  EXPECT_FALSE(row.lblDevice(1).warning);
  EXPECT_EQ(cboPort(1).toolTip,
            "COM2: tcp://10.1.2.3:7000\nсетевой порт, соединение при включении связи");
}

}  // namespace
}  // namespace zelkora
