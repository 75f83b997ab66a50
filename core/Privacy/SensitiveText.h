#pragma once
// The small text tests that keep the sensitive-text classifier honest (folding look-alike letters
// to ASCII, the Luhn test, placeholder and code detection, entropy, random-secret detection), and
// what is kept and shown of a finding: its keyed fingerprint and its partly hidden label.
//
// "Character" here is a user-perceived character (a grapheme cluster); letter, number, upper and
// lower case are the Unicode properties of its first code point, so digits of every script count.
// Every function is pure and safe on any thread; texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Privacy/SensitiveKind.h"

namespace vx::SensitiveText {

// Replaces each look-alike code unit (Cyrillic and Greek letters shaped like Latin ones, dashes,
// the fullwidth low line, …) by its ASCII twin, unit for unit: the UTF-16 length never changes, so
// ranges found in the result are ranges of the input. A pure-ASCII text comes back untouched.
std::string foldLookAlikes(std::string_view text);
void foldLookAlikes(std::u16string& text);
// The number of look-alike pairs the folding knows.
std::size_t lookAlikeCount();

// The Luhn check of a string of digits (of any script); false when a character is not a whole
// number, true for the empty string.
bool luhn(std::string_view digits);

// Whether the text written after a password caption is a real value, not a placeholder ("none",
// "changeme"), an environment reference ("${…}") or code (a call, an index, a dotted path).
bool looksLikeValue(std::string_view value);

// Shannon entropy in bits per character.
double entropy(std::string_view text);

// Whether a long run of key-like characters looks machine-made: long enough, of mixed classes,
// not a hexadecimal digest, URL, path, dotted name, file name, date or words run together, and of
// entropy at least 3.6 bits.
bool looksRandom(std::string_view run);

// The text with Unicode white space (line breaks included) trimmed from both ends.
std::string_view trimmed(std::string_view text);

// --- What is kept and shown of a finding ---

// Bytes of the per-installation key made for fingerprints.
constexpr std::size_t kFingerprintKeyBytes = 32;

// The fingerprint stored instead of the text: HMAC-SHA-256 of the trimmed value (nothing else
// normalised) under the installation's key, as 64 lowercase hexadecimal digits. Keyed, so that a
// short value (a PIN, a phone number) cannot be found again by hashing guesses.
std::string hash(std::string_view value, std::span<const std::uint8_t> key);

// The caption shown for a finding, with most of it hidden ("j•••@e•••.com", "•••• 4242",
// "sk-ant-…Qx9z"); a secret shows none of its characters.
std::string label(std::string_view value, SensitiveKind kind);

// The public starts of vendor keys that a label may show, longest first where one begins another.
std::span<const std::string_view> publicPrefixes();

}  // namespace vx::SensitiveText
