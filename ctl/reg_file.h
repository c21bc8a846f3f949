#ifndef VANTORIX_CTL_REG_FILE_H_
#define VANTORIX_CTL_REG_FILE_H_

// The .reg text format of regedit, so that job definitions move between a
// Windows machine and this one. A pure codec: `vxctl store import` applies a
// parse result to the store in one transaction, `vxctl store export` formats what
// it read from the store.
//
// Reading:
//  - Encoding: a UTF-16LE BOM means UTF-16LE; a UTF-8 BOM means UTF-8; anything
//    else is 8-bit text, taken as UTF-8 when the whole file is valid UTF-8 and as
//    Windows-1252 otherwise. Either header may come in any of these encodings.
//  - CRLF or LF line ends. Blank lines may precede the header; blank lines and
//    ";" comment lines may stand anywhere after it.
//  - Only hex data continues onto the next line (trailing "\"), as regedit
//    writes it; blank and comment lines inside a continuation are skipped.
//  - hex(1), hex(2) and hex(7) hold UTF-16LE text under the version 5 header and
//    8-bit text (UTF-8, else Windows-1252) under REGEDIT4; both become the UTF-8
//    form of RegValue, with the terminating NULs the store expects.
//  - Any fault fails the whole file, with an error "line N: ..." naming the
//    physical line where it lies.
//
// Writing mirrors regedit: header, blank line, then per key its "[KEY]" line,
// its values, and a blank line; hex data wrapped with ",\" so that no line passes
// 80 columns. Version 5 output is UTF-16LE with a BOM. REGEDIT4 output is UTF-8
// (regedit would write the machine's ANSI code page; UTF-8 keeps every character
// and reads back here unchanged). Text that is not valid UTF-8 is written with
// U+FFFD in place of the bad bytes. A REG_SZ holding a line break or an inner
// NUL is written as hex(1), which quoting cannot carry.

#include <string>
#include <string_view>
#include <vector>

#include "ctl/key_path.h"
#include "platform/reg_value.h"

namespace vx {

enum class RegFileFormat {
  kVersion5,  // "Windows Registry Editor Version 5.00"
  kRegedit4,  // "REGEDIT4"
};

// One value line: set `value`, or, for `"name"=-`, delete the value `value.name`.
struct RegFileValueOp {
  int line = 0;
  bool remove = false;
  RegValue value;
};

// One key block: "[KEY]" creates the key and applies `values` in order;
// "[-KEY]" deletes the key with its subtree and has no values.
struct RegFileKeyOp {
  int line = 0;
  KeyPath key;
  bool remove = false;
  std::vector<RegFileValueOp> values;
};

struct RegFileParse {
  bool ok = false;
  std::string error;  // "line N: ..." when !ok
  RegFileFormat format = RegFileFormat::kVersion5;
  std::vector<RegFileKeyOp> keys;  // in file order; empty when !ok
};

// Parses a whole .reg file given as its raw bytes.
RegFileParse ParseRegFile(std::string_view bytes);

struct RegExportKey {
  KeyPath key;  // REQUIRES: key.hive != Hive::kNone
  std::vector<RegValue> values;
};

// Returns the bytes of a .reg file holding `keys` in the given order, each with
// its values in the given order.
std::string FormatRegFile(const std::vector<RegExportKey>& keys, RegFileFormat format);

}  // namespace vx

#endif  // VANTORIX_CTL_REG_FILE_H_
