#pragma once

#include <string>
#include <string_view>

namespace zorv {

// Turns each line of a database file into text and back.
class LineCodec {
 public:
  virtual ~LineCodec() = default;
  // The codec's name, checked against the file header so that a file is only opened with the
  // codec (and key) it was written with.
  virtual std::string signature() const = 0;
  virtual std::string encode(std::string_view jsonText) const = 0;
  // The JSON text of the line; text that does not decode comes back unchanged.
  virtual std::string decode(std::string_view line) const = 0;
  // The same, written into `text`: a caller decoding many lines reuses one buffer.
  virtual void decodeInto(std::string_view line, std::string& text) const { text = decode(line); }
};

// Lines as plain JSON text (the settings box of non-secret preferences).
class PlainLineCodec final : public LineCodec {
 public:
  std::string signature() const override { return "plain"; }
  std::string encode(std::string_view jsonText) const override { return std::string(jsonText); }
  std::string decode(std::string_view line) const override { return std::string(line); }
  void decodeInto(std::string_view line, std::string& text) const override { text.assign(line); }
};

}  // namespace zorv
