#ifndef VANTORIX_TESTING_TEST_NAME_H_
#define VANTORIX_TESTING_TEST_NAME_H_

#include <string>
#include <string_view>

namespace vx {

// A parameterized case's name from its `what` text ("2 odd on the 31st" ->
// "2_odd_on_the_31st"), so ctest lists and failures read as sentences instead
// of the bytes of the parameter. Runs of other characters become one "_".
inline std::string TestNameFrom(std::string_view what) {
  std::string name;
  for (char c : what) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (keep) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "case" : name;
}

// Names each case of a parameterized suite after its parameter's `what`.
struct NameFromWhat {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return TestNameFrom(info.param.what);
  }
};

}  // namespace vx

#endif  // VANTORIX_TESTING_TEST_NAME_H_
