# Writes the version header the programs print with --version: the project's
# version, and the commit when the sources are a git checkout. Run at every
# build (the commit moves without CMake being run again); the file is only
# rewritten when its text changes, so nothing recompiles needlessly.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P version_header.cmake
set(commit "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always --dirty --tags
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    set(commit "")
  endif()
endif()
set(text "${VERSION}")
if(commit)
  set(text "${VERSION} (git ${commit})")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT [[
// Generated at build time by packaging/version_header.cmake; do not edit.
#ifndef VANTORIX_VERSION_H_
#define VANTORIX_VERSION_H_

namespace vx {

// The project's version, as in the top CMakeLists.txt.
inline constexpr char kVersion[] = "@VERSION@";
// The version and, when built from a checkout, the commit: "1.0.0 (git 1a2b3c4)".
inline constexpr char kVersionText[] = "@text@";

}  // namespace vx

#endif  // VANTORIX_VERSION_H_
]] @ONLY)
