/*
 * Runs libxml2's global setup once; threads arriving meanwhile wait until it is done.
 */
#include "import_export/libxml_init.h"

#include <libxml/parser.h>

#include <mutex>

namespace zorv {

void ensureLibxmlReady() {
  static std::once_flag ready;
  std::call_once(ready, [] { xmlInitParser(); });
}

}  // namespace zorv
