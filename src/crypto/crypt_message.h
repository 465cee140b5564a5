#pragma once

#include <map>
#include <ostream>
#include <string>

namespace zorv {

// A translation key with its parameters, for the screens to translate.
struct CryptMessage {
  std::string key;
  std::map<std::string, std::string> params{};

  bool operator==(const CryptMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CryptMessage& message) {
  out << message.key;
  for (const auto& [name, value] : message.params)
    out << " " << name << "=" << value;
  return out;
}

}  // namespace zorv
