#include "platform/hive_database.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/postgres_hive_backend.h"
#include "platform/sqlite_hive_backend.h"
#include "testing/postgres_server.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::ElementsAre;

RegValue Text(std::string name, std::string text) {
  text.push_back('\0');
  return RegValue{std::move(name), kRegSz, std::move(text)};
}

enum class Backend { kSqlite, kPostgres };

const char* NameOf(Backend backend) { return backend == Backend::kSqlite ? "Sqlite" : "Postgres"; }
void PrintTo(Backend backend, std::ostream* out) { *out << NameOf(backend); }

// Every case runs on each backend: what the store's users see must not depend
// on where the hive is kept.
class HiveDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::kPostgres) {
      VX_NEED_POSTGRES_SERVER(server_);
      // Tests in one program share the server's database: a hive of each test's own.
      static int tests = 0;
      suffix_ = "_" + std::to_string(++tests);
    }
    std::string error;
    hive_ = Open(true, &error);
    ASSERT_NE(hive_, nullptr) << error;
  }
  // Another connection to the test's hive, or to the hive `name` of the same place.
  std::unique_ptr<HiveDatabase> Open(bool create, std::string* error,
                                     const std::string& name = "HKEY_LOCAL_MACHINE") {
    auto backend = OpenBackend(create, error, name);
    return backend == nullptr ? nullptr : std::make_unique<HiveDatabase>(std::move(backend));
  }
  std::unique_ptr<HiveBackend> OpenBackend(bool create, std::string* error,
                                           const std::string& name = "HKEY_LOCAL_MACHINE") {
    if (GetParam() == Backend::kSqlite)
      return OpenSqliteHive(dir_.File(name + ".db"), create, error);
    return OpenPostgresHive(server_->ConnectionString(), "", name + suffix_, create, error);
  }
  TempDir dir_;
  PostgresServer* server_ = nullptr;
  std::string suffix_;
  std::unique_ptr<HiveDatabase> hive_;
};

TEST_P(HiveDatabaseTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(hive_->WriteValue("Software\\Brell Software\\Vantorix\\Config",
                                Text("iTimerInterval", "1000")));
  EXPECT_TRUE(hive_->KeyExists("SOFTWARE\\brell software\\VANTORIX"));
  ASSERT_TRUE(hive_->WriteValue("software\\BRELL SOFTWARE\\vantorix\\config",
                                Text("ITIMERINTERVAL", "500")));
  auto value = hive_->ReadValue("Software\\Brell Software\\Vantorix\\Config", "itimerinterval");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->name, "iTimerInterval");
  EXPECT_EQ(value->data, std::string("500\0", 4));
  EXPECT_THAT(hive_->ListSubkeys("Software"), ElementsAre("Brell Software"));
}

TEST_P(HiveDatabaseTest, SubkeysListInCaseInsensitiveOrder) {
  for (const char* name : {"beta", "Alpha", "_under", "GAMMA", "alpha2"}) {
    ASSERT_TRUE(hive_->CreateKey(std::string("Jobs\\") + name));
  }
  // Upper-case folding puts "_" (0x5F) after the letters, as the registry does.
  EXPECT_THAT(hive_->ListSubkeys("Jobs"),
              ElementsAre("Alpha", "alpha2", "beta", "GAMMA", "_under"));
}

TEST_P(HiveDatabaseTest, EmptyLevelsOfAPathNameTheSameKey) {
  ASSERT_TRUE(hive_->WriteValue("Jobs\\A", Text("sJobName", "A")));
  for (const char* path : {"Jobs\\\\A", "\\Jobs\\A", "Jobs\\A\\", "\\\\jobs\\\\\\a\\\\"}) {
    std::optional<RegValue> value = hive_->ReadValue(path, "sJobName");
    ASSERT_TRUE(value) << path;
    EXPECT_EQ(value->data, std::string("A\0", 2)) << path;
  }
  EXPECT_FALSE(hive_->ReadValue("Jobs\\\\B", "sJobName"));
}

TEST_P(HiveDatabaseTest, DeleteTreeTakesEverythingBelowAndNothingBeside) {
  ASSERT_TRUE(hive_->WriteValue("Jobs\\A", Text("sJobName", "A")));
  ASSERT_TRUE(hive_->WriteValue("Jobs\\A\\Sub\\Deeper", Text("x", "1")));
  ASSERT_TRUE(hive_->WriteValue("Jobs\\AB", Text("sJobName", "AB")));
  ASSERT_TRUE(hive_->WriteValue("Jobs\\A]", Text("sJobName", "A]")));
  ASSERT_TRUE(hive_->DeleteTree("jobs\\a"));
  EXPECT_FALSE(hive_->KeyExists("Jobs\\A"));
  EXPECT_FALSE(hive_->KeyExists("Jobs\\A\\Sub\\Deeper"));
  EXPECT_THAT(hive_->ListSubkeys("Jobs"), ElementsAre("AB", "A]"));
  EXPECT_TRUE(hive_->ReadValue("Jobs\\AB", "sJobName"));
  // Re-creating the key does not bring back old values.
  ASSERT_TRUE(hive_->CreateKey("Jobs\\A\\Sub"));
  EXPECT_FALSE(hive_->ReadValue("Jobs\\A\\Sub\\Deeper", "x"));
  EXPECT_TRUE(hive_->DeleteTree("Jobs\\Missing"));
}

TEST_P(HiveDatabaseTest, BatchIsAllOrNothing) {
  ASSERT_TRUE(hive_->BeginBatch());
  ASSERT_TRUE(hive_->WriteValue("K", Text("a", "1")));
  ASSERT_TRUE(hive_->WriteValue("K", Text("b", "2")));
  ASSERT_TRUE(hive_->EndBatch(false));  // rollback
  EXPECT_FALSE(hive_->KeyExists("K"));
  ASSERT_TRUE(hive_->BeginBatch());
  ASSERT_TRUE(hive_->WriteValue("K", Text("a", "1")));
  ASSERT_TRUE(hive_->EndBatch(true));
  EXPECT_TRUE(hive_->ReadValue("K", "a"));
}

TEST_P(HiveDatabaseTest, ValuesKeepTypeAndBinaryData) {
  RegValue dword{"iSize", kRegDword, std::string("\x2a\0\0\0", 4)};
  RegValue empty{"sEmpty", kRegSz, ""};
  ASSERT_TRUE(hive_->WriteValue("K", dword));
  ASSERT_TRUE(hive_->WriteValue("K", empty));
  auto read = hive_->ReadValue("K", "iSize");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->type, kRegDword);
  EXPECT_EQ(read->data, dword.data);
  EXPECT_EQ(hive_->ReadValue("K", "sEmpty")->data, "");
  // Every byte value, in the data and in a name that is not UTF-8.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  RegValue binary{"b\xe9\x01", kRegBinary, bytes};
  ASSERT_TRUE(hive_->WriteValue("K\\\xff", binary));
  std::string error;
  auto other = Open(false, &error);
  ASSERT_NE(other, nullptr) << error;
  auto read_back = other->ReadValue("k\\\xff", "B\xe9\x01");
  ASSERT_TRUE(read_back);
  EXPECT_EQ(read_back->name, binary.name);
  EXPECT_EQ(read_back->type, kRegBinary);
  EXPECT_EQ(read_back->data, bytes);
  EXPECT_THAT(other->ListSubkeys("K"), ElementsAre("\xff"));
  ASSERT_TRUE(hive_->DeleteValue("K", "ISIZE"));
  EXPECT_EQ(hive_->ListValues("K").size(), 1u);
  EXPECT_FALSE(hive_->DeleteValue("Missing", "x"));
}

TEST_P(HiveDatabaseTest, SnapshotReadsOneStateAndKeepsItsWrites) {
  std::string error;
  auto other = Open(false, &error);
  ASSERT_NE(other, nullptr) << error;
  ASSERT_TRUE(hive_->WriteValue("K", Text("v", "1")));
  ASSERT_TRUE(hive_->BeginSnapshot());
  EXPECT_FALSE(hive_->BeginSnapshot()) << "no nesting";
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("1\0", 2));
  ASSERT_TRUE(other->WriteValue("K", Text("v", "2")));
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("1\0", 2)) << "still the snapshot";
  hive_->EndSnapshot();
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("2\0", 2));

  ASSERT_TRUE(hive_->BeginSnapshot());
  EXPECT_TRUE(hive_->WriteValue("K", Text("w", "3")));
  hive_->EndSnapshot();
  EXPECT_TRUE(other->ReadValue("K", "w"));
}

TEST_P(HiveDatabaseTest, KeptValuesFollowOtherConnectionsCommits) {
  std::string error;
  auto other = Open(false, &error);
  ASSERT_NE(other, nullptr) << error;
  ASSERT_TRUE(hive_->WriteValue("K", Text("v", "1")));
  ASSERT_TRUE(hive_->ReadValue("K", "v"));
  EXPECT_FALSE(hive_->KeyExists("K\\New"));

  // Outside a pass every read looks for other commits.
  ASSERT_TRUE(other->WriteValue("K", Text("v", "2")));
  ASSERT_TRUE(other->CreateKey("K\\New"));
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("2\0", 2));
  EXPECT_TRUE(hive_->KeyExists("k\\new"));

  // A pass reads the state it began with; the next pass reads what was committed meanwhile.
  hive_->BeginPass();
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("2\0", 2));
  ASSERT_TRUE(other->WriteValue("K", Text("v", "3")));
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("2\0", 2));
  hive_->EndPass();
  hive_->BeginPass();
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("3\0", 2));
  // Its own writes are read back at once, in the spelling the value was created with.
  ASSERT_TRUE(hive_->WriteValue("k", Text("V", "4")));
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("4\0", 2));
  EXPECT_EQ(hive_->ListValues("K").front().name, "v");
  ASSERT_TRUE(hive_->DeleteTree("K\\New"));
  EXPECT_FALSE(hive_->KeyExists("K\\New"));
  hive_->EndPass();
  EXPECT_EQ(other->ReadValue("K", "v")->data, std::string("4\0", 2));
  EXPECT_FALSE(other->KeyExists("K\\New"));
}

// A value written again as it is kept costs no statement; it must still win
// over what another connection committed since it was read.
TEST_P(HiveDatabaseTest, AnUnchangedWriteStillReplacesAnotherConnectionsCommit) {
  std::string error;
  auto other = Open(false, &error);
  ASSERT_NE(other, nullptr) << error;
  ASSERT_TRUE(hive_->WriteValue("K", Text("v", "1")));
  ASSERT_TRUE(hive_->WriteValue("K", Text("v", "1")));
  EXPECT_EQ(other->ReadValue("K", "v")->data, std::string("1\0", 2));

  // Outside a pass.
  ASSERT_TRUE(other->WriteValue("K", Text("v", "2")));
  ASSERT_TRUE(hive_->WriteValue("K", Text("v", "1")));
  EXPECT_EQ(other->ReadValue("K", "v")->data, std::string("1\0", 2));

  // Inside a pass that read the value before the other commit.
  hive_->BeginPass();
  EXPECT_EQ(hive_->ReadValue("K", "v")->data, std::string("1\0", 2));
  ASSERT_TRUE(other->WriteValue("K", Text("v", "3")));
  ASSERT_TRUE(hive_->WriteValue("K", Text("v", "1")));
  ASSERT_TRUE(hive_->WriteValue("K", Text("v", "1")));
  hive_->EndPass();
  EXPECT_EQ(other->ReadValue("K", "v")->data, std::string("1\0", 2));

  // A new type is a change even with the same bytes.
  ASSERT_TRUE(hive_->WriteValue("K", RegValue{"v", kRegExpandSz, std::string("1\0", 2)}));
  EXPECT_EQ(other->ReadValue("K", "v")->type, kRegExpandSz);
}

TEST_P(HiveDatabaseTest, ANestedPassCommitsTheOuterPassesWritesFirst) {
  std::string error;
  auto other = Open(false, &error);
  ASSERT_NE(other, nullptr) << error;
  hive_->BeginPass();
  ASSERT_TRUE(hive_->WriteValue("K", Text("before", "1")));
  EXPECT_FALSE(other->ReadValue("K", "before")) << "not committed inside the pass";
  hive_->BeginPass();
  EXPECT_TRUE(other->ReadValue("K", "before"));
  // No write lock is held: another writer gets through at once.
  EXPECT_TRUE(other->WriteValue("K", Text("meanwhile", "1")));
  ASSERT_TRUE(hive_->WriteValue("K", Text("nested", "1")));
  hive_->EndPass();
  EXPECT_TRUE(other->ReadValue("K", "nested"));
  ASSERT_TRUE(hive_->WriteValue("K", Text("after", "1")));
  EXPECT_TRUE(hive_->CommitWrites());
  EXPECT_TRUE(other->ReadValue("K", "after")) << "a commit point";
  hive_->EndPass();

  // A batch inside a pass keeps the pass's earlier writes whatever becomes of it.
  hive_->BeginPass();
  ASSERT_TRUE(hive_->WriteValue("P", Text("pass", "1")));
  ASSERT_TRUE(hive_->BeginBatch());
  ASSERT_TRUE(hive_->WriteValue("P", Text("batch", "1")));
  ASSERT_TRUE(hive_->EndBatch(false));
  hive_->EndPass();
  EXPECT_TRUE(other->ReadValue("P", "pass"));
  EXPECT_FALSE(other->ReadValue("P", "batch"));
  EXPECT_FALSE(hive_->ReadValue("P", "batch"));
}

// A backend that counts the commits reaching it.
class CommitCounter : public HiveBackend {
 public:
  CommitCounter(std::unique_ptr<HiveBackend> inner, int* commits)
      : inner_(std::move(inner)), commits_(commits) {}
  bool ReadKey(std::string_view path, bool* exists, std::vector<RegValue>* values) override {
    return inner_->ReadKey(path, exists, values);
  }
  std::vector<std::string> ListSubkeys(std::string_view path) override {
    return inner_->ListSubkeys(path);
  }
  bool CreateKey(const std::vector<std::string>& levels) override {
    return inner_->CreateKey(levels);
  }
  bool WriteValue(std::string_view path, const RegValue& value) override {
    return inner_->WriteValue(path, value);
  }
  bool DeleteValue(std::string_view path, std::string_view name) override {
    return inner_->DeleteValue(path, name);
  }
  bool DeleteTree(std::string_view path) override { return inner_->DeleteTree(path); }
  bool Begin(Transaction kind) override { return inner_->Begin(kind); }
  bool Commit() override {
    ++*commits_;
    return inner_->Commit();
  }
  void Rollback() override { inner_->Rollback(); }
  bool Sync() override { return inner_->Sync(); }
  std::optional<int64_t> ChangeCounter() override { return inner_->ChangeCounter(); }
  const std::string& last_error() const override { return inner_->last_error(); }

 private:
  std::unique_ptr<HiveBackend> inner_;
  int* commits_;
};

// What the service records at a job's start and end: values written only into
// the job's key if it is still there, in the pass's one commit.
TEST_P(HiveDatabaseTest, UpdatesGoOnlyIntoKeysThatExistAndJoinThePassesCommit) {
  std::string error;
  ASSERT_TRUE(hive_->WriteValue("Jobs\\A", Text("sJobName", "A")));
  int commits = 0;
  auto backend = OpenBackend(false, &error);
  ASSERT_NE(backend, nullptr) << error;
  HiveDatabase service(std::make_unique<CommitCounter>(std::move(backend), &commits));

  service.BeginPass();
  EXPECT_TRUE(service.UpdateValue("Jobs\\A", Text("sLastEndDate", "2026-12-17")));
  EXPECT_TRUE(service.UpdateValue("Jobs\\A", Text("sLastStartDate", "2026-12-17")));
  EXPECT_TRUE(service.UpdateValue("Jobs\\A", Text("sLastStartTime", "06:00:01 am")));
  EXPECT_FALSE(service.UpdateValue("Jobs\\Gone", Text("sLastStartDate", "2026-12-17")));
  EXPECT_EQ(commits, 0);
  EXPECT_FALSE(hive_->ReadValue("Jobs\\A", "sLastStartDate")) << "not committed yet";
  EXPECT_TRUE(service.CommitWrites());
  EXPECT_EQ(commits, 1) << "one commit for all of them";
  EXPECT_TRUE(hive_->ReadValue("Jobs\\A", "sLastStartTime"));
  EXPECT_FALSE(hive_->KeyExists("Jobs\\Gone"));

  // Removed by another connection inside the pass: not created again.
  ASSERT_TRUE(hive_->DeleteTree("Jobs\\A"));
  EXPECT_FALSE(service.UpdateValue("Jobs\\A", Text("sLastEndDate", "2026-12-18")));
  service.EndPass();
  EXPECT_FALSE(hive_->KeyExists("Jobs\\A"));

  // Outside a pass an update is committed before it returns.
  ASSERT_TRUE(hive_->WriteValue("Jobs\\B", Text("sJobName", "B")));
  EXPECT_TRUE(service.UpdateValue("Jobs\\B", Text("sLastStartStatus", "1")));
  EXPECT_TRUE(hive_->ReadValue("Jobs\\B", "sLastStartStatus"));
}

TEST_P(HiveDatabaseTest, MissingHiveWithoutCreateFails) {
  std::string error;
  EXPECT_EQ(Open(false, &error, "HKEY_USERS"), nullptr);
  EXPECT_FALSE(error.empty());
}

// Two processes write distinct values into one key at the same time; every write
// that returned true is there at the end, and a killed writer leaves whole values.
TEST_P(HiveDatabaseTest, ConcurrentWritersLoseNothingAndSurviveKill) {
  std::string error;
  constexpr int kWrites = 200;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    if (children[c] == 0) {
      auto hive = Open(false, &error);
      bool ok = hive != nullptr;
      for (int i = 0; ok && i < kWrites; ++i) {
        ok = hive->WriteValue("Shared\\Key",
                              Text("v" + std::to_string(c) + "_" + std::to_string(i), "x"));
      }
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HiveDatabase* hive = hive_.get();
  EXPECT_EQ(hive->ListValues("Shared\\Key").size(), 2u * kWrites);

  // A writer killed with SIGKILL in the middle of its writes: each value it
  // wrote before is complete, and the file still opens and writes.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t writer = fork();
  if (writer == 0) {
    auto own = Open(false, &error);
    for (int i = 0;; ++i) {
      own->WriteValue("Killed", Text("n" + std::to_string(i), std::string(1000, 'k')));
      if (i == 10) (void)!write(ready[1], "r", 1);
    }
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  auto values = hive->ListValues("Killed");
  EXPECT_GE(values.size(), 11u);
  for (const RegValue& value : values) EXPECT_EQ(value.data, std::string(1000, 'k') + '\0');
  EXPECT_TRUE(hive->WriteValue("Killed", Text("after", "1")));
}

// A service killed with SIGKILL inside a pass: the writes since the pass's last
// commit point are all gone, those before it all there, and the hive opens.
TEST_P(HiveDatabaseTest, AKilledPassLeavesItsWritesAllOrNone) {
  std::string error;
  HiveDatabase* hive = hive_.get();
  for (bool commit_point : {false, true}) {
    SCOPED_TRACE(commit_point);
    std::string key = commit_point ? "Committed" : "Lost";
    pid_t child = fork();
    if (child == 0) {
      auto own = Open(false, &error);
      own->BeginPass();
      for (int i = 0; i < 50; ++i) own->WriteValue(key, Text("v" + std::to_string(i), "x"));
      if (commit_point) own->CommitWrites();
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(hive->ListValues(key).size(), commit_point ? 50u : 0u);
  }
  EXPECT_TRUE(hive->WriteValue("Lost", Text("after", "1")));
}

INSTANTIATE_TEST_SUITE_P(Backends, HiveDatabaseTest,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(NameOf(info.param));
                         });

}  // namespace
}  // namespace vx
