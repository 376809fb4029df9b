// Crash-true runs: the program is killed with SIGKILL in the middle of a write (a crash, a
// power cut: nothing is cleaned up), and the next run starts on exactly the flash the
// controller was left with. The runner's --flash-out and torqctl's flash file follow the
// controller's flash as it is written, so what a killed run leaves is the controller's
// state at the moment of the kill, not the flash of some earlier moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/journal_steps.h"
#include "config/configuration_record.h"
#include "controller/update_worker.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "sim/virtual_controller.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scenario_run.h"
#include "tests/support/slot_menu_script.h"
#include "tests/support/stamped_record.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

using testing::ReadBytes;

constexpr int kToggleF1Row = 4;
constexpr std::uint32_t kSlot3Pictures = 0x9F000;

class CrashTrue : public testing::ScenarioTest {
 protected:
  CrashTrue() : ScenarioTest(testing::NoSettingsServer()) { CaptureOutput(); }

  [[nodiscard]] std::vector<std::string> FirstRunArguments() const {
    return {"--flash-out", Path("flash.bin"), "--state-dir", Path("state")};
  }
  [[nodiscard]] std::vector<std::uint8_t> FlashAt(std::uint32_t address, std::size_t length) const {
    const std::vector<std::uint8_t> flash = ReadBytes(Path("flash.bin"));
    if (flash.size() != kVirtualFlashSize) return {};
    return {flash.begin() + address, flash.begin() + address + static_cast<std::ptrdiff_t>(length)};
  }
  [[nodiscard]] bool JournalLeft() const { return std::filesystem::exists(Path("state") + "/1c1a-0272.journal"); }

  // The second run: from the flash the killed run left, the write finished through the
  // journal; `dumps` go at the end.
  int FinishFromTheLeftFlash(const std::string& dumps) {
    std::ostringstream script;
    script << "controller plug flash=" << Path("flash.bin") << "\n"
           << "answer ok\n"   // the record the kill left is not valid
           << "answer yes\n"  // restore the set-up the write was putting there
           << "wait-idle 60\nexpect-state 5\nclick 945 560\nwait-idle 60\nexpect-state 5\n"
           << dumps;
    return Run(script.str(), {"--state-dir", Path("state")});
  }

  testing::SlotMenuScript menu_;
};

// The record-only write killed at its 50th chunk: the record is erased and half written in
// the flash the run leaves; the next run puts the player's record back and writes it.
TEST_F(CrashTrue, RecordOnlyWriteKilledHalfWay) {
  std::ostringstream script;
  script << "controller plug\nwait-idle 60\nexpect-state 5\n"
         << menu_.Click(kToggleF1Row) << "dump-record " << Path("wanted.bin") << "\n"
         << "controller fault kill command=write-memory address=0x8C000-0x8C5FF at=50\n"
         << "click 945 560\nwait-idle 60\n";
  EXPECT_EQ(Run(script.str(), FirstRunArguments()), -1) << "the program was to be killed";
  ASSERT_EQ(ReadBytes(Path("flash.bin")).size(), kVirtualFlashSize) << "no flash left by the killed run";
  ASSERT_TRUE(JournalLeft());

  // Exactly what the controller held: 49 chunks of the new record, then erased flash.
  const std::vector<std::uint8_t> wantedBytes = ReadBytes(Path("wanted.bin"));
  ASSERT_EQ(wantedBytes.size(), CONFIG_RECORD_SIZE);
  ConfigurationRecord wanted{};
  std::copy(wantedBytes.begin(), wantedBytes.end(), wanted.Bytes().begin());
  const ConfigurationRecord stamped = testing::StampedAsWritten(wanted);
  const std::vector<std::uint8_t> left = FlashAt(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  ASSERT_EQ(left.size(), CONFIG_RECORD_SIZE);
  EXPECT_TRUE(std::equal(left.begin(), left.begin() + 49 * 16, stamped.Bytes().begin()));
  EXPECT_TRUE(std::all_of(left.begin() + 49 * 16, left.end(), [](std::uint8_t b) { return b == 0xFF; }));

  ASSERT_EQ(FinishFromTheLeftFlash("dump-flash 0x8C000 1548 " + Path("written.bin") + "\n"), 0)
      << Output() << Transcript();
  std::vector<std::uint8_t> written = ReadBytes(Path("written.bin"));
  ASSERT_EQ(written.size(), CONFIG_RECORD_SIZE);
  written[8] = written[9] = 0;
  EXPECT_EQ(written, wantedBytes);
  EXPECT_FALSE(JournalLeft());
}

// The full update (Rapid Fire dragged onto slot 3) killed in the middle of slot 3's
// pictures: the record is new, the pictures half written; the next run writes them whole.
TEST_F(CrashTrue, FullUpdateKilledInTheSlotPictures) {
  std::ostringstream script;
  script << "controller plug\nwait-idle 60\nexpect-state 5\n"
         << "mouse 745 352\nframes 1\npress left\nframes 1\nmouse 600 200\nframes 1\n"
         << "mouse 499 104\nframes 1\nrelease left\nframes 1\n"
         << "dump-record " << Path("wanted.bin") << "\n"
         << "controller fault kill command=write-memory address=0x9F000-0xA4FFF at=500\n"
         << "click 945 560\nwait-idle 60\n";
  EXPECT_EQ(Run(script.str(), FirstRunArguments()), -1) << "the program was to be killed";
  ASSERT_EQ(ReadBytes(Path("flash.bin")).size(), kVirtualFlashSize) << "no flash left by the killed run";
  ASSERT_TRUE(JournalLeft());
  // 499 chunks of slot 3's pictures are in, the rest of its area is erased.
  const std::vector<std::uint8_t> area = FlashAt(kSlot3Pictures, SLOT_IMAGE_AREA_SIZE);
  ASSERT_EQ(area.size(), SLOT_IMAGE_AREA_SIZE);
  EXPECT_FALSE(std::all_of(area.begin(), area.begin() + 499 * 16, [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::all_of(area.begin() + 499 * 16, area.end(), [](std::uint8_t b) { return b == 0xFF; }));

  // The record was written before the pictures, so the next connect takes it; the journal
  // still offers the write, which puts the pictures in whole.
  std::ostringstream second;
  second << "controller plug flash=" << Path("flash.bin") << "\nanswer yes\nwait-idle 60\nexpect-state 5\n"
         << "click 945 560\nwait-idle 60\nexpect-state 5\n"
         << "dump-flash 0x9F000 " << SLOT_IMAGE_AREA_SIZE << " " << Path("pictures.bin") << "\n";
  ASSERT_EQ(Run(second.str(), {"--state-dir", Path("state")}), 0) << Output() << Transcript();
  SlotImageArea expected{};
  ConfigurationRecord wanted{};
  const std::vector<std::uint8_t> wantedBytes = ReadBytes(Path("wanted.bin"));
  ASSERT_EQ(wantedBytes.size(), CONFIG_RECORD_SIZE);
  std::copy(wantedBytes.begin(), wantedBytes.end(), wanted.Bytes().begin());
  const std::size_t length = BuildSlotImageArea(wanted, 3, expected);
  ASSERT_GT(length, 0u);
  const std::vector<std::uint8_t> pictures = ReadBytes(Path("pictures.bin"));
  ASSERT_EQ(pictures.size(), SLOT_IMAGE_AREA_SIZE);
  EXPECT_TRUE(std::equal(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(length), expected.begin()));
  EXPECT_FALSE(JournalLeft());
}

// torqctl killed with SIGKILL in the middle of a firmware update (its body being written):
// the flash file holds the erased application area, as the controller does, so the next
// run finds the boot program and finishes the update.
TEST(CrashTrueTorqctl, FirmwareUpdateKilledWhileTheBodyIsWritten) {
  testing::TempDir dir{"torq-crash-torqctl"};
  std::filesystem::create_directories(dir.path() / "D");
  const std::string flashPath = (dir.path() / "D" / "controller.flash").string();
  // A controller on 0x0232 with the default record.
  std::vector<std::uint8_t> old(kVirtualFlashSize, 0xFF);
  const FirmwareImageBytes image = BuildFirmwareImage(0x0232);
  std::copy(image.begin(), image.end(), old.begin() + FIRMWARE_FLASH_ADDRESS);
  ConfigurationRecord record = DefaultRecord();
  record.SetFirmwareVersion(0x0232);
  const ConfigurationRecord stored = testing::StampedAsWritten(record);
  std::copy(stored.Bytes().begin(), stored.Bytes().end(), old.begin() + CONFIG_RECORD_ADDRESS);
  std::fill_n(old.begin() + 0x75000, 8192, std::uint8_t{0});
  ASSERT_TRUE(testing::WriteBytes(flashPath, old));

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::execl(TORQCTL_BINARY, TORQCTL_BINARY, "--virtual", "D", "firmware", "update", "--yes", nullptr);
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  std::string err;
  char buffer[256];
  bool killed = false;
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    err.append(buffer, static_cast<std::size_t>(got));
    // Shown once the application area is erased, while the body goes out.
    if (!killed && err.find("Reprogramming firmware...") != std::string::npos) {
      ::kill(child, SIGKILL);
      killed = true;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(killed) << err;
  ASSERT_TRUE(WIFSIGNALED(status)) << err;

  // The application area was erased before that step was shown (on the virtual controller
  // the body may be through by the time the kill lands): the file holds what the controller
  // did, not the flash the run started from.
  const std::vector<std::uint8_t> left = testing::ReadBytes(flashPath);
  ASSERT_EQ(left.size(), kVirtualFlashSize);
  EXPECT_FALSE(std::equal(old.begin() + FIRMWARE_FLASH_ADDRESS, old.begin() + FIRMWARE_FLASH_ADDRESS + 0x20000,
                          left.begin() + FIRMWARE_FLASH_ADDRESS))
      << "the flash file still holds the application area the update had erased";

  const std::string command = "cd '" + dir.path().string() + "' && '" + TORQCTL_BINARY +
                              "' --virtual D firmware update --yes >out.txt 2>err.txt </dev/null";
  const int again = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(again) ? WEXITSTATUS(again) : -1, 0) << testing::ReadBytes(dir.File("err.txt")).size();
  const std::vector<std::uint8_t> finished = testing::ReadBytes(flashPath);
  const auto carried = FirmwareImage();
  ASSERT_EQ(finished.size(), kVirtualFlashSize);
  EXPECT_TRUE(std::equal(carried.begin(), carried.end(), finished.begin() + FIRMWARE_FLASH_ADDRESS));
}

}  // namespace
}  // namespace torq
