#include "ctl/values_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "store/value_catalogue.h"

namespace vx {
namespace {

TEST(ValuesPageTest, TheManualIsGeneratedFromTheTable) {
  std::ifstream file(VX_SOURCE_DIR "/docs/values.md", std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(page == ValueCatalogueMarkdown())
      << "docs/values.md is out of date: run vxctl values --markdown > docs/values.md";
}

TEST(ValuesPageTest, TheManPageHasEveryValueWithItsFacts) {
  std::string page = ValueCatalogueManPage("1.2.3");
  EXPECT_EQ(page.rfind(".TH VANTORIX\\-VALUES 5 \"\" \"Vantorix 1.2.3\"", 0), 0u);
  EXPECT_NE(page.find(".SH \"Config\"\n"), std::string::npos);
  EXPECT_NE(page.find(".SH \"Job values\"\n"), std::string::npos);
  size_t entries = 0;
  for (size_t at = 0; (at = page.find(".TP\n.B ", at)) != std::string::npos; ++at) ++entries;
  EXPECT_EQ(entries, ValueCatalogue().size());
  const ValueInfo* start_group = FindValue(ValueKey::kConfig, "iStartupGroup");
  ASSERT_NE(start_group, nullptr);
  EXPECT_NE(page.find(".B iStartupGroup\n(number, default \"0\", allowed 0 to 1) " +
                      std::string(start_group->meaning.substr(0, 10))),
            std::string::npos);
}

}  // namespace
}  // namespace vx
