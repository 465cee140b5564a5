/*
 * Checks a registry that finds services by type and an optional instance name. Ready objects go in
 * as singletons, while lazy ones go in as a factory that runs at the first lookup and whose result
 * is then shared. The failures are covered too: a name registered twice, an unknown service, a
 * factory that throws and one that asks for itself.
 */
#include "runtime/service_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zorv {
namespace {

struct Box {
  std::string name;
};
struct Lazy {
  int created;
};

TEST(ServiceRegistryTest, SingletonsAndNamedInstances) {
  ServiceRegistry registry;
  registry.registerSingleton(std::make_shared<Box>(Box{"app"}), "zorvapp_app");
  registry.registerSingleton(std::make_shared<Box>(Box{"keys"}), "zorvapp_keys");
  EXPECT_EQ(registry.get<Box>("zorvapp_app").name, "app");
  EXPECT_EQ(registry.get<Box>("zorvapp_keys").name, "keys");
  EXPECT_EQ(&registry.get<Box>("zorvapp_app"), &registry.get<Box>("zorvapp_app"));
  // A named instance does not count as the unnamed one, so Box without a name is still
  // unregistered here.
  EXPECT_FALSE(registry.isRegistered<Box>());
  EXPECT_THROW(registry.registerSingleton(std::make_shared<Box>(), "zorvapp_app"),
               std::logic_error);
}

TEST(ServiceRegistryTest, LazySingletonIsCreatedAtFirstLookupOnce) {
  ServiceRegistry registry;
  int factoryCalls = 0;
  registry.registerLazySingleton<Lazy>([&] {
    ++factoryCalls;
    return std::make_shared<Lazy>(Lazy{factoryCalls});
  });
  EXPECT_EQ(factoryCalls, 0);
  Lazy& first = registry.get<Lazy>();
  Lazy& second = registry.get<Lazy>();
  EXPECT_EQ(factoryCalls, 1);
  EXPECT_EQ(&first, &second);
}

TEST(ServiceRegistryTest, LazyFactoryMayLookUpOtherServices) {
  ServiceRegistry registry;
  registry.registerLazySingleton<Lazy>([&registry] {
    return std::make_shared<Lazy>(Lazy{static_cast<int>(registry.get<Box>().name.size())});
  });
  // Registered after the factory that needs it, which works because that factory runs only at the
  // lookup below. The name has four characters, hence the expected 4.
  registry.registerSingleton(std::make_shared<Box>(Box{"four"}));
  EXPECT_EQ(registry.get<Lazy>().created, 4);
}

TEST(ServiceRegistryTest, UnknownLookupThrowsAndNamesTheType) {
  ServiceRegistry registry;
  try {
    registry.get<Box>("zorvapp_app");
    FAIL() << "lookup of an unregistered service must throw";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Box (zorvapp_app)"), std::string::npos) << e.what();
  }
}

TEST(ServiceRegistryTest, FailingOrCyclicFactoriesThrow) {
  ServiceRegistry registry;
  bool fail = true;
  registry.registerLazySingleton<Box>([&]() -> std::shared_ptr<Box> {
    if (fail)
      throw std::runtime_error("not yet");
    return std::make_shared<Box>(Box{"late"});
  });
  EXPECT_THROW(registry.get<Box>(), std::runtime_error);
  fail = false;
  // A factory that threw must stay registered, so that the next lookup calls it again.
  EXPECT_EQ(registry.get<Box>().name, "late");

  registry.registerLazySingleton<Lazy>([&registry] {
    // Asks for the very service being made; the registry has to notice this and throw instead of
    // recursing without end.
    registry.get<Lazy>();
    return std::make_shared<Lazy>();
  });
  EXPECT_THROW(registry.get<Lazy>(), std::logic_error);
}

TEST(ServiceRegistryTest, GlobalAccessorGivesOneRegistry) {
  EXPECT_EQ(&services(), &services());
}

}  // namespace
}  // namespace zorv
