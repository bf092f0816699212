#pragma once
// UTF-8 text helpers. Every length, index and slice counts Unicode code points,
// and case and character classes follow Unicode, as the typist may use any alphabet.
#include <string>
#include <string_view>
#include <vector>

namespace ks {

std::u32string decode_utf8(std::string_view s);  // invalid bytes become U+FFFD
// Offset of the first byte that does not begin a valid UTF-8 sequence; npos when none.
std::size_t find_invalid_utf8(std::string_view s);
std::string encode_utf8(std::u32string_view s);
std::string encode_utf8(char32_t cp);

std::size_t text_length(std::string_view s);
// Code point at index i (negative counts from the end, as Python); empty when out of range.
std::string char_at(std::string_view s, long long i);
// Python s[start:end] with code-point indices; negative indices count from the end.
std::string slice(std::string_view s, long long start, long long end);
std::string slice_from(std::string_view s, long long start);

bool is_space(char32_t cp);  // Python str.isspace for one character
std::string strip(std::string_view s);
std::string lstrip(std::string_view s);
std::string rstrip(std::string_view s);

std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
bool is_letter(char32_t cp);
bool is_digit(char32_t cp);
bool is_alpha(std::string_view s);   // non-empty and all letters
bool is_digits(std::string_view s);  // non-empty and all digits
bool is_upper(std::string_view s);   // Python str.isupper
bool is_lower(std::string_view s);   // Python str.islower

bool starts_with(std::string_view s, std::string_view prefix);
bool ends_with(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view part);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// Python str.split() with no argument: runs of white space separate, no empty parts.
std::vector<std::string> split_whitespace(std::string_view s);
std::string replace_all(std::string s, std::string_view from, std::string_view to);
// The longest beginning of s that fits in max_bytes and ends on a character boundary.
std::string_view truncate_utf8(std::string_view s, std::size_t max_bytes);

}  // namespace ks
