#pragma once

namespace zorv {

// libxml2 sets up its global state on first use without a lock; exports parse on a worker
// while the preview parses on the loop, so every parse starts through this once-only call.
void ensureLibxmlReady();

}  // namespace zorv
