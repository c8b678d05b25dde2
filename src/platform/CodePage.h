#pragma once
#include <cstddef>
#include <string>

// The locale's multibyte character set stands in for the ANSI code page.
// It is taken from the locale once (after setlocale), and tests may set
// another one ("GBK", "UTF-8"). The C/POSIX locale's ASCII counts as UTF-8.
std::string ActiveCodePage();
// An empty name goes back to the locale's character set.
void SetActiveCodePage(const std::string& codepage);

// The text in the given character set; characters it cannot represent become
// "?". An unknown character set falls back to UTF-8.
std::string ToCodePage(const std::u16string& text, const std::string& codepage);
// ToCodePage with the active code page.
std::string ToAnsi(const std::u16string& text);
// The text's UTF-16 code units, low byte first.
std::string ToUtf16Le(const std::u16string& text);
// Bytes of the ANSI form up to its first zero byte.
std::size_t AnsiByteCount(const std::u16string& text);
