// Conversions between the program's code page 932 texts and Qt's strings.
#pragma once

#include <QString>
#include <QUrl>
#include <string>

#include "text/cp932.h"

inline QString ToQ(const std::string& cp932) {
    const std::u16string u = tessellan::Cp932ToUtf16(cp932);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

inline std::string FromQ(const QString& s) {
    return tessellan::Utf16ToCp932(
        std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())));
}

// An address as the program keeps it: readable where code page 932 can hold
// every character, otherwise percent-encoded so that nothing is lost.
inline std::string UrlToText(const QUrl& url) {
    const QString pretty = url.toString();
    if (ToQ(FromQ(pretty)) == pretty) return FromQ(pretty);
    return FromQ(QString::fromLatin1(url.toEncoded()));
}
