/*
 * Looks names up in a small registry written to a temporary folder, so the result doesn't depend
 * on the machine's own file.
 */
#include "platform/mime_types.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vx {
namespace {

TEST(MimeTypesTest, ExtensionLooksUpTheRegistry) {
  TempDir dir;
  std::string registry = dir.File("mime.types");
  // Two tabs and two extensions on one line check the splitting into words.
  WriteWholeFile(registry, "# comment\ntext/plain\t\ttxt asc\napplication/pdf pdf\n");
  EXPECT_EQ(ContentTypeOfFile("/x/report.TXT", registry), "text/plain");
  EXPECT_EQ(ContentTypeOfFile("a.pdf", registry), "application/pdf");
  EXPECT_EQ(ContentTypeOfFile("a.unknown", registry), "application/octet-stream");
  EXPECT_EQ(ContentTypeOfFile("/x.d/noext", registry), "application/octet-stream");
  EXPECT_EQ(ContentTypeOfFile("a.txt", dir.File("none")), "application/octet-stream");
}

}  // namespace
}  // namespace vx
