#include "ctl/values_page.h"

#include "platform/roff_text.h"
#include "store/value_catalogue.h"

namespace vx {
namespace {

// What both pages of the catalogue show of a value, as plain text.
struct ValueColumns {
  std::string list;  // " + n (0-9)" for a list, else ""
  std::string kind;
  std::string allowed;
};

ValueColumns ColumnsOf(const ValueInfo& value) {
  ValueColumns columns;
  columns.kind = ValueKindName(value.kind);
  if (value.is_list()) {
    columns.list =
        " + n (" + std::to_string(value.first_index) + "-" + std::to_string(value.last_index) + ")";
    columns.kind += " list";
  }
  columns.allowed = value.kind == ValueKind::kFlag ? "0, 1" : ValueRangeText(value);
  return columns;
}

// A section of the pages for each key, the job values last.
std::string SectionTitle(ValueKey key, std::string_view quote) {
  return key == ValueKey::kJob
             ? "Job values"
             : std::string(quote) + std::string(ValueKeyName(key)) + std::string(quote);
}

}  // namespace

std::string ValueCatalogueMarkdown() {
  std::string page =
      "# Store values\n\n"
      "Generated from store/value_catalogue.h by `vxctl values --markdown`; do not edit.\n\n"
      "Every value is text in the store: a number is decimal text, a flag \"1\" or \"0\". A list\n"
      "is the name followed by an index (`sFreq0`, `sFreq1`, ...) and ends at its first missing\n"
      "or empty entry. Global keys are below `HKLM\\Software\\Brell Software\\Vantorix` (the\n"
      "mailbox key is named by `SvcAPIInterface`); job values are in the job's key under the\n"
      "job group key (`...\\TimedJobs` for the group Default), `GlobalExclude` is a subkey of "
      "it.\n";
  auto cell = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '|') out += '\\';
      out += c;
    }
    return out;
  };
  bool first = true;
  ValueKey key = ValueKey::kConfig;
  for (const ValueInfo& value : kValueCatalogue) {
    if (first || value.key != key) {
      key = value.key;
      page += "\n## " + SectionTitle(key, "`") + "\n\n" +
              "| Name | Kind | Default | Allowed | Meaning |\n|---|---|---|---|---|\n";
      first = false;
    }
    ValueColumns columns = ColumnsOf(value);
    std::string default_text =
        value.default_text.empty() ? "" : "\"" + cell(value.default_text) + "\"";
    page += "| `" + std::string(value.name) + "`" + columns.list + " | " + columns.kind + " | " +
            default_text + " | " + columns.allowed + " | " + cell(value.meaning) + " |\n";
  }
  return page;
}

std::string ValueCatalogueManPage(std::string_view version) {
  std::string page = ManPageHead("vantorix-values", "5", version,
                                 "the values of the Vantorix configuration store");
  page +=
      ".SH DESCRIPTION\n" +
      RoffEscape(
          "Every value is text in the store: a number is decimal text, a flag \"1\" or \"0\". A "
          "list is the name followed by an index (sFreq0, sFreq1, ...) and ends at its first "
          "missing "
          "or empty entry. Global keys are below HKLM\\Software\\Brell Software\\Vantorix (the "
          "mailbox key is named by SvcAPIInterface); job values are in the job's key under the job "
          "group key (...\\TimedJobs for the group Default), GlobalExclude is a subkey of it. "
          "vxctl job set checks a value against this list before it writes it.\n");
  bool first = true;
  ValueKey key = ValueKey::kConfig;
  for (const ValueInfo& value : kValueCatalogue) {
    if (first || value.key != key) {
      key = value.key;
      page += ".SH \"" + RoffEscape(SectionTitle(key, "")) + "\"\n";
      first = false;
    }
    ValueColumns columns = ColumnsOf(value);
    std::string facts = columns.kind;
    if (!value.default_text.empty())
      facts += ", default \"" + std::string(value.default_text) + "\"";
    if (!columns.allowed.empty()) facts += ", allowed " + columns.allowed;
    page += ".TP\n.B " + RoffEscape(std::string(value.name) + columns.list) + "\n(" +
            RoffEscape(facts) + ") " + RoffEscape(value.meaning) + "\n";
  }
  page += ".SH SEE ALSO\n.BR vxctl (1),\n.BR vxsvc (8)\n";
  return page;
}

}  // namespace vx
