/*
 * Checks the EPUB writer from the finished archive down to its parts. Whole books are built in
 * memory, read back through libzip and compared by entry name, compression, mode and content,
 * while package and navigation documents are parsed with pugixml. Cover data URIs, the page
 * template and the HTML to XHTML conversion are also called directly with small inputs. The tests
 * share helpers but no mutable state, so they can run in any order, and the table-driven ones put
 * the row's name or input in the failure message.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <pugixml.hpp>
#include <regex>
#include <string>
#include <vector>

#include "documents/base64.h"
#include "import_export/epub_build.h"
#include "import_export/epub_builder.h"
#include "import_export/epub_defs.h"
#include "import_export/epub_image.h"
#include "import_export/navigation_builder.h"
#include "import_export/package_builder.h"
#include "import_export/xhtml_fragment.h"
#include "import_export/zip_archive.h"

namespace zorv {
namespace {

// Serves as the cover in the archive tests; the stored entry must equal its decoded bytes.
constexpr const char* kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg"
    "==";

// Adds the newline that ends a Delta line, so callers pass bare text.
DropDoc textDrop(std::string title, const std::string& text) {
  DropDoc drop;
  drop.title = std::move(title);
  drop.body = {Json{{"insert", text + "\n"}}};
  return drop;
}

// One unpacked archive member. The method is the zip compression method, and the mode is the Unix
// file mode taken from the external attributes.
struct Entry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t mode = 0;
  std::string bytes;
};

// Unpacks the members in archive order, which the container test relies on. If the archive cannot
// be opened, the failure is recorded and the result is empty, so callers that index into it must
// check the size first.
std::vector<Entry> entries(const std::string& epub) {
  zip_error_t error;
  zip_error_init(&error);
  // The zero tells libzip not to free the buffer: the bytes still belong to the caller and must
  // outlive the archive handle.
  zip_source_t* source = zip_source_buffer_create(epub.data(), epub.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  EXPECT_NE(archive, nullptr);
  std::vector<Entry> result;
  for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t status;
    zip_stat_index(archive, index, 0, &status);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    // Unix tools keep the file mode in the upper 16 bits of the external attributes, so 0x81A40000
    // shifted right by 16 gives 0x81A4, which is 0100644 in octal. The string is sized to the
    // uncompressed length beforehand, because zip_fread writes straight into it.
    Entry entry{status.name, status.comp_method, attributes >> 16, std::string(status.size, '\0')};
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    zip_fread(file, entry.bytes.data(), status.size);
    zip_fclose(file);
    result.push_back(std::move(entry));
  }
  // Closes the archive without trying to write anything back.
  zip_discard(archive);
  return result;
}

// Unpacks the whole archive on each call and moves the wanted content out of that temporary list.
// A missing name records a failure and returns an empty string, so the calling test goes on and
// may report further mismatches.
std::string entry(const std::string& epub, const std::string& name) {
  for (Entry& e : entries(epub)) {
    if (e.name == name)
      return std::move(e.bytes);
  }
  ADD_FAILURE() << "no entry " << name;
  return {};
}

// Keeps document order, which the manifest and spine checks depend on. A child without the
// attribute adds an empty string rather than being skipped, so it shows up as a mismatch.
std::vector<std::string> attributeList(const pugi::xml_node& parent, const char* child,
                                       const char* attribute) {
  std::vector<std::string> values;
  for (const pugi::xml_node& node : parent.children(child))
    values.push_back(node.attribute(attribute).value());
  return values;
}

// The 28 bytes compared at offset 30 are the 8-byte name "mimetype" and the 20-byte media type.
// They meet there only if the entry comes first, is stored uncompressed and has no extra field,
// since a local zip header has 30 fixed bytes before the name.
TEST(EpubContainerTest, EntriesInOrderMimetypeFirstAndStored) {
  const std::vector<DropDoc> drops{textDrop("One", "a"), textDrop("Two", "b")};
  const std::string png = std::string("data:image/png;base64,") + kPngBase64;
  const std::string plain = buildEpub({"A"}, drops, "Book");
  const std::string covered = buildEpub({"A"}, drops, "Book", {.coverImage = png});
  const std::vector<Entry> plainEntries = entries(plain);
  ASSERT_EQ(plainEntries.size(), 7u);
  // Chapter pages are named by a hash, so the names are read from the plain book, where they
  // follow the three fixed entries. The same names are then expected in the covered book: adding a
  // cover must not rename chapters.
  const std::string first = plainEntries[3].name;
  const std::string second = plainEntries[4].name;
  EXPECT_TRUE(std::regex_match(first, std::regex("EPUB/xhtml/[0-9a-f]+\\.xhtml"))) << first;
  const struct {
    const char* name;
    const std::string& epub;
    std::vector<std::string> names;
  } cases[] = {
      {"no cover",
       plain,
       {"mimetype", "META-INF/container.xml", "EPUB/package.opf", first, second, "EPUB/styles.css",
        "EPUB/nav.xhtml"}},
      {"cover",
       covered,
       {"mimetype", "META-INF/container.xml", "EPUB/package.opf", first, second, "EPUB/styles.css",
        "EPUB/images/cover.png", "EPUB/xhtml/00-title.xhtml", "EPUB/nav.xhtml"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const Entry& e : entries(c.epub)) {
      names.push_back(e.name);
      // Octal for a regular file that its owner may write and everyone may read.
      EXPECT_EQ(e.mode, 0100644u) << c.name << " " << e.name;
      // The codec stores an empty entry (the style sheet) whatever the method.
      if (e.name == "mimetype" || !e.bytes.empty()) {
        EXPECT_EQ(e.method, e.name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE)
            << c.name << " " << e.name;
      }
    }
    EXPECT_EQ(names, c.names) << c.name;
    // Readers recognise the file by these bytes right after the first local header.
    EXPECT_EQ(c.epub.substr(30, 28), "mimetypeapplication/epub+zip") << c.name;
    EXPECT_EQ(entry(c.epub, "META-INF/container.xml"), EpubBuilder::kContainerXml);
  }
  EXPECT_EQ(entry(covered, "EPUB/images/cover.png"), *decodeBase64(kPngBase64));
}

TEST(EpubPackageTest, ManifestAndSpineWithAndWithoutCover) {
  const std::vector<DropDoc> drops{textDrop("One", "a"), textDrop("Two", "b")};
  const std::string png = std::string("data:image/png;base64,") + kPngBase64;
  // The rows separate two things: the navigation document is listed in the manifest even when it
  // is not in the spine, and a cover adds both an image item and a page item. A cover that cannot
  // be decoded must give the same package as no cover at all.
  const struct {
    const char* name;
    EpubOptions options;
    std::vector<std::string> manifest;  // after the chapters
    std::vector<std::string> spineBefore, spineAfter;
  } cases[] = {
      {"plain", {}, {"nav", "css"}, {}, {}},
      {"navigation in spine", {.navigationInSpine = true}, {"nav", "css"}, {}, {"nav"}},
      {"cover",
       {.coverImage = png, .navigationInSpine = true},
       {"nav", "css", "cover-image", "cover-image-page"},
       {"cover-image-page"},
       {"nav"}},
      {"undecodable cover", {.coverImage = "data:image/png;base64,@@@@"}, {"nav", "css"}, {}, {}},
  };
  for (const auto& c : cases) {
    const std::string opf = entry(buildEpub({"A"}, drops, "Book", c.options), "EPUB/package.opf");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(opf.c_str())) << c.name;
    const pugi::xml_node package = document.child("package");
    std::vector<std::string> manifest = attributeList(package.child("manifest"), "item", "id");
    // Guards the iterator arithmetic below, which would run past the end with fewer than two
    // items.
    ASSERT_GE(manifest.size(), 2u) << c.name;
    const std::vector<std::string> chapters(manifest.begin(), manifest.begin() + 2);
    EXPECT_TRUE(chapters[0].starts_with("ch_") && chapters[1].starts_with("ch_")) << c.name;
    EXPECT_EQ(std::vector<std::string>(manifest.begin() + 2, manifest.end()), c.manifest) << c.name;
    // The expected reading order is put together around the real chapter ids. For the cover row it
    // becomes cover-image-page, first chapter, second chapter, nav.
    std::vector<std::string> spine = c.spineBefore;
    spine.insert(spine.end(), chapters.begin(), chapters.end());
    spine.insert(spine.end(), c.spineAfter.begin(), c.spineAfter.end());
    EXPECT_EQ(attributeList(package.child("spine"), "itemref", "idref"), spine) << c.name;
  }
}

TEST(EpubPackageTest, MetadataAndItemAttributes) {
  // The empty author list and the two absent values exercise the defaults: a stock creator, a
  // generated identifier and no description element.
  EpubBook book{.metadata = Metadata::create("T & <t>", {}, std::nullopt, "en", std::nullopt)};
  book.addChapter("C", "<p>x</p>");
  // The cover is set directly, bypassing the data URI checks, so its bytes need not be a real
  // image. The extension of the looked-up type gives the name cover.jpeg expected below.
  book.coverImage = EpubImage{"bytes", *ImageMimeType::byType("image/jpeg")};
  // The 999 milliseconds show that the time is cut to whole seconds: 13:05:09.999 must be written
  // as 13:05:09Z, where rounding would give 13:05:10Z.
  const auto modified = std::chrono::sys_days{std::chrono::year{2025} / 2 / 3} +
                        std::chrono::hours{13} + std::chrono::minutes{5} + std::chrono::seconds{9} +
                        std::chrono::milliseconds{999};
  const std::string opf = PackageBuilder(book, modified).build();
  EXPECT_TRUE(opf.starts_with("<?xml version=\"1.0\"?>\n<package ")) << opf;
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(opf.c_str()));
  const pugi::xml_node package = document.child("package");
  EXPECT_STREQ(package.attribute("xmlns").value(), "http://www.idpf.org/2007/opf");
  EXPECT_STREQ(package.attribute("unique-identifier").value(), "pub-identifier");
  const pugi::xml_node metadata = package.child("metadata");
  // The identifier is generated, so only its form can be checked: the fixed 4 is the UUID version,
  // and one of 8, 9, a or b marks the variant.
  EXPECT_TRUE(std::regex_match(
      metadata.child_value("dc:identifier"),
      std::regex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_STREQ(metadata.child_value("dc:title"), "T & <t>");
  EXPECT_STREQ(metadata.child_value("dc:creator"), "Epub Builder");
  EXPECT_TRUE(metadata.child("dc:description").empty());
  EXPECT_STREQ(
      metadata.find_child_by_attribute("meta", "property", "dcterms:modified").child_value(),
      "2025-02-03T13:05:09Z");
  // Attributes in the order id, href, media-type, then properties only when present.
  const std::string encoded = entry(EpubBuilder::encode(book), "EPUB/package.opf");
  // Searched in the raw text, because comparing parsed attributes by name would not notice a
  // change in their order or spacing.
  for (const char* item :
       {"<item id=\"css\" href=\"styles.css\" media-type=\"text/css\" />",
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
        "properties=\"nav\" />",
        "<item id=\"cover-image\" href=\"images/cover.jpeg\" media-type=\"image/jpeg\" "
        "properties=\"cover-image\" />",
        "<item id=\"cover-image-page\" href=\"xhtml/00-title.xhtml\" "
        "media-type=\"application/xhtml+xml\" />"}) {
    EXPECT_NE(encoded.find(item), std::string::npos) << item << "\n" << encoded;
  }
}

// The media type must match exactly, letter case included, and the payload must be non-empty,
// well-formed base64: AAE is refused for its length, AA EC for the space, and a second comma is
// not accepted either.
TEST(EpubImageTest, DataUriRules) {
  const std::string png(*decodeBase64(kPngBase64));
  const struct {
    std::string uri;
    const char* extension;  // none: no cover
  } cases[] = {
      {"data:image/png;base64,AAEC", "png"},
      {"data:image/jpeg;base64,AAEC", "jpeg"},
      {"data:image/gif;base64,AAEC", "gif"},
      {"data:image/svg+xml;base64,AAEC", "svg"},
      {"data:image/webp;base64,AAEC", "webp"},
      {"data:image/bmp;base64,AAEC", nullptr},
      {"data:image/jpg;base64,AAEC", nullptr},
      {"data:IMAGE/PNG;base64,AAEC", nullptr},
      {"data:image/png,AAEC", nullptr},
      {"image/png;base64,AAEC", nullptr},
      {" data:image/png;base64,AAEC", nullptr},
      {"data:image/png;base64,AAEC,AAEC", nullptr},
      {"data:image/png;base64", nullptr},
      {"data:image/png;base64,", nullptr},
      {"data:image/png;base64,AAE", nullptr},
      {"data:image/png;base64,AA EC", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<EpubImage> image = epubImageFromDataUri(c.uri);
    if (c.extension == nullptr) {
      EXPECT_FALSE(image) << c.uri;
      continue;
    }
    ASSERT_TRUE(image) << c.uri;
    EXPECT_EQ(image->kind.extension, c.extension);
    // AAEC decodes to the three bytes 0, 1 and 2. The explicit length is needed because the
    // leading zero byte would otherwise end the literal at once.
    EXPECT_EQ(image->bytes, std::string("\0\1\2", 3));
  }
}

// The limit applies to the decoded bytes, not to the longer base64 text: exactly kMaxCoverBytes is
// accepted and one byte more is refused. The filler is no real PNG, so this also relies on the
// content not being inspected.
TEST(EpubImageTest, CoverOfTenMegabytesAtMost) {
  const auto uriOf = [](std::size_t size) {
    return "data:image/png;base64," + encodeBase64(std::string(size, 'x'));
  };
  EXPECT_TRUE(epubImageFromDataUri(uriOf(kMaxCoverBytes)));
  EXPECT_FALSE(epubImageFromDataUri(uriOf(kMaxCoverBytes + 1)));
  // Too large a cover is left out; the book is still written.
  const std::string epub =
      buildEpub({"A"}, {textDrop("T", "x")}, "B", {.coverImage = uriOf(kMaxCoverBytes + 1)});
  for (const Entry& e : entries(epub))
    EXPECT_FALSE(e.name.starts_with("EPUB/images/")) << e.name;
}

// The title appears twice in a page, in the head and in the heading, and both must be escaped
// alike, with the slash as &#47; and the apostrophe as &#39;.
TEST(EpubPageTest, TitleEscapedInPageAndNavigation) {
  EXPECT_EQ(EpubDefs::bodyToXhtml("<p>b</p>", "a<b/c & \"d\" 'e'>", "ch_1"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n  <head>\n  <meta charset=\"utf-8\"/>\n"
            "  <title>a&lt;b&#47;c &amp; &quot;d&quot; &#39;e&#39;&gt;</title>\n"
            "  <link rel=\"stylesheet\" href=\"../styles.css\"/>\n</head>\n<body>\n"
            "  <h1 id=\"ch_1\">a&lt;b&#47;c &amp; &quot;d&quot; &#39;e&#39;&gt;</h1>\n"
            "  <p>b</p>\n</body>\n</html>\n");
  // Without the third argument the heading carries no id attribute.
  EXPECT_NE(EpubDefs::bodyToXhtml("", "t").find("<h1>t</h1>"), std::string::npos);

  const std::string epub = buildEpub({"A"}, {textDrop("x < y / z", "b")}, "Book");
  pugi::xml_document nav;
  ASSERT_TRUE(nav.load_string(entry(epub, "EPUB/nav.xhtml").c_str()));
  // Parsing undoes the escaping, so the link text is compared with the original title, whereas the
  // page further down is searched as raw text and needs the escaped form.
  const pugi::xml_node link = nav.first_element_by_path("html/body/nav/ol/li/a");
  EXPECT_STREQ(link.child_value(), "x < y / z");
  // The link leads to the chapter's heading.
  const std::string href = link.attribute("href").value();
  // The part before the # is relative to the navigation document, which lies in EPUB/, hence the
  // prefix. The part after it must be the id of the heading on that page.
  const std::string page = entry(epub, "EPUB/" + href.substr(0, href.find('#')));
  EXPECT_NE(page.find("<h1 id=\"" + href.substr(href.find('#') + 1) + "\">x &lt; y &#47; z</h1>"),
            std::string::npos)
      << page;
}

TEST(EpubNavigationTest, TitleOnlyWhenNotBlank) {
  // An absent title and one of spaces only both leave the heading out. Otherwise the surrounding
  // white space is trimmed, so "  Contents \n" becomes "Contents".
  for (const auto& [title, heading] :
       std::vector<std::pair<std::optional<std::string>, const char*>>{
           {std::nullopt, nullptr}, {"  ", nullptr}, {"  Contents \n", "Contents"}}) {
    EpubBook book{.metadata = Metadata::create("B", {"A"}, "id", "en", std::nullopt),
                  .navigationTitle = title};
    book.addChapter("C", "");
    pugi::xml_document nav;
    ASSERT_TRUE(nav.load_string(NavigationBuilder(book).build().c_str()));
    const pugi::xml_node h1 = nav.first_element_by_path("html/body/nav/h1");
    if (heading == nullptr) {
      EXPECT_TRUE(h1.empty());
    } else {
      EXPECT_STREQ(h1.child_value(), heading);
      EXPECT_STREQ(h1.attribute("class").value(), "title");
    }
  }
}

// Equal chapters share a hash, yet each gets a page and an id of its own.
TEST(EpubChapterTest, RepeatedChaptersGetUniquePagesAndIds) {
  EpubBook book{.metadata = Metadata::create("B", {}, "id", "en", std::nullopt)};
  // The differing chapter sits between equal ones to show that the suffix counts chapters with the
  // same hash, not positions: the fourth chapter is the third "Same" and ends in -3.
  for (const char* title : {"Same", "Same", "Other", "Same"})
    book.addChapter(title, "<p>text</p>");
  std::vector<std::string> ids;
  for (const EpubChapter& chapter : book.chapters)
    ids.push_back(chapter.id());
  // Drops the three characters of "ch_". The first chapter with a given hash has no suffix, so
  // what remains is the bare hash.
  const std::string hash = ids[0].substr(3);
  EXPECT_EQ(ids[1], "ch_" + hash + "-2");
  EXPECT_EQ(ids[3], "ch_" + hash + "-3");
  EXPECT_NE(ids[2].substr(3), hash);
  // The suffix belongs to the id only; the hash of a repeated chapter stays the same.
  EXPECT_EQ(book.chapters[1].hash(), book.chapters[0].hash());
  // Deterministic: the same chapter hashes the same in another book.
  EXPECT_EQ(EpubChapter("Same", "<p>text</p>").id(), ids[0]);
  // A title and body that only join to the same text differ.
  EXPECT_NE(EpubChapter("ab", "c").hash(), EpubChapter("a", "bc").hash());

  // The book has no cover, so no title page is added to this folder and the count is that of the
  // chapters alone.
  std::vector<std::string> pages;
  for (const Entry& e : entries(EpubBuilder::encode(book))) {
    if (e.name.starts_with("EPUB/xhtml/"))
      pages.push_back(e.name);
  }
  EXPECT_EQ(pages.size(), 4u);
}

// The conversion follows HTML nesting as well as XML syntax: in the first row the <hr> ends the
// open paragraph, so it comes out after </p>, and the stray closing tag leaves no empty paragraph
// behind. Named and numeric entities become plain characters, except where XML needs the escape.
TEST(XhtmlFragmentTest, RendererHtmlBecomesBookXhtml) {
  // In the row of forbidden characters the literal is split because a hex escape takes in all hex
  // digits after it: "\x01b" would be read as one escape. The bytes EF BF BF are U+FFFF in UTF-8,
  // which XML does not allow.
  const struct {
    const char* name;
    // In addresses a valid escape such as %20 is kept, while a percent sign without two hex digits
    // is itself escaped, so %zz becomes %25zz. Other characters that a URI may not hold, including
    // Cyrillic letters, are written as percent-encoded UTF-8 bytes.
    std::string html;
    // Links with a refused or in-page target lose their tag but keep their text. Images and frames
    // from outside become links to their address, and inside an existing link just the address as
    // text, since anchors must not nest. Embedded data images stay. A right-to-left direction
    // moves from the style to the dir attribute, and a left-to-right one is dropped as the
    // default.
    std::string xhtml;
  } cases[] = {
      {"void elements closed", "<p>a<br>b<hr></p>", "<p>a<br/>b</p><hr/>"},
      {"entities as characters", "<p>a&nbsp;b&#039;c&#x2F;&amp;&lt;</p>",
       "<p>a\u00a0b'c/&amp;&lt;</p>"},
      {"attribute quoted and escaped", "<td colspan=3 title='a\"b'>x</td>",
       "<td colspan=\"3\" title=\"a&quot;b\">x</td>"},
      {"characters XML forbids",
       "<p>a\x01"
       "b\x0b"
       "c\xef\xbf\xbf</p>",
       "<p>abc</p>"},
      {"direction as attribute", "<p style=\"direction:rtl; text-align:inherit\">r</p>",
       "<p dir=\"rtl\" style=\"text-align:inherit\">r</p>"},
      {"only direction", "<p style=\"direction:ltr\">l</p>", "<p>l</p>"},
      {"link kept", "<a href=\"https://e.org/\" target=\"_blank\">e</a>",
       "<a href=\"https://e.org/\" target=\"_blank\">e</a>"},
      {"address made a valid URI",
       "<a href=\"https://e.org/q?a=&lt;c&gt;&amp;d=&quot;e&quot; f%20g%zz\">t</a>",
       "<a href=\"https://e.org/q?a=%3Cc%3E&amp;d=%22e%22%20f%20g%25zz\">t</a>"},
      {"non-ASCII address", "<a href=\"https://e.org/путь\">t</a>",
       "<a href=\"https://e.org/%D0%BF%D1%83%D1%82%D1%8C\">t</a>"},
      {"unsafe link unwrapped", "<a href=\"unsafe:javascript:x\">js</a> <a href=\"#t\">in</a>",
       "js in"},
      {"outside image as link", "<p><img src=\"https://e.org/a.png\"/></p>",
       "<p><a href=\"https://e.org/a.png\">https://e.org/a.png</a></p>"},
      {"outside image inside a link",
       "<a href=\"https://x.org/\"><img width=\"1\" src=\"https://e.org/b.png\"/></a>",
       "<a href=\"https://x.org/\">https://e.org/b.png</a>"},
      {"embedded image kept", "<img src=\"data:image/png;base64,AAEC\"/>",
       "<img src=\"data:image/png;base64,AAEC\"/>"},
      {"frame as link", "<iframe frameborder=\"0\" src=\"https://v.org/e\"></iframe>",
       "<a href=\"https://v.org/e\">https://v.org/e</a>"},
      {"code keeps its lines", "<pre>a\n\n  b &lt; c</pre>", "<pre>a\n\n  b &lt; c</pre>"},
      {"table of a list",
       "<table>\n <tr><td><a href=\"https://e.org\"><h4>T</h4></a></td></tr>\n"
       "</table>\n",
       "<table>\n <tr><td><a href=\"https://e.org\"><h4>T</h4></a></td></tr>\n</table>\n"},
      {"comment dropped", "<p>a<!-- c -->b</p>", "<p>ab</p>"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    const std::string xhtml = htmlToXhtml(c.html);
    EXPECT_EQ(xhtml, c.xhtml) << c.name;
    pugi::xml_document document;
    // A fragment may have several top-level nodes or none, so it is wrapped in one root element
    // before the XML parser sees it.
    EXPECT_TRUE(document.load_string(("<body>" + xhtml + "</body>").c_str())) << c.name;
  }
}

}  // namespace
}  // namespace zorv
