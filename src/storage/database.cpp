#include "storage/database.h"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/logger.h"
#include "storage/record_index.h"

namespace zorv {

struct Database::Listeners {
  std::uint64_t nextId = 1;
  std::map<std::string, std::map<std::uint64_t, ChangeListener>, std::less<>> byStore;
};

namespace {

constexpr int kFormatVersion = 1;
constexpr const char* kFormatName = "zorvapp-db";
// Compaction on request only pays off once this many lines, and this share of all lines, are
// superseded.
constexpr std::size_t kCompactMinSuperseded = 300;
constexpr double kCompactMinShare = 0.2;

std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

std::string jsonQuoted(std::string_view text) {
  return Json(std::string(text)).dump();
}

std::string signatureJson(const std::string& signature) {
  return Json{{"signature", signature}}.dump();
}

void writeAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      throw DatabaseError(systemError("cannot write database " + path));
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

void syncFile(int fd, const std::string& path) {
  if (::fdatasync(fd) != 0)
    throw DatabaseError(systemError("cannot sync database " + path));
}

void syncFolder(const std::filesystem::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    throw DatabaseError(systemError("cannot open folder " + folder.string()));
  const int result = ::fsync(dir);
  ::close(dir);
  if (result != 0)
    throw DatabaseError(systemError("cannot sync folder " + folder.string()));
}

// Opens and locks a database file, so that a second process never writes the same file.
int openLocked(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0)
    throw DatabaseError(systemError("cannot open database " + path.string()));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    throw DatabaseError("cannot open database " + path.string() +
                        ": it is in use by another process");
  }
  return fd;
}

std::string readAll(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    throw DatabaseError(systemError("cannot read database " + path));
  std::string content(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t got =
        ::pread(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw DatabaseError(systemError("cannot read database " + path));
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  content.resize(done);
  return content;
}

std::filesystem::path compactionPath(const std::filesystem::path& path) {
  return path.string() + ".compact";
}

}  // namespace

Database::Database(std::filesystem::path path, std::shared_ptr<const LineCodec> codec,
                   const std::vector<std::string>& stores)
    : path_(std::move(path)), codec_(std::move(codec)), listeners_(std::make_shared<Listeners>()) {
  for (const auto& store : stores)
    stores_.try_emplace(store);
}

Database::~Database() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::unique_ptr<Database> Database::open(std::filesystem::path path,
                                         std::shared_ptr<const LineCodec> codec,
                                         const std::vector<std::string>& stores) {
  std::error_code error;
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    throw DatabaseError("cannot create folder " + path.parent_path().string() + ": " +
                        error.message());
  }
  std::unique_ptr<Database> database(new Database(std::move(path), std::move(codec), stores));
  database->load();
  return database;
}

std::string Database::encodeHeader() const {
  return Json{{"format", kFormatName},
              {"version", kFormatVersion},
              {"codec", codec_->encode(signatureJson(codec_->signature()))}}
      .dump();
}

namespace {

// One record line, decoded and parsed off the loop's thread.
struct DecodedLine {
  bool damaged = false;
  std::string store;
  std::string key;
  std::optional<StoredRecord> record;  // none for a deletion
};

// The value's text as written, when the line has the layout this engine writes; otherwise the
// value re-serialised compactly.
std::string valueText(const std::string& decoded, const simdjson::dom::object& entry,
                      std::string_view store, std::string_view key,
                      const simdjson::dom::element& value) {
  if (entry.size() != 3)
    return simdjson::minify(value);
  const std::string head =
      "{\"store\":" + jsonQuoted(store) + ",\"key\":" + jsonQuoted(key) + ",\"value\":";
  if (decoded.starts_with(head) && decoded.back() == '}') {
    return decoded.substr(head.size(), decoded.size() - head.size() - 1);
  }
  return simdjson::minify(value);
}

DecodedLine decodeLine(const LineCodec& codec, simdjson::dom::parser& parser,
                       std::string_view line) {
  DecodedLine result;
  const std::string decoded = codec.decode(line);
  simdjson::dom::element element;
  simdjson::dom::object entry;
  std::string_view store;
  std::string_view key;
  if (parser.parse(decoded).get(element) || element.get_object().get(entry) ||
      entry["store"].get_string().get(store) || entry["key"].get_string().get(key)) {
    result.damaged = true;
    return result;
  }
  result.store = store;
  result.key = key;
  simdjson::dom::element value;
  if (entry["value"].get(value)) {
    bool deleted = false;
    result.damaged = entry["deleted"].get_bool().get(deleted) || !deleted;
    return result;
  }
  StoredRecord& record = result.record.emplace();
  record.text = std::make_shared<const std::string>(valueText(decoded, entry, store, key, value));
  record.line = std::string(line);
  record.fields = indexFields(value);
  return result;
}

// Decoding dominates opening a large file and every line stands alone, so the lines are shared
// out among a few threads.
std::vector<DecodedLine> decodeLines(const LineCodec& codec,
                                     const std::vector<std::string_view>& lines) {
  std::vector<DecodedLine> decoded(lines.size());
  constexpr std::size_t kLinesPerThread = 2000;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), lines.size() / kLinesPerThread), 1,
      8);
  const auto work = [&](std::size_t part) {
    simdjson::dom::parser parser;
    for (std::size_t i = part; i < lines.size(); i += threads) {
      decoded[i] = decodeLine(codec, parser, lines[i]);
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t part = 1; part < threads; ++part)
    workers.emplace_back(work, part);
  work(0);
  for (auto& worker : workers)
    worker.join();
  return decoded;
}

}  // namespace

void Database::checkHeader(std::string_view line) const {
  const std::string where = path_.string();
  // Read with exact types: a version must be the integer itself, not a number that converts
  // to it, and no value of the wrong type may get past as a library error.
  simdjson::dom::parser parser;
  simdjson::dom::object header;
  if (parser.parse(simdjson::padded_string(line)).get_object().get(header)) {
    throw DatabaseError("cannot open database " + where + ": it is not a database file");
  }
  std::string_view format;
  std::int64_t version = 0;
  std::string_view check;
  if (header["format"].get_string().get(format) || format != kFormatName ||
      header["version"].get_int64().get(version) || version != kFormatVersion ||
      header["codec"].get_string().get(check)) {
    throw DatabaseError("cannot open database " + where + ": unknown file format");
  }
  if (codec_->decode(check) != signatureJson(codec_->signature())) {
    throw DatabaseError("cannot open database " + where +
                        ": wrong key, or written with another codec");
  }
}

bool Database::isHeader(std::string_view line) const {
  try {
    checkHeader(line);
    return true;
  } catch (const DatabaseError&) {
    return false;
  }
}

void Database::readTail(std::string_view tail, bool isFirst) {
  // A write cut short leaves a line that does not decode. A line that does, complete but for a
  // missing or damaged line feed, is kept; the next write puts the line feed back.
  simdjson::dom::parser parser;
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}}) {
    if (cut >= tail.size())
      break;
    const std::string_view line = tail.substr(0, tail.size() - cut);
    DecodedLine record;
    if (!isFirst)
      record = decodeLine(*codec_, parser, line);
    const bool whole = isFirst ? isHeader(line) : !record.damaged && stores_.contains(record.store);
    if (whole) {
      if (!isFirst)
        fileLine(record.store, std::move(record.key), std::move(record.record));
      validBytes_ += line.size();
      dropTornTail_ = cut > 0;
      lineFeedMissing_ = true;
      ++lines_;
      return;
    }
  }
  if (isFirst) {
    // No readable header: whatever this is, it is not ours to replace.
    checkHeader(tail);
  }
  dropTornTail_ = true;
  logWarning("database " + path_.string() + ": dropping an incomplete last line");
}

void Database::fileLine(std::string_view store, std::string key,
                        std::optional<StoredRecord> record) {
  Records& records = stores_.find(store)->second;
  if (record) {
    record->revision = nextRevision_++;
    records.insert_or_assign(std::move(key), std::move(*record));
  } else {
    records.erase(key);
  }
}

void Database::load() {
  const std::string where = path_.string();
  fd_ = openLocked(path_, O_RDWR | O_CREAT | O_APPEND);
  // A compaction that a crash interrupted left its unfinished copy behind; the original is whole.
  std::filesystem::remove(compactionPath(path_));

  const std::string content = readAll(fd_, where);
  const std::size_t end = content.rfind('\n');
  validBytes_ = end == std::string::npos ? 0 : end + 1;
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < validBytes_;) {
    const std::size_t stop = content.find('\n', start);
    lines.emplace_back(content.data() + start, stop - start);
    start = stop + 1;
  }
  const std::string_view tail = std::string_view(content).substr(validBytes_);
  if (lines.empty()) {
    // A new file gets its header with the first write; opening alone never writes.
    if (!tail.empty())
      readTail(tail, true);
    return;
  }
  checkHeader(lines.front());
  lines.erase(lines.begin());

  std::vector<DecodedLine> decoded = decodeLines(*codec_, lines);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    DecodedLine& line = decoded[i];
    // Lines carry no MAC: a damaged one can decrypt to a store name this file does not hold.
    if (line.damaged || !stores_.contains(line.store)) {
      throw DatabaseError("cannot open database " + where + ": line " + std::to_string(i + 2) +
                          " is damaged");
    }
    fileLine(line.store, std::move(line.key), std::move(line.record));
  }
  lines_ = lines.size() + 1;
  if (!tail.empty())
    readTail(tail, false);
}

void Database::appendLines(const std::vector<std::string>& lines) {
  const std::string where = path_.string();
  if (dropTornTail_) {
    if (::ftruncate(fd_, static_cast<off_t>(validBytes_)) != 0) {
      throw DatabaseError(systemError("cannot repair database " + where));
    }
    dropTornTail_ = false;
  }
  std::string data;
  if (lineFeedMissing_)
    data.push_back('\n');
  if (lines_ == 0)
    data.append(encodeHeader()).push_back('\n');
  for (const auto& line : lines)
    data.append(line).push_back('\n');
  try {
    writeAll(fd_, data, where);
    syncFile(fd_, where);
  } catch (const DatabaseError&) {
    // Take back whatever part of the write reached the file; the records stay as they were.
    if (::ftruncate(fd_, static_cast<off_t>(validBytes_)) != 0)
      dropTornTail_ = true;
    throw;
  }
  validBytes_ += data.size();
  lines_ += lines.size() + (lines_ == 0 ? 1 : 0);
  lineFeedMissing_ = false;
}

void Database::commit(std::string_view store,
                      std::vector<std::pair<std::string, std::optional<Json>>> writes) {
  if (writes.empty())
    return;
  const auto held = stores_.find(store);
  if (held == stores_.end()) {
    // Written, such a line would make the file unreadable.
    throw std::invalid_argument("database " + path_.string() + " holds no store '" +
                                std::string(store) + "'");
  }
  struct Prepared {
    std::string key;
    std::optional<StoredRecord> record;
  };
  std::vector<Prepared> prepared;
  std::vector<std::string> lines;
  prepared.reserve(writes.size());
  lines.reserve(writes.size());
  for (auto& [key, value] : writes) {
    std::string head = "{\"store\":" + jsonQuoted(store) + ",\"key\":" + jsonQuoted(key);
    if (!value) {
      lines.push_back(codec_->encode(head + ",\"deleted\":true}"));
      prepared.push_back({key, std::nullopt});
      continue;
    }
    StoredRecord record;
    try {
      record.text = std::make_shared<const std::string>(value->dump());
    } catch (const Json::type_error& e) {
      throw std::invalid_argument(std::string("record is not storable: ") + e.what());
    }
    record.line = codec_->encode(head + ",\"value\":" + *record.text + "}");
    record.fields = indexFields(*value);
    lines.push_back(record.line);
    prepared.push_back({key, std::move(record)});
  }

  appendLines(lines);

  Records& records = held->second;
  const auto storeListeners = listeners_->byStore.find(store);
  const bool heard = storeListeners != listeners_->byStore.end() && !storeListeners->second.empty();
  ChangeBatch batch;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    Prepared& change = prepared[i];
    const auto existing = records.find(change.key);
    std::optional<Json> oldValue;
    if (heard && existing != records.end())
      oldValue = Json::parse(*existing->second.text);
    if (change.record) {
      change.record->revision = nextRevision_++;
      records.insert_or_assign(change.key, std::move(*change.record));
    } else if (existing != records.end()) {
      records.erase(existing);
    } else {
      continue;  // deleting what was not there changes nothing
    }
    if (heard)
      batch.push_back(RecordChange{change.key, std::move(oldValue), writes[i].second});
  }
  if (!heard || batch.empty())
    return;
  // Listeners may subscribe or unsubscribe while being told.
  const auto listeners = listeners_;
  std::vector<std::uint64_t> ids;
  for (const auto& entry : storeListeners->second)
    ids.push_back(entry.first);
  for (const std::uint64_t id : ids) {
    const auto& current = listeners->byStore[std::string(store)];
    const auto it = current.find(id);
    if (it == current.end())
      continue;
    const ChangeListener listener = it->second;
    listener(batch);
  }
}

const Database::Records* Database::findStore(std::string_view store) const {
  const auto it = stores_.find(store);
  return it == stores_.end() ? nullptr : &it->second;
}

std::optional<Json> Database::get(std::string_view store, std::string_view key) const {
  const Records* records = findStore(store);
  if (records == nullptr)
    return std::nullopt;
  const auto it = records->find(key);
  if (it == records->end())
    return std::nullopt;
  return Json::parse(*it->second.text);
}

bool Database::contains(std::string_view store, std::string_view key) const {
  const Records* records = findStore(store);
  return records != nullptr && records->find(key) != records->end();
}

void Database::put(std::string_view store, const std::string& key, const Json& value) {
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  writes.emplace_back(key, value);
  commit(store, std::move(writes));
}

void Database::putAll(std::string_view store,
                      const std::vector<std::pair<std::string, Json>>& records) {
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  writes.reserve(records.size());
  for (const auto& [key, value] : records)
    writes.emplace_back(key, value);
  commit(store, std::move(writes));
}

bool Database::remove(std::string_view store, const std::string& key) {
  if (!contains(store, key))
    return false;
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  writes.emplace_back(key, std::nullopt);
  commit(store, std::move(writes));
  return true;
}

void Database::clear(std::string_view store) {
  std::vector<std::pair<std::string, std::optional<Json>>> writes;
  for (const auto& key : keys(store))
    writes.emplace_back(key, std::nullopt);
  commit(store, std::move(writes));
}

std::size_t Database::count(std::string_view store) const {
  const Records* records = findStore(store);
  return records == nullptr ? 0 : records->size();
}

std::vector<std::string> Database::keys(std::string_view store) const {
  std::vector<std::string> result;
  if (const Records* records = findStore(store)) {
    result.reserve(records->size());
    for (const auto& entry : *records)
      result.push_back(entry.first);
  }
  return result;
}

void Database::forEach(std::string_view store,
                       const std::function<void(const RecordView&)>& visit) const {
  if (const Records* records = findStore(store)) {
    for (const auto& [key, record] : *records)
      visit(RecordView(key, record));
  }
}

std::vector<std::string> Database::findKeys(std::string_view store, const Finder& finder) const {
  const Records* records = findStore(store);
  if (records == nullptr)
    return {};
  std::vector<RecordView> matches;
  for (const auto& [key, record] : *records) {
    RecordView view(key, record);
    if (!finder.filter || finder.filter->matches(view))
      matches.push_back(view);
  }
  if (!finder.sortOrders.empty()) {
    // Stable, so equal records keep their key order.
    std::stable_sort(
        matches.begin(), matches.end(), [&finder](const RecordView& a, const RecordView& b) {
          for (const SortOrder& order : finder.sortOrders) {
            const FieldValue* left = a.field(order.path);
            const FieldValue* right = b.field(order.path);
            const bool leftNull = left == nullptr || std::holds_alternative<std::nullptr_t>(*left);
            const bool rightNull =
                right == nullptr || std::holds_alternative<std::nullptr_t>(*right);
            if (order.nullsLast && leftNull != rightNull)
              return rightNull;
            int result = compareFieldValues(left, right);
            if (!order.ascending)
              result = -result;
            if (result != 0)
              return result < 0;
          }
          return false;
        });
  }
  std::vector<std::string> result;
  const std::size_t first = std::min(finder.offset, matches.size());
  std::size_t last = matches.size();
  if (finder.limit)
    last = std::min(last, first + *finder.limit);
  result.reserve(last - first);
  for (std::size_t i = first; i < last; ++i)
    result.push_back(matches[i].key());
  return result;
}

Subscription Database::listen(std::string_view store, ChangeListener listener) {
  const std::uint64_t id = listeners_->nextId++;
  listeners_->byStore[std::string(store)].emplace(id, std::move(listener));
  return Subscription(
      [weak = std::weak_ptr<Listeners>(listeners_), store = std::string(store), id] {
        if (auto listeners = weak.lock())
          listeners->byStore[store].erase(id);
      });
}

bool Database::compact(bool force) {
  std::size_t live = 0;
  for (const auto& entry : stores_)
    live += entry.second.size();
  const std::size_t superseded = lines_ > live + 1 ? lines_ - live - 1 : 0;
  if (!force &&
      (superseded < kCompactMinSuperseded ||
       static_cast<double>(superseded) < kCompactMinShare * static_cast<double>(lines_))) {
    return false;
  }

  const std::filesystem::path temporary = compactionPath(path_);
  const std::string where = temporary.string();
  int fd = -1;
  try {
    fd = openLocked(temporary, O_RDWR | O_CREAT | O_TRUNC | O_APPEND);
    std::string data = encodeHeader();
    data.push_back('\n');
    for (const auto& [store, records] : stores_) {
      for (const auto& [key, record] : records)
        data.append(record.line).push_back('\n');
    }
    writeAll(fd, data, where);
    syncFile(fd, where);
    std::filesystem::rename(temporary, path_);
    syncFolder(path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path());
    ::close(fd_);
    fd_ = fd;
    validBytes_ = data.size();
    lines_ = live + 1;
    dropTornTail_ = false;
    lineFeedMissing_ = false;
  } catch (const std::exception& e) {
    if (fd >= 0 && fd != fd_)
      ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw DatabaseError(std::string("compaction failed: ") + e.what());
  }
  return true;
}

DatabaseStats Database::stats() const {
  DatabaseStats stats;
  for (const auto& entry : stores_)
    stats.records += entry.second.size();
  stats.lines = lines_;
  stats.bytes = validBytes_;
  return stats;
}

}  // namespace zorv
