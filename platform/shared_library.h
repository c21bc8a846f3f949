#ifndef VANTORIX_PLATFORM_SHARED_LIBRARY_H_
#define VANTORIX_PLATFORM_SHARED_LIBRARY_H_

#include <string>

namespace vx {

// A shared library loaded by name (the loader's search path) for as long as the
// object lives.
class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The address of the exported function `symbol`; null when the library or
  // the function is missing.
  void* Find(const std::string& symbol) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SHARED_LIBRARY_H_
