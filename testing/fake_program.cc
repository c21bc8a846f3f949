#include "testing/fake_program.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vx {

void WriteFakeProgram(const std::string& path, const std::string& calls, const std::string& body) {
  WriteWholeFile(path, "#!/bin/sh\necho \"$@\" >> '" + calls + "'\n" + body);
  EXPECT_EQ(chmod(path.c_str(), 0755), 0) << path;
}

}  // namespace vx
