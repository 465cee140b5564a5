#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The regular sans font a Word document embeds (Roboto from fonts-roboto): read from its Debian
// path, else looked for under the "fonts" folders of the XDG data directories. Read once per
// process; none when it is nowhere, and documents are then written without an embedded font.
const std::optional<std::string>& embeddedSansFont();

// The font key of an embedded font, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": taken from the
// font's SHA-256, so the same font always gives the same document.
std::string docxFontKey(std::string_view font);

// The font as Word embeds it (an .odttf part): its first 32 bytes XORed with the key's 16 bytes
// in reverse order, twice over. The same call turns an embedded font back.
std::string obfuscateDocxFont(std::string_view font, std::string_view fontKey);

}  // namespace zorv
