/*
 * Keeps services under a pair of type and name and hands them out on request, building lazy ones
 * at their first lookup. A duplicate registration, a missing entry, a factory cycle and an empty
 * factory result each end in std::logic_error.
 */
#include "runtime/service_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

namespace zorv {
namespace {

std::string describe(std::type_index type, std::string_view name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && demangled != nullptr ? demangled : type.name();
  std::free(demangled);
  if (!name.empty())
    text.append(" (").append(name).append(")");
  return text;
}

}  // namespace

void ServiceRegistry::add(std::type_index type, std::string name, Entry entry) {
  Key key{type, std::move(name)};
  if (entries_.contains(key)) {
    throw std::logic_error("service registered twice: " + describe(type, key.second));
  }
  entries_.emplace(std::move(key), std::move(entry));
}

const std::shared_ptr<void>& ServiceRegistry::resolve(std::type_index type, std::string_view name) {
  const auto it = entries_.find(Key{type, std::string(name)});
  if (it == entries_.end()) {
    throw std::logic_error("service not registered: " + describe(type, name));
  }
  Entry& entry = it->second;
  if (!entry.instance) {
    if (entry.creating)
      throw std::logic_error("service depends on itself: " + describe(type, name));
    // Set for the length of the factory call, so a factory that reaches its own entry again,
    // directly or through other services, throws instead of recursing without end.
    entry.creating = true;
    // The factory may look up other services; map nodes stay where they are meanwhile.
    std::shared_ptr<void> instance;
    try {
      instance = entry.factory();
    } catch (...) {
      // Cleared so that a later lookup runs the factory again rather than reporting a cycle.
      entry.creating = false;
      throw;
    }
    entry.creating = false;
    if (!instance)
      throw std::logic_error("service factory gave nothing: " + describe(type, name));
    entry.instance = std::move(instance);
  }
  return entry.instance;
}

ServiceRegistry& services() {
  static ServiceRegistry registry;
  return registry;
}

}  // namespace zorv
