// Writing the live record into the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "combos/combo_block.h"
#include "config/configuration_record.h"
#include "status/reporter.h"
#include "tests/support/link_fixture.h"
#include "tests/support/stamped_record.h"

namespace torq {
namespace {

using testing::LinkFixture;
using testing::StampedAsWritten;

class RecordWrite : public LinkFixture {
 protected:
  // A controller holding the default record as a write leaves it and an empty combo block,
  // opened as the connection opens it and with that record loaded.
  void Connect() {
    AddController();
    setup.controller->ProgramFlash(CONFIG_RECORD_ADDRESS, StampedAsWritten(DefaultRecord()).Bytes());
    setup.controller->FillFlash(COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE, 0);
    ASSERT_TRUE(setup.controller->Plug());
    device = OpenDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(LoadConfiguration(*device, 0x0233, live, combos, reporter), LoadResult::Usable);
    // Something a write must repair: the page holds other bytes.
    setup.controller->FillFlash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_PAGE_SIZE, 0x00);
  }

  Reporter reporter{&log, nullptr};
  LiveConfiguration live;
  ComboState combos;
  std::shared_ptr<HidDevice> device;
};

TEST_F(RecordWrite, DefaultRecordIsStampedErasedAndWritten) {
  Connect();
  live.record = DefaultRecord();
  live.record.SetClearedWord(0x1234);
  ASSERT_TRUE(WriteConfiguration(*device, live.record));
  EXPECT_EQ(live.record.SizeFlags(), 0x060C);
  EXPECT_EQ(live.record.ClearedWord(), 0);
  EXPECT_EQ(live.record.GenCrc(), 0x7D84);
  const std::vector<std::uint8_t> flash = setup.controller->ReadFlash(CONFIG_RECORD_ADDRESS, CONFIG_RECORD_SIZE);
  EXPECT_EQ(std::memcmp(flash.data(), live.record.Bytes().data(), CONFIG_RECORD_SIZE), 0);
  // The last chunk is a whole 16-byte report: its four bytes past the record carry the
  // zero fill of payload bytes 28-31. The rest of the page stays erased.
  const std::vector<std::uint8_t> tail = setup.controller->ReadFlash(CONFIG_RECORD_ADDRESS + CONFIG_RECORD_SIZE, 4);
  EXPECT_EQ(tail, std::vector<std::uint8_t>(4, 0));
  const std::vector<std::uint8_t> rest = setup.controller->ReadFlash(CONFIG_RECORD_ADDRESS + CONFIG_RECORD_SIZE + 4,
                                                                     CONFIG_RECORD_PAGE_SIZE - CONFIG_RECORD_SIZE - 4);
  EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0xFF; }));
  // What was written reads back as valid.
  ConfigurationRecord readBack{};
  std::copy(flash.begin(), flash.end(), readBack.Bytes().begin());
  EXPECT_TRUE(ValidateRecord(readBack, 0x0233, reporter)) << (Log().empty() ? "" : Log().back());
}

TEST_F(RecordWrite, FailedEraseOrWriteIsReported) {
  for (FaultKind kind : {FaultKind::EraseFail, FaultKind::DropAnswer}) {
    SCOPED_TRACE(kind == FaultKind::EraseFail ? "erase" : "write");
    Connect();
    // The erase is answer 1, the 97 write chunks answers 2 to 98.
    setup.controller->InjectFault({kind, kind == FaultKind::EraseFail ? 1 : 50});
    live.record = DefaultRecord();
    EXPECT_FALSE(WriteConfiguration(*device, live.record));
    EXPECT_EQ(live.record.GenCrc(), 0x7D84);  // the new checksum stays
  }
}

TEST_F(RecordWrite, NothingToWriteToWithoutAController) {
  ASSERT_EQ(device, nullptr);
  HidDevice unopened(Link());
  live.record = DefaultRecord();
  EXPECT_FALSE(WriteConfiguration(unopened, live.record));
  EXPECT_EQ(LoadConfiguration(unopened, 0x0233, live, combos, reporter), LoadResult::ReadFailed);
}

}  // namespace
}  // namespace torq
