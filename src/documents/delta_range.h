#pragma once

#include <cstddef>
#include <vector>

#include "documents/delta_document.h"
#include "documents/json.h"

namespace zorv {

// Copy and paste on the level of Delta documents. Positions count characters (code points, an
// embed counting one), as text buffers do.

// The operations of the characters [from, to) of the document, attributes kept; empty when the
// range is. The last one need not end a line.
std::vector<DeltaOp> deltaRange(const DeltaDocument& document, std::size_t from, std::size_t to);

// The document with [from, to) replaced by `ops`: lines of `ops` keep their own line attributes,
// and text after the last line feed of `ops` joins the line it lands on.
DeltaDocument replaceDeltaRange(const DeltaDocument& document, std::size_t from, std::size_t to,
                                const std::vector<DeltaOp>& ops);

// What pasting a converted document inserts: the document without its final line feed when that
// line feed carries no attributes, so pasted text runs on into the line it lands on (a pasted
// heading or list item keeps its line).
std::vector<DeltaOp> pastedOps(const DeltaDocument& document);

// The length in characters of `ops`.
std::size_t deltaOpsLength(const std::vector<DeltaOp>& ops);

// The operations as Delta JSON ({"insert": ..., "attributes": ...}).
std::vector<Json> deltaOpsToJson(const std::vector<DeltaOp>& ops);

}  // namespace zorv
