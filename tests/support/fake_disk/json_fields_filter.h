#pragma once

#include <string>

#include "documents/json.h"

namespace zorv::fakes {

// Keeps only the listed keys, as the services' "fields" parameters do. Yandex form: a comma list
// of dotted paths ("name,_embedded.items.name"); an array applies the rest of the path to each
// element. Google form: "nextPageToken,files(id,name)", parentheses for the keys inside.
Json filterJsonFields(const Json& json, const std::string& fields);

}  // namespace zorv::fakes
