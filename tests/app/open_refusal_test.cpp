// A controller on the bus that cannot be opened: the connect tells the player once per
// arrival, in a box and in the log, which node, why and what to do, and stays waiting; a
// node that is not a controller, or one that has gone, is passed over in silence.
#include "app/open_refusal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid/hidapi/device_open_error.h"
#include "tests/app/program_connection_fixture.h"

namespace torq {
namespace {

// The virtual bus as a user without the udev rule (or beside a program that holds the
// node) sees it: the controller is listed, but opening its node fails with `error`, which
// the real classification turns into the diagnosis.
class RefusingTransport final : public HidTransport {
 public:
  RefusingTransport(std::shared_ptr<HidTransport> bus, int error) : bus_(std::move(bus)), error_(error) {}

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
    return bus_->Enumerate(vendorId, productId);
  }
  std::unique_ptr<HidConnection> Open(const std::string& path) override {
    if (error_ == 0) return bus_->Open(path);
    ++opens;
    return nullptr;
  }
  DeviceOpenDiagnosis DiagnoseOpen(const std::string& /*path*/) override { return {ClassifyOpenErrno(error_), error_}; }
  void Allow() { error_ = 0; }

  int opens = 0;

 private:
  std::shared_ptr<HidTransport> bus_;
  int error_;
};

std::string UpperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

class OpenRefusalTest : public testing::ProgramConnectionFixture {
 protected:
  std::shared_ptr<RefusingTransport> Refuse(int error) {
    AddController();
    EXPECT_TRUE(setup.controller->Plug());
    auto refusing = std::make_shared<RefusingTransport>(setup.transport, error);
    program->connection.SetTransport(refusing);
    return refusing;
  }
  // An arrival as the hot-plug hook passes it: the path upper-cased.
  void Arrive() { program->connection.WriteRadioState(UpperCased(setup.controller->DevicePath()).c_str()); }
};

TEST_F(OpenRefusalTest, NoPermissionSaysWhichNodeWhyAndWhatToDoOncePerArrival) {
  auto refusing = Refuse(EACCES);
  const std::string path = setup.controller->DevicePath();
  Arrive();

  const std::string box =
      "A controller is plugged in, but this user may not open it.\n \n" + path +
      ": Permission denied\n \nInstall the udev rule 70-torq-controller.rules: it comes with the package,\n"
      "and an installation from source puts it in lib/udev/rules.d.\nThen unplug the controller and plug it in "
      "again.\n";
  const std::string line = "Cannot open the controller " + path +
                           ": Permission denied - install the udev rule 70-torq-controller.rules (from the package, "
                           "or lib/udev/rules.d), then plug the controller in again";
  EXPECT_EQ(Boxes(), std::vector<std::string>{box});
  EXPECT_EQ(Count(line), 1);
  EXPECT_EQ(dialogs.Calls().back().caption, "Torq Customizer");
  EXPECT_FALSE(program->shell.controllerConnected);
  EXPECT_EQ(program->connection.Device(), nullptr);

  // The next arrival says it again; once the rule is in place the controller connects.
  Arrive();
  EXPECT_EQ(Boxes().size(), 2u);
  refusing->Allow();
  Arrive();
  EXPECT_TRUE(program->shell.controllerConnected);
  EXPECT_EQ(Boxes().size(), 2u);
  program->connection.ControllerRemoved();
}

TEST_F(OpenRefusalTest, StartUpWithoutAPathFindsTheRefusedControllerToo) {
  Refuse(EBUSY);
  program->connection.WriteRadioState(nullptr);
  const std::string path = setup.controller->DevicePath();
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"A controller is plugged in, but another program is holding it.\n \n" + path +
                                     ": Device or resource busy\n \nClose the program that is using the "
                                     "controller,\nthen unplug the controller and plug it in again.\n"});
  EXPECT_TRUE(Logged("Cannot open the controller " + path +
                     ": Device or resource busy - another program holds it; close that program, then plug the "
                     "controller in again"));
}

TEST_F(OpenRefusalTest, OtherNodesAndVanishedControllersKeepTheWaitingScreenQuiet) {
  Refuse(EACCES);
  program->connection.WriteRadioState("/DEV/HIDRAW7");  // some other HID device
  EXPECT_TRUE(Boxes().empty());

  auto gone = std::make_shared<RefusingTransport>(setup.transport, ENODEV);
  program->connection.SetTransport(gone);
  Arrive();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(Logged("Cannot open the controller"));
}

TEST(OpenRefusalText, ControlCharactersInTheNodeNameDoNotReachTheLog) {
  const OpenRefusal refusal{"/dev/hid\r\nraw0\x1b[2J", {DeviceOpenError::PermissionDenied, EACCES}};
  const std::string line = OpenRefusalLogLine(refusal);
  EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos);
  EXPECT_NE(line.find("/dev/hid??raw0?[2J"), std::string::npos);
}

}  // namespace
}  // namespace torq
