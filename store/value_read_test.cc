/*
 * Checks that reads through handles give the stored value, or the row's default when nothing is
 * stored. Store() opens a store at kRootKey over the fixture's source, so what a test writes
 * through the store or straight into a hive is what its later reads see.
 */
#include "store/value_read.h"

#include <gtest/gtest.h>

#include "testing/store_fixture.h"

namespace vx {
namespace {

class ValueReadTest : public ::testing::Test {
 protected:
  TBrellRegIniFile Store() { return TBrellRegIniFile(fixture_.source(), kRootKey); }
  StoreFixture fixture_;
};

TEST_F(ValueReadTest, AMissingValueGivesItsCatalogueDefault) {
  TBrellRegIniFile store = Store();
  EXPECT_EQ(ReadValue(store, "Config", values::kTimerInterval), 1000);
  EXPECT_EQ(ReadValue(store, "Config", values::kLogJobStarts), true);
  EXPECT_EQ(ReadValue(store, "Config", values::kSuspDays), "1111111");
  EXPECT_EQ(ReadValue(store, "Email", values::kSMTPCheckCertificate), true);
  // A list row has one default for its entries, so entry 3, which is not stored, reads as 10.
  EXPECT_EQ(ReadValue(store, "Job", values::kWatchDogDataI, 3), 10);
  // The sign is handled apart from the digits: 1 is gathered and then negated to -1.
  static_assert(DefaultOf(values::kNTCommandType) == -1);
  static_assert(DefaultOf(values::kTimerInterval) == 1000);
}

TEST_F(ValueReadTest, ReadsStoredValuesAndListEntriesByTheirNames) {
  TBrellRegIniFile store = Store();
  store.WriteText("Config", "iTimerInterval", "250");
  store.WriteText("Email", "iSMTPSecurity", "2");
  store.WriteText("Job", "sFreq12", "2024/01/31");
  store.WriteText("Job", "sCommand Line", "-v");
  EXPECT_EQ(ReadValue(store, "Config", values::kTimerInterval), 250);
  EXPECT_EQ(ReadValue(store, "Email", values::kSMTPSecurity), 2);
  EXPECT_EQ(ReadValue(store, "Job", values::kFreq, 12), "2024/01/31");
  EXPECT_EQ(ReadValue(store, "Job", values::kCommandLine), "-v");
  EXPECT_EQ(EntryName(values::kFreq, 12), "sFreq12");
  // A default of its own where the meaning asks for one.
  EXPECT_EQ(ReadValueOr(store, "Job", values::kFrequencyData, "1900/01/01"), "1900/01/01");
  EXPECT_EQ(ReadValueOr(store, "Job", values::kWatchDogDataI, 2, 100), 100);
}

TEST_F(ValueReadTest, TheSafeReadGivesTheDefaultForAValueOfAnotherType) {
  TBrellRegIniFile store = Store();
  store.WriteText("Config", "bSaveDebug", "1");
  EXPECT_TRUE(SafeReadValue(store, "Config", values::kSaveDebug));
  // Written past the store to plant a DWORD. The length 4 keeps the zero bytes that a C string
  // would cut off; low byte first, they make 2.
  ASSERT_TRUE(fixture_.hives()
                  .Get(Hive::kLocalMachine)
                  ->WriteValue(std::string(kRootKey) + "\\Config",
                               RegValue{"iFTPLogDelim", kRegDword, std::string("\x02\0\0\0", 4)}));
  EXPECT_THROW(ReadValue(store, "Config", values::kFTPLogDelim), ERegistryException);
  // The default 0 comes back, not the stored 2.
  EXPECT_EQ(SafeReadValue(store, "Config", values::kFTPLogDelim), 0);
}

}  // namespace
}  // namespace vx
