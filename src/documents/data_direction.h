#pragma once

namespace zorv {

// Which way a record travels when its local and remote times are compared: download when the
// local one is older, upload when it is newer; error when a time cannot be read.
enum class DataDirection { upload, download, equal, error };

}  // namespace zorv
