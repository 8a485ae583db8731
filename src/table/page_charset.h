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

// The label pages and browsers write for a converter name: CP932 is
// "Shift_JIS", EUC-JP-MS "EUC-JP", CP1252 "windows-1252"; others as named.
std::string CharsetLabel(std::string_view converterName);

// How a page's bytes are read, against what the page says of itself: the
// charset they are in (DetectPageCharset) and the one its <meta> declares
// ("" for none), as converter names and as labels.
struct PageCharsetReading {
    std::string charset;
    std::string declared;
    std::string charsetLabel;
    std::string declaredLabel;
    // The page declares a charset its bytes are not in: a browser going by
    // the declaration reads another text than the batch.
    bool Mislabeled() const { return !declared.empty() && declared != charset; }
};
PageCharsetReading ReadPageCharset(std::string_view bytes);

// The page's text as UTF-8 (a byte order mark dropped; undecodable bytes as U+FFFD).
std::string DecodePageToUtf8(std::string_view bytes);
std::string DecodePageToUtf8(std::string_view bytes, std::string_view transportLabel);

}  // namespace tessellan
