/*
 * Ties dlopen and dlclose to an object's lifetime, so an address from Find() must not be used
 * after the object is gone.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace vx {

// RTLD_NOW makes unresolved functions fail the load here instead of a later call.
SharedLibrary::SharedLibrary(const std::string& name)
    : handle_(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* SharedLibrary::Find(const std::string& symbol) const {
  return handle_ == nullptr ? nullptr : ::dlsym(handle_, symbol.c_str());
}

}  // namespace vx
