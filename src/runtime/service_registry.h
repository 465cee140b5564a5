#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace zorv {

// Maps a type, or a type and an instance name, to one shared service. Entries live until the
// process ends; looking up an entry that was never registered is a programming error and throws.
class ServiceRegistry {
 public:
  template <typename T>
  void registerSingleton(std::shared_ptr<T> instance, std::string name = {}) {
    if (!instance)
      throw std::invalid_argument("registering an empty service");
    add(typeid(T), std::move(name), Entry{std::move(instance), {}});
  }

  // The factory runs at the first lookup; later lookups give the same instance.
  template <typename T>
  void registerLazySingleton(std::function<std::shared_ptr<T>()> factory, std::string name = {}) {
    add(typeid(T), std::move(name),
        Entry{nullptr,
              [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); }});
  }

  template <typename T>
  T& get(std::string_view name = {}) {
    return *static_cast<T*>(resolve(typeid(T), name).get());
  }

  template <typename T>
  bool isRegistered(std::string_view name = {}) const {
    return entries_.contains(Key{typeid(T), std::string(name)});
  }

  // Forgets every entry; start-up of a fresh application in tests.
  void reset() { entries_.clear(); }

 private:
  using Key = std::pair<std::type_index, std::string>;
  struct Entry {
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>()> factory;
    bool creating = false;
  };

  void add(std::type_index type, std::string name, Entry entry);
  const std::shared_ptr<void>& resolve(std::type_index type, std::string_view name);

  std::map<Key, Entry> entries_;
};

// The one registry of the process.
ServiceRegistry& services();

}  // namespace zorv
