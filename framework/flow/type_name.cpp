/*
 * Demangles a compiler type name and writes each "::" in it as a point.
 */
#include "framework/flow/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace Tamsel::Scripts {

std::string DottedTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates the text with malloc, so the pointer releases it with free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  // A failed demangling falls back to the raw name. The view borrows the buffer above.
  const std::string_view name = status == 0 && demangled ? demangled.get() : type.name();
  std::string dotted;
  dotted.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      dotted += '.';
      ++i;
    } else {
      dotted += name[i];
    }
  }
  return dotted;
}

}  // namespace Tamsel::Scripts
