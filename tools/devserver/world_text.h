// Text the world sends: ANSI colour sequences (one code per sequence, as the
// client's display reads them), the echo control bytes, and the in-band tags.
#pragma once

#include <string>
#include <string_view>

namespace ansi {
inline constexpr const char* reset = "\x1b[0m";
inline constexpr const char* bright = "\x1b[1m";
inline constexpr const char* red = "\x1b[31m";
inline constexpr const char* green = "\x1b[32m";
inline constexpr const char* yellow = "\x1b[33m";
inline constexpr const char* cyan = "\x1b[36m";
inline constexpr const char* white = "\x1b[37m";
}  // namespace ansi

// IAC DONT ECHO: the client hides what is typed next (a password).
inline const std::string echo_off = std::string("\xff\xfe\x01", 3);
// IAC DO ECHO: typed text is visible again.
inline const std::string echo_on = std::string("\xff\xfd\x01", 3);

// ";sNAME;DATA;eNAME;" — the data must not contain ";" (it would end the tag early).
std::string tagged(std::string_view name, std::string_view data);
// ";tNAME;"
std::string simple_tag(std::string_view name);
// Doubles every ";" so player-typed text shows as typed instead of opening a tag.
std::string escape_semicolons(std::string_view text);
// Doubles every "~" for channel messages, where "~" starts a colour code.
std::string escape_tildes(std::string_view text);
// Length of the valid UTF-8 sequence at the start of text, or 0.
size_t utf8_sequence_length(std::string_view text);
// Replaces every byte that is not part of valid UTF-8 with "?" (protobuf refuses such string fields).
std::string valid_utf8(std::string_view text);
// Drops control bytes (and 255, the telnet escape) from text a player typed.
std::string printable(std::string_view text);
