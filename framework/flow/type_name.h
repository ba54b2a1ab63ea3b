#pragma once
// The full name of a type as its namespaces and class name joined by points
// ("Tamsel.Scripts.Communicator"), the form the singletons name their scene objects with.

#include <string>
#include <typeinfo>

namespace Tamsel::Scripts {

std::string DottedTypeName(const std::type_info& type);

}  // namespace Tamsel::Scripts
