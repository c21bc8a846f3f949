// libFuzzer target: the .reg codec in both encodings. Any file that parses is
// written back in each format and must parse again to the same keys and values.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ctl/reg_file.h"

namespace {

// Turns parsed operations into the form FormatRegFile takes. Removals are dropped, so a key whose
// values are all removals still stays in, with an empty value list.
std::vector<vx::RegExportKey> Exportable(const vx::RegFileParse& parse) {
  std::vector<vx::RegExportKey> keys;
  for (const vx::RegFileKeyOp& op : parse.keys) {
    if (op.remove) continue;
    vx::RegExportKey key{op.key, {}};
    for (const vx::RegFileValueOp& value : op.values) {
      if (!value.remove) key.values.push_back(value.value);
    }
    keys.push_back(key);
  }
  return keys;
}

bool SameValues(const vx::RegValue& a, const vx::RegValue& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}

// Compares by position, not by lookup: the second parse must give the same keys and values in the
// same order, and a key that stands twice in `keys` must come back twice.
void RoundTrip(const std::vector<vx::RegExportKey>& keys, vx::RegFileFormat format) {
  vx::RegFileParse again = vx::ParseRegFile(vx::FormatRegFile(keys, format));
  if (!again.ok) std::abort();
  std::vector<vx::RegExportKey> back = Exportable(again);
  // Sizes are compared before the loop indexes `back` with positions taken from `keys`.
  if (back.size() != keys.size()) std::abort();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!(back[i].key == keys[i].key) || back[i].values.size() != keys[i].values.size()) {
      std::abort();
    }
    for (size_t j = 0; j < keys[i].values.size(); ++j) {
      if (!SameValues(back[i].values[j], keys[i].values[j])) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::RegFileParse parse = vx::ParseRegFile({reinterpret_cast<const char*>(data), size});
  // Refused input ends the run normally; only accepted input is held to the round trip.
  if (!parse.ok) return 0;
  std::vector<vx::RegExportKey> keys = Exportable(parse);
  RoundTrip(keys, vx::RegFileFormat::kVersion5);
  RoundTrip(keys, vx::RegFileFormat::kRegedit4);
  return 0;
}
