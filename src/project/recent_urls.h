// The URL bar's list of recent addresses: at most five, newest typed first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessellan {

constexpr int kRecentUrlMax = 5;

// What a missing stored value reads as; such values are skipped.
extern const char* const kRecentUrlNone;  // "（なし）"

// Whether text begins with prefix, letters compared without regard to case
// (ASCII and full-width Latin letters), character by character so that the
// trail byte of a double-byte character is never folded.
bool BeginsWithIgnoringCase(std::string_view text, std::string_view prefix);

// The list as stored values "0".."4" give it: a value that is absent or reads
// "（なし）" is skipped, so a gap closes up.
std::vector<std::string> LoadRecentUrls(const std::vector<std::optional<std::string>>& stored);

// Enter in the URL box with typed in its edit field: the text goes to the top
// of the list only when no entry begins with it; the list then keeps its first
// five entries. Returns true when the list changed.
bool AddTypedUrl(std::vector<std::string>& list, const std::string& typed);

}  // namespace tessellan
