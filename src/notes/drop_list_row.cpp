/*
 * Builds list rows from a record's indexed fields, which avoids decoding the whole drop. Each read
 * through IndexedReader can mark the record as unusual, and one such mark makes fromRecord() drop
 * the half-built row and decode the full JSON through fromDoc() instead. Both ways stamp the row
 * with the record's revision.
 */
#include "notes/drop_list_row.h"

#include <utility>
#include <variant>
#include <vector>

#include "documents/area_tags.h"
#include "documents/text_helpers.h"

namespace zorv {
namespace {

// Reads indexed fields as DropDoc::fromJson reads their members. `usual` turns false for a field
// that is missing or of another kind, whose reading only the decoder knows.
class IndexedReader {
 public:
  explicit IndexedReader(const RecordView& record) : record_(record) {}

  bool usual() const { return usual_; }

  // None has two meanings here: a null field is an ordinary absent value, while a missing field or
  // another kind also clears usual().
  std::optional<std::string> text(std::string_view path) {
    const FieldValue* value = present(path);
    if (value == nullptr || std::holds_alternative<std::nullptr_t>(*value))
      return std::nullopt;
    if (const auto* text = std::get_if<std::string>(value))
      return *text;
    usual_ = false;
    return std::nullopt;
  }

  bool flag(std::string_view path) {
    const FieldValue* value = present(path);
    if (value == nullptr || std::holds_alternative<std::nullptr_t>(*value))
      return false;
    if (const auto* flag = std::get_if<bool>(value))
      return *flag;
    usual_ = false;
    return false;
  }

  TextSet tags() {
    const FieldValue* value = present("tags");
    const auto* texts = value != nullptr ? std::get_if<std::vector<std::string>>(value) : nullptr;
    // Stricter than text() and flag(): even a null tag list goes to the decoder.
    if (texts == nullptr) {
      usual_ = false;
      return {};
    }
    return tagsFromDynamic(Json(*texts));
  }

 private:
  const FieldValue* present(std::string_view path) {
    const FieldValue* value = record_.field(path);
    if (value == nullptr)
      usual_ = false;
    return value;
  }

  // Held by reference, so the reader must not outlive the record view.
  const RecordView& record_;
  // Only ever goes from true to false, so one test after the last read covers them all.
  bool usual_ = true;
};

}  // namespace

DropListRow DropListRow::fromRecord(const RecordView& record) {
  IndexedReader read(record);
  DropListRow row;
  row.id = read.text("id").value_or(std::string());
  row.title = singleLineTitle(read.text("title").value_or(std::string()));
  // A null area falls back to the first entry of docAreas().
  row.area = read.text("area").value_or(*docAreas().begin());
  row.tags = read.tags();
  row.options = {.readonly = read.flag("options.readonly"),
                 .blur = read.flag("options.blur"),
                 .hideTitle = read.flag("options.hideTitle")};
  // Any text other than the list name, and null as well, gives a text drop without a fallback to
  // the decoder.
  row.type = read.text("type") == dropTypeName(DropType::list) ? DropType::list : DropType::text;
  row.createdAt = read.text("createdAt").value_or(std::string());
  row.updatedAt = read.text("updatedAt").value_or(std::string());
  row.deletedAt = read.text("deletedAt");
  row.occurredOn = read.text("occurredOn");
  row.label = read.text("label");
  row.revision = record.revision();
  // Has to follow every read, since any of them may clear the mark.
  if (!read.usual())
    return fromDoc(DropDoc::fromJson(record.json()), record.revision());
  return row;
}

// A field added to the row must be filled both here and in fromRecord(), or its value would depend
// on which way the record was read.
DropListRow DropListRow::fromDoc(const DropDoc& drop, std::uint64_t revision) {
  return DropListRow{.id = drop.id,
                     .title = drop.title,
                     .area = drop.area,
                     .tags = drop.tags,
                     .options = drop.options,
                     .type = drop.type,
                     .createdAt = drop.createdAt,
                     .updatedAt = drop.updatedAt,
                     .deletedAt = drop.deletedAt,
                     .occurredOn = drop.occurredOn,
                     .label = drop.label,
                     .revision = revision};
}

}  // namespace zorv
