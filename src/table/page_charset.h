// Reading a web page's bytes: which charset they are in and their text as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tessellan {

// The converter name for a charset label as pages write it ("Shift_JIS",
// "x-sjis", "euc-jp", "utf-8", ...); "" for a label nobody knows.
// Shift_JIS, Windows-31J and CP932 all give code page 932.
std::string CharsetFromLabel(std::string_view label);

// The charset a <meta> element declares within the first 1024 bytes (charset
// attribute, or http-equiv="Content-Type" with a content naming one), read as
// browsers read it before parsing; "" when none is found.
std::string PrescanMetaCharset(std::string_view bytes);

// The charset of a page: from a byte order mark, else from a <meta>
// declaration the bytes do not contradict, else detected from the bytes.
std::string DetectPageCharset(std::string_view bytes);
// The same for bytes that came with a charset label from the server (the
// charset parameter of the response's Content-Type): after a byte order mark,
// that label stands where the <meta> declaration would, and is checked against
// the bytes the same way. An empty or unknown label reads as none.
std::string DetectPageCharset(std::string_view bytes, std::string_view transportLabel);

// The charset parameter of a Content-Type value ("text/html; charset=Shift_JIS"
// gives "Shift_JIS"); "" when there is none.
std::string CharsetFromContentType(std::string_view contentType);

// The page's text as UTF-8 (a byte order mark dropped; undecodable bytes as U+FFFD).
std::string DecodePageToUtf8(std::string_view bytes);
std::string DecodePageToUtf8(std::string_view bytes, std::string_view transportLabel);

}  // namespace tessellan
