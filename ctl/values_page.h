#ifndef VANTORIX_CTL_VALUES_PAGE_H_
#define VANTORIX_CTL_VALUES_PAGE_H_

#include <string>
#include <string_view>

namespace vx {

// The whole value catalogue as the Markdown page docs/values.md.
std::string ValueCatalogueMarkdown();
// The same as the manual page vantorix-values(5) in roff; `version` goes into
// its footer.
std::string ValueCatalogueManPage(std::string_view version);

}  // namespace vx

#endif  // VANTORIX_CTL_VALUES_PAGE_H_
