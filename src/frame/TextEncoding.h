// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows-1252 and UTF-8: conversion both ways, validity, and the case of the code page's letters.
// Text is UTF-8 inside the program; Windows-1252 is met only at file boundaries.
#include <string>
#include <string_view>

namespace nimbora {

// Windows-1252 bytes to UTF-8 (the five undefined bytes map to U+0081 etc., as Windows does).
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; characters the code page cannot hold become '?'. Invalid UTF-8 bytes
// are taken as Windows-1252 bytes.
std::string Utf8ToCp1252(std::string_view utf8);
// Whether every character of the UTF-8 text has a Windows-1252 byte.
bool FitsCp1252(std::string_view utf8);
// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// Turns bytes that may be invalid UTF-8 into valid UTF-8 (invalid bytes read as Windows-1252).
std::string SanitizeUtf8(std::string_view bytes);
// A text from outside (a server's answer) made fit for a terminal or a log line: valid UTF-8 as
// SanitizeUtf8 makes it, every control character (C0, DEL, C1; among them the escape that starts
// a terminal's control sequences and the line breaks) a blank.
std::string PrintableText(std::string_view bytes);
// UTF-8 to UTF-16LE bytes (no terminator); invalid UTF-8 bytes read as Windows-1252.
std::string Utf8ToUtf16LE(std::string_view utf8);
// UTF-16LE bytes to UTF-8; an unpaired surrogate becomes U+FFFD, an odd last byte is dropped.
std::string Utf16LEToUtf8(std::string_view bytes);

// Lower and upper case of a UTF-8 text for the letters of Windows-1252 (as the German system
// compares names); other characters stay.
std::string AnsiLowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);

} // namespace nimbora
