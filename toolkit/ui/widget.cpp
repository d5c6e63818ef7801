#include "toolkit/ui/widget.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tk {

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? name.get() : type.name();
  // "tk::Text" reads better than its full template spelling for our own types.
  return out;
}

std::string Widget::typeName() const { return demangledTypeName(typeid(*this)); }

}  // namespace tk
