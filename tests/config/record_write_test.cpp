// Writing the live record into the controller.
#include <gtest/gtest.h>

#include "device/connection.h"
#include "tests/connection/link_fixture.h"

namespace torq {
namespace {

using testing::LinkFixture;

class RecordWrite : public LinkFixture {
 protected:
  void Connect() {
    AddController();
    ASSERT_TRUE(setup_.controller->Plug());
    WriteRadioState(nullptr);
    ASSERT_TRUE(Shell().controllerConnected);
    // Something a write must repair: the page holds other bytes.
    setup_.controller->FillFlash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_PAGE_SIZE, 0x00);
  }
};

TEST_F(RecordWrite, DefaultRecordIsStampedErasedAndWritten) {
  Connect();
  LiveRecord() = DefaultRecord();
  LiveRecord().SetClearedWord(0x1234);
  ASSERT_TRUE(WriteConfiguration());
  EXPECT_EQ(LiveRecord().SizeFlags(), 0x060C);
  EXPECT_EQ(LiveRecord().ClearedWord(), 0);
  EXPECT_EQ(LiveRecord().GenCrc(), 0x7D84);
  const std::vector<std::uint8_t> flash = setup_.controller->ReadFlash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  EXPECT_EQ(std::memcmp(flash.data(), LiveRecord().Bytes().data(), CONFIG_RECORD_SIZE), 0);
  // The last chunk is a whole 16-byte report: its four bytes past the record carry the
  // zero fill of payload bytes 28-31. The rest of the page stays erased.
  const std::vector<std::uint8_t> tail = setup_.controller->ReadFlash(CONFIG_RECORD_ADDRESS + CONFIG_RECORD_SIZE, 4);
  EXPECT_EQ(tail, std::vector<std::uint8_t>(4, 0));
  const std::vector<std::uint8_t> rest = setup_.controller->ReadFlash(
      CONFIG_RECORD_ADDRESS + CONFIG_RECORD_SIZE + 4, CONFIG_RECORD_PAGE_SIZE - CONFIG_RECORD_SIZE - 4);
  EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0xFF; }));
  // What was written reads back as valid.
  ConfigurationRecord readBack{};
  std::copy(flash.begin(), flash.end(), readBack.Bytes().begin());
  EXPECT_TRUE(ValidateRecord(readBack, 0x0233)) << (Log().empty() ? "" : Log().back());
}

TEST_F(RecordWrite, FailedEraseOrWriteIsReported) {
  for (FaultKind kind : {FaultKind::EraseFail, FaultKind::DropAnswer}) {
    SCOPED_TRACE(kind == FaultKind::EraseFail ? "erase" : "write");
    ResetConnection();
    Connect();
    // The erase is answer 1, the 97 write chunks answers 2 to 98.
    setup_.controller->InjectFault({kind, kind == FaultKind::EraseFail ? 1 : 50});
    LiveRecord() = DefaultRecord();
    EXPECT_FALSE(WriteConfiguration());
    EXPECT_EQ(LiveRecord().GenCrc(), 0x7D84);  // the new checksum stays
  }
}

TEST_F(RecordWrite, NothingToWriteToWithoutAController) {
  LiveRecord() = DefaultRecord();
  EXPECT_FALSE(WriteConfiguration());
  EXPECT_EQ(LoadConfiguration(0x0233), LOAD_READ_FAILED);
}

}  // namespace
}  // namespace torq
