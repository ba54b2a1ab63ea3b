#include "framework/flow/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Tamsel::Scripts {

std::string DottedTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
  return name;
}

}  // namespace Tamsel::Scripts
