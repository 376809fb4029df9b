// Validation of a record read from the controller, and loading it with the combo block.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "status/reporter.h"
#include "tests/support/log_lines.h"
#include "tests/support/stamped_record.h"

namespace torq {
namespace {

using testing::StampedDefault;

class RecordValidation : public ::testing::Test {
 protected:
  [[nodiscard]] std::vector<std::string> Log() const { return log.Lines(); }
  void ClearLog() { log.Clear(); }

  testing::LogLines log;
  Reporter reporter{&log, nullptr};
};

TEST_F(RecordValidation, FirstFailingTestLogsItsLine) {
  struct Case {
    const char* name;
    void (*spoil)(ConfigurationRecord&);
    const char* line;
    bool checksumReached;
  };
  const Case cases[] = {
      {"identifier", [](ConfigurationRecord& r) { r.SetVersionId(0x013579BC); }, "VERSION ID (013579BD) not matching",
       false},
      // A bad identifier wins over every later fault.
      {"identifier and size",
       [](ConfigurationRecord& r) {
         r.SetVersionId(0);
         r.SetSizeFlags(0x060D);
       },
       "VERSION ID (013579BD) not matching", false},
      {"size", [](ConfigurationRecord& r) { r.SetSizeFlags(0x060B); }, "Config size mismatch", false},
      {"firmware", [](ConfigurationRecord& r) { r.SetFirmwareVersion(0x0232); }, "firmware version 0233", false},
      {"checksum", [](ConfigurationRecord& r) { r.comboReserved[5] ^= 1; }, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    ConfigurationRecord record = StampedDefault();
    const std::uint16_t storedCrc = record.GenCrc();
    c.spoil(record);
    EXPECT_FALSE(ValidateRecord(record, 0x0233, reporter));
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 1u);
    if (c.line != nullptr) {
      EXPECT_EQ(lines[0], c.line);
    }
    if (c.checksumReached) {
      EXPECT_EQ(record.GenCrc(), 0);
      char expected[32];
      std::snprintf(expected, sizeof expected, "GENCRC = %04X", ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
      EXPECT_EQ(lines[0], expected);
    } else {
      EXPECT_EQ(record.GenCrc(), storedCrc);
    }
  }
}

TEST_F(RecordValidation, SizeTestIgnoresTheFlagBits) {
  ConfigurationRecord record = StampedDefault();
  record.SetSizeFlags(0x360C);
  record.SetGenCrc(0);
  record.SetGenCrc(ComputeGenCrc(record.Bytes(), GENCRC_CONSTANT));
  EXPECT_TRUE(ValidateRecord(record, 0x0233, reporter));
  EXPECT_EQ(record.GenCrc(), 0);  // zero in memory after a pass as well
  EXPECT_TRUE(Log().empty());
}

TEST_F(RecordValidation, GoodRecordPassesOnlyForItsOwnVersion) {
  ConfigurationRecord record = StampedDefault();
  EXPECT_FALSE(ValidateRecord(record, 0x0234, reporter));
  EXPECT_EQ(Log().back(), "firmware version 0234");
  record = StampedDefault();
  EXPECT_TRUE(ValidateRecord(record, 0x0233, reporter));
}

}  // namespace
}  // namespace torq
