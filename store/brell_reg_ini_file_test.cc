/*
 * Pins down how TBrellRegIniFile behaves over its two back ends, registry hives and an INI file.
 * The registry tests build a store from the fixture's source and go to the hive database directly,
 * either to plant values of other types or to check where a write landed. The INI tests build a
 * StoreSource by hand on a file in a temporary directory. The moment that file is created matters
 * there, because a store settles at construction whether it has one.
 */
#include "store/brell_reg_ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::ElementsAre;

class RegistryStoreTest : public ::testing::Test {
 protected:
  TBrellRegIniFile Store() { return TBrellRegIniFile(fixture_.source(), kRootKey); }
  HiveDatabase& Hklm() { return *fixture_.hives().Get(Hive::kLocalMachine); }
  StoreFixture fixture_;
};

TEST_F(RegistryStoreTest, NumbersAndFlagsAreStoredAsText) {
  TBrellRegIniFile store = Store();
  // Text that does not parse as a whole 32-bit number yields the default: "12abc" is not cut to
  // 12, and "2147483648" is one past the largest int32. The flag follows the number, so 2 and -1
  // count as true and only "0" reads as false.
  struct Case {
    const char* stored;
    int32_t number;  // read with default 77
    bool flag;       // read with default true
  } cases[] = {
      {"12", 12, true},         {"-5", -5, true},
      {"0", 0, false},          {"2", 2, true},
      {"-1", -1, true},         {"12abc", 77, true},
      {"yes", 77, true},        {"", 77, true},
      {"2147483648", 77, true}, {"-2147483648", INT32_MIN, true},
  };
  for (const Case& c : cases) {
    store.WriteText("Config", "iValue", c.stored);
    EXPECT_EQ(store.ReadNumber("Config", "iValue", 77), c.number) << c.stored;
    EXPECT_EQ(store.ReadFlag("Config", "iValue", true), c.flag) << c.stored;
  }
  store.WriteFlag("Config", "bOn", true);
  EXPECT_EQ(store.ReadText("Config", "bOn", ""), "1");
  store.WriteNumber("Config", "iNeg", -42);
  EXPECT_EQ(store.ReadText("CONFIG", "INEG", ""), "-42");
  EXPECT_EQ(store.ReadText("Config", "sMissing", "dflt"), "dflt");
  EXPECT_EQ(store.ReadText("NoSuchSection", "sMissing", "dflt"), "dflt");
}

TEST_F(RegistryStoreTest, NonTextTypesRaiseWithTheValueName) {
  // The four bytes are 1000 in little-endian order, 0x03E8. That equals the default passed below,
  // so a returned number could not tell a decoded value from a fallback; only the exception
  // counts.
  Hklm().WriteValue(std::string(kRootKey) + "\\Config",
                    RegValue{"iTimerInterval", kRegDword, std::string("\xe8\x03\0\0", 4)});
  TBrellRegIniFile store = Store();
  try {
    store.ReadNumber("Config", "iTimerInterval", 1000);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'iTimerInterval'");
  }
  EXPECT_THROW(store.ReadText("Config", "itimerinterval", ""), ERegistryException);
  // Expandable text is text, returned unexpanded; a zero-length value of any type is empty text.
  Hklm().WriteValue(std::string(kRootKey) + "\\Config",
                    RegValue{"sPath", kRegExpandSz, std::string("%HOME%/x\0junk", 13)});
  Hklm().WriteValue(std::string(kRootKey) + "\\Config", RegValue{"iEmpty", kRegBinary, ""});
  // The stored 13 bytes are 8 of path, a NUL and 4 more; the read stops at the NUL.
  EXPECT_EQ(store.ReadText("Config", "sPath", ""), "%HOME%/x");
  // The value exists, so the result is its empty text and not the default "d".
  EXPECT_EQ(store.ReadText("Config", "iEmpty", "d"), "");
}

TEST_F(RegistryStoreTest, PathRuleForSections) {
  TBrellRegIniFile store = Store();
  store.WriteText("Level1\\Level2", "sA", "relative");
  // The leading backslash starts the path at the hive, so this write lands outside kRootKey and
  // leaves the relative one intact.
  store.WriteText("\\Level1\\Level2", "sA", "absolute");
  EXPECT_TRUE(Hklm().KeyExists(std::string(kRootKey) + "\\Level1\\Level2"));
  // Stored text carries its ending NUL: 8 letters and the NUL make 9 bytes.
  EXPECT_EQ(Hklm().ReadValue("Level1\\Level2", "sA")->data, std::string("absolute\0", 9));
  EXPECT_EQ(store.ReadText("Level1\\Level2", "sA", ""), "relative");
  EXPECT_EQ(store.ReadText("\\Level1\\Level2", "sA", ""), "absolute");
}

TEST_F(RegistryStoreTest, EraseKeyRemovesTheWholeTree) {
  TBrellRegIniFile store = Store();
  store.WriteText("TimedJobs\\Job1", "sJobName", "Job1");
  store.WriteText("TimedJobs\\Job1\\Sub", "sX", "1");
  store.WriteText("TimedJobs\\Job2", "sJobName", "Job2");
  store.EraseKey("TimedJobs\\Job1");
  store.EraseKey("TimedJobs\\NoSuchJob");
  EXPECT_EQ(store.ReadText("TimedJobs\\Job1\\Sub", "sX", "gone"), "gone");
  ASSERT_TRUE(store.OpenPath("TimedJobs", false));
  // The stale entry shows that ListSubkeys replaces the list's contents instead of appending to
  // them.
  std::vector<std::string> subkeys{"stale"};
  store.ListSubkeys(&subkeys);
  EXPECT_THAT(subkeys, ElementsAre("Job2"));
}

TEST_F(RegistryStoreTest, OpenPathFollowsThePathRule) {
  TBrellRegIniFile store = Store();
  EXPECT_EQ(store.current_path(), kRootKey);
  EXPECT_FALSE(store.OpenPath("Missing", false));
  EXPECT_EQ(store.current_path(), kRootKey);
  ASSERT_TRUE(store.OpenPath("TimedJobs", true));
  EXPECT_EQ(store.current_path(), std::string(kRootKey) + "\\TimedJobs");
  ASSERT_TRUE(store.OpenPath("\\Software", false));
  EXPECT_EQ(store.current_path(), "Software");
  // With Software still open the next path would resolve to Software\Software\Brell Software, so
  // the key is closed first.
  store.ClosePath();
  ASSERT_TRUE(store.OpenPath("Software\\Brell Software", false));
  EXPECT_EQ(store.current_path(), "Software\\Brell Software");
  // Another hive closes the key; a hive with no file cannot be opened at all.
  store.SetRoot(Hive::kUsers);
  EXPECT_FALSE(store.has_current_key());
  EXPECT_FALSE(store.OpenPath("Software", true));
}

TEST_F(RegistryStoreTest, UnsetHiveReadsDefaultsAndDropsWrites) {
  // The hive is cleared before the store is built. With no database behind it, the store must
  // neither throw nor keep the write.
  fixture_.source().hive = Hive::kNone;
  TBrellRegIniFile store = Store();
  store.WriteText("Config", "sA", "x");
  EXPECT_EQ(store.ReadText("Config", "sA", "default"), "default");
  std::vector<std::string> subkeys{"stale"};
  store.ListSubkeys(&subkeys);
  EXPECT_TRUE(subkeys.empty());
}

TEST_F(RegistryStoreTest, TwoStoresSeeEachOthersWritesAtOnce) {
  TBrellRegIniFile first = Store();
  TBrellRegIniFile second = Store();
  // The second store already exists when the first writes, so it must not answer from values read
  // at construction.
  first.WriteText("NT Service", "sLastEnd", "still active");
  EXPECT_EQ(second.ReadText("NT Service", "sLastEnd", ""), "still active");
}

TEST_F(RegistryStoreTest, UpdateTextWritesOnlyIntoAKeyThatExists) {
  TBrellRegIniFile store(fixture_.source(), std::string(kRootKey) + "\\TimedJobs");
  store.WriteText("Job", "sJobName", "Job");
  EXPECT_TRUE(store.UpdateText("Job", "sLastEndDate", "2002-04-15"));
  EXPECT_EQ(store.ReadText("Job", "sLastEndDate", ""), "2002-04-15");
  // Erased by another store (vxctl job remove): not created again.
  TBrellRegIniFile(fixture_.source(), kRootKey).EraseKey("TimedJobs\\Job");
  EXPECT_FALSE(store.UpdateText("Job", "sLastEndDate", "2002-04-16"));
  // The false result alone is not enough: the key must not have come back as a side effect.
  EXPECT_FALSE(Hklm().KeyExists(std::string(kRootKey) + "\\TimedJobs\\Job"));
  // Inside a batch that the caller holds, the check and the write join it.
  ASSERT_TRUE(Hklm().BeginBatch());
  EXPECT_FALSE(store.UpdateText("Job", "sLastEndDate", "2002-04-16"));
  ASSERT_TRUE(Hklm().EndBatch(true));
  EXPECT_FALSE(Hklm().KeyExists(std::string(kRootKey) + "\\TimedJobs\\Job"));
}

class IniStoreTest : public ::testing::Test {
 protected:
  StoreSource IniSource() {
    StoreSource source;
    source.ini_mode = true;
    source.ini_path = dir_.File("vxsvc.ini");
    return source;
  }
  TempDir dir_;
};

TEST_F(IniStoreTest, MissingFileAtConstructionDropsWritesForThatStore) {
  TBrellRegIniFile before(IniSource(), kRootKey);
  before.WriteText("Config", "sA", "x");
  EXPECT_EQ(before.ReadText("Config", "sA", "default"), "default");
  EXPECT_EQ(ReadWholeFile(dir_.File("vxsvc.ini")), "");
  EXPECT_FALSE(before.OpenPath("Config", true));

  WriteWholeFile(dir_.File("vxsvc.ini"), "");
  before.WriteText("Config", "sA", "x");  // still the store from before the file
  EXPECT_EQ(before.ReadText("Config", "sA", "default"), "default");
  // Only a store built after the file exists uses it; an empty file is enough.
  TBrellRegIniFile after(IniSource(), kRootKey);
  after.WriteText("Config", "sA", "x");
  EXPECT_EQ(after.ReadText("config", "SA", "default"), "x");
}

TEST_F(IniStoreTest, SectionsAreTakenAsPassed) {
  WriteWholeFile(dir_.File("vxsvc.ini"), "");
  TBrellRegIniFile store(IniSource(), kRootKey);
  // No path rule applies in INI mode: the backslash is part of the section name, so this write and
  // the next go to two separate sections.
  store.WriteText("\\TimedJobs", "sA", "with backslash");
  store.WriteText("TimedJobs", "sA", "without");
  store.WriteNumber("TimedJobs", "iN", -5);
  store.WriteFlag("TimedJobs", "bF", true);
  EXPECT_EQ(store.ReadText("\\TimedJobs", "sA", ""), "with backslash");
  EXPECT_EQ(store.ReadText("timedjobs", "sA", ""), "without");
  EXPECT_EQ(store.ReadNumber("TimedJobs", "iN", 0), -5);
  EXPECT_TRUE(store.ReadFlag("TimedJobs", "bF", false));
  store.EraseKey("TimedJobs");
  EXPECT_EQ(store.ReadText("TimedJobs", "sA", "gone"), "gone");
  EXPECT_EQ(store.ReadText("\\TimedJobs", "sA", ""), "with backslash");
}

TEST_F(IniStoreTest, UpdateTextWritesOnlyIntoASectionThatExists) {
  WriteWholeFile(dir_.File("vxsvc.ini"), "[Job]\nsJobName=Job\n");
  TBrellRegIniFile store(IniSource(), kRootKey);
  EXPECT_TRUE(store.UpdateText("Job", "sLastEndDate", "2002-04-15"));
  EXPECT_EQ(store.ReadText("Job", "sLastEndDate", ""), "2002-04-15");
  store.EraseKey("Job");
  EXPECT_FALSE(store.UpdateText("Job", "sLastEndDate", "2002-04-16"));
  // The file is empty again, so erasing removed the section header too and the refused update did
  // not write it back.
  EXPECT_EQ(ReadWholeFile(dir_.File("vxsvc.ini")), "");
}

}  // namespace
}  // namespace vx
