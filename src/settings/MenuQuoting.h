#pragma once
#include <string>

// Quoting of a path for the formats the file-manager entries use. Callers
// check with the Can* functions first: a path a format cannot carry is never
// quoted into it.

// Absolute, non-empty, and free of control characters (a newline would end a
// line of every format we write).
bool CanCarryInScript(const std::string& path);
// What desktop entries and XML also need: valid UTF-8 and no '%', which
// their command lines reserve for field codes.
bool CanCarryInEntry(const std::string& path);

// One shell word: 'text', with each ' written as '\''.
std::string ShellSingleQuote(const std::string& text);
// One argument of a desktop-entry Exec line: in double quotes, with a
// backslash before each double quote, backquote, dollar sign and backslash.
// The Exec value still needs DesktopStringValue.
std::string DesktopExecArgument(const std::string& text);
// A desktop-entry string value: each backslash doubled.
std::string DesktopStringValue(const std::string& text);
// Text for XML content or attribute values.
std::string XmlEscape(const std::string& text);
