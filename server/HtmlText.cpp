/*
 * Turns text from records into pieces of markup and links, byte by byte, so multi-byte UTF-8
 * passes through EscapeHtml unchanged and comes out of EncodeUrlComponent as one %XX per byte.
 */
#include "server/HtmlText.h"

namespace kestrel::results {

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string EncodeUrlComponent(std::string_view text)
{
    constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char shifted right would index HEX out of bounds; 0xE2 gives 14
    // and 2, hence "%E2".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

}  // namespace kestrel::results
