/*
 * Decides whether a path fits a menu format and escapes it for that format. The checks build on
 * each other: an entry demands all that a script does, and more. The escapers work byte by byte,
 * check nothing themselves and can be chained, the innermost format first: a desktop Exec value
 * takes DesktopExecArgument and then DesktopStringValue.
 */
#include "settings/MenuQuoting.h"

namespace {

// Where char is signed, bytes from 0x80 up are negative; without the cast every non-ASCII name
// would count as holding a control character.
bool HasControlCharacter(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char lead = byte(i);
        std::size_t length;
        char32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            // Left over are stray continuation bytes (0x80 to 0xBF), 0xC0 and 0xC1, which could
            // only start overlong forms, and 0xF5 up, which lie past U+10FFFF.
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop reads past it.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

} // namespace

bool CanCarryInScript(const std::string& path) {
    return !path.empty() && path.front() == '/' && !HasControlCharacter(path);
}

bool CanCarryInEntry(const std::string& path) {
    return CanCarryInScript(path) && IsValidUtf8(path) && path.find('%') == std::string::npos;
}

std::string ShellSingleQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: a'b becomes 'a'\''b'. Empty text gives '', still one word.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// With the second pass of DesktopStringValue, a$b becomes "a\$b" and then "a\\$b"; the reader
// undoes the two layers in reverse.
std::string DesktopExecArgument(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string DesktopStringValue(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else
            escaped += c;
    }
    return escaped;
}

// Input characters are each seen once, so the & of an entity just added is not escaped again.
std::string XmlEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
