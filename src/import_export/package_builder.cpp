/*
 * Writes the OPF package document of a book as indented XML. build creates the root and lets
 * metadata, manifest and spine append their sections to it before the tree is saved. Ids are
 * copied as the book gives them, so the book has to supply manifest items and spine references
 * that match.
 */
#include "import_export/package_builder.h"

#include <cstdio>
#include <ctime>
#include <pugixml.hpp>
#include <sstream>

namespace zorv {

PackageBuilder::PackageBuilder(const EpubBook& book, std::chrono::system_clock::time_point modified)
    : book_(book), modified_(modified) {}

std::string PackageBuilder::modifiedText(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  // The literal Z is right because gmtime_r broke the time down as UTC. The text takes 20
  // characters, so the 32-byte buffer has room for it and its terminator.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string PackageBuilder::build() const {
  pugi::xml_document document;
  document.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
  pugi::xml_node package = document.append_child("package");
  package.append_attribute("xmlns") = "http://www.idpf.org/2007/opf";
  package.append_attribute("version") = "3.0";
  package.append_attribute("unique-identifier") = "pub-identifier";
  // The package format expects the sections in this order.
  metadata(package);
  manifest(package);
  spine(package);
  std::ostringstream out;
  document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

void PackageBuilder::metadata(pugi::xml_node& package) const {
  const Metadata& data = book_.metadata;
  pugi::xml_node metadata = package.append_child("metadata");
  metadata.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  pugi::xml_node identifier = metadata.append_child("dc:identifier");
  // Must equal the unique-identifier attribute that build puts on the root, which refers to this
  // element by id.
  identifier.append_attribute("id") = "pub-identifier";
  identifier.text() = data.identifier.c_str();
  // The format requires a title, so a missing one gives an empty element, whereas a missing
  // description gives none.
  metadata.append_child("dc:title").text() = data.title.value_or("").c_str();
  if (data.description)
    metadata.append_child("dc:description").text() = data.description->c_str();
  metadata.append_child("dc:language").text() = data.language.c_str();
  for (const std::string& creator : data.creators)
    metadata.append_child("dc:creator").text() = creator.c_str();
  pugi::xml_node modified = metadata.append_child("meta");
  modified.append_attribute("property") = "dcterms:modified";
  modified.text() = modifiedText(modified_).c_str();
}

void PackageBuilder::manifest(pugi::xml_node& package) const {
  pugi::xml_node manifest = package.append_child("manifest");
  for (const ManifestItem& item : book_.manifest) {
    pugi::xml_node node = manifest.append_child("item");
    node.append_attribute("id") = item.id.c_str();
    node.append_attribute("href") = item.href.c_str();
    node.append_attribute("media-type") = item.mediaType.c_str();
    if (item.properties)
      node.append_attribute("properties") = item.properties->c_str();
  }
}

// Reading order is the book's own spine items, then its chapters, then the navigation page if it
// is wanted there.
void PackageBuilder::spine(pugi::xml_node& package) const {
  pugi::xml_node spine = package.append_child("spine");
  for (const SpineItem& item : book_.spine)
    spineItem(spine, item.idref);
  for (const EpubChapter& chapter : book_.chapters)
    spineItem(spine, chapter.id());
  // The reference resolves through the manifest, so the book must list the navigation page there
  // under the id "nav".
  if (book_.navigationInSpine)
    spineItem(spine, "nav");
}

void PackageBuilder::spineItem(pugi::xml_node& spine, const std::string& idref) {
  spine.append_child("itemref").append_attribute("idref") = idref.c_str();
}

}  // namespace zorv
