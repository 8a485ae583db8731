// The markup MyHTML misreads, mended before it is parsed so that MyHTML
// builds the tree the tokenizer's rules (which gumbo and browsers follow) build.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "table/myhtml/myhtml_tree.h"
#include "text/ascii.h"

namespace tessellan {

namespace {

bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f'; }

// Where "</" + name (any case) + a tag-ending character occurs at or after from; npos if never.
std::size_t FindEndTag(std::string_view s, std::size_t from, std::string_view name) {
    for (std::size_t at = s.find("</", from); at != std::string_view::npos; at = s.find("</", at + 2)) {
        std::size_t k = 0;
        while (k < name.size() && at + 2 + k < s.size() && AsciiLower(s[at + 2 + k]) == name[k]) ++k;
        std::size_t after = at + 2 + k;
        if (k == name.size() && after < s.size() && (IsTagSpace(s[after]) || s[after] == '/' || s[after] == '>'))
            return at;
    }
    return std::string_view::npos;
}

constexpr std::string_view kEmptyComment = "<!---->";

// Whether mended text ending so would read otherwise with more text after it:
// a '<' as its last character, or '&' and then letters, digits or '#' only.
bool JoinsWhatFollows(std::string_view out) {
    std::size_t k = out.size();
    while (k > 0 && (IsAsciiAlpha(out[k - 1]) || (out[k - 1] >= '0' && out[k - 1] <= '9') || out[k - 1] == '#')) --k;
    if (k == 0) return false;
    return out[k - 1] == '&' || (k == out.size() && out[k - 1] == '<');
}

// Whether raw text that runs to the end of the page ends where the tokenizer
// is still reading a possible end tag: a '<', or "</" and letters only.
bool EndsInEndTagOpen(std::string_view raw) {
    if (!raw.empty() && raw.back() == '<') return true;
    std::size_t k = raw.size();
    while (k > 0 && IsAsciiAlpha(raw[k - 1])) --k;
    return k >= 2 && raw[k - 2] == '<' && raw[k - 1] == '/';
}

// Whether the text, which starts with "<!", opens a bogus comment rather than
// a comment, a doctype or a CDATA section.
bool OpensBogusComment(std::string_view rest) {
    if (rest.substr(2, 2) == "--" || rest.substr(2, 7) == "[CDATA[") return false;
    std::string_view word = rest.substr(2, 7);
    return !(word.size() == 7 && std::equal(word.begin(), word.end(), "doctype",
                                            [](char a, char b) { return AsciiLower(a) == b; }));
}

}  // namespace

bool BreaksOutOfForeignContent(std::string_view name, bool endTag, std::string_view attributes) {
    if (endTag) return name == "br" || name == "p";
    static const char* const kBreakers[] = {
        "b",  "big", "blockquote", "body", "br",   "center", "code",    "dd",   "div",    "dl",   "dt",   "em",
        "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr",     "i",     "img",  "li",     "listing", "menu",
        "meta", "nobr", "ol",  "p",   "pre",  "ruby", "s",      "small",   "span", "strong", "strike", "sub", "sup",
        "table", "tt",  "u",   "ul",  "var"};
    for (const char* b : kBreakers)
        if (name == b) return true;
    if (name != "font") return false;
    const std::string lower = AsciiLowerCase(attributes);
    return lower.find("color") != std::string::npos || lower.find("face") != std::string::npos ||
           lower.find("size") != std::string::npos;
}

// The scan follows the tokenizer only as far as telling markup from raw text,
// comments, tags and quoted attribute values, where all of these are literal.
std::string MendForMyHtml(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    int foreign = 0;    // open SVG and MathML elements, whose STYLE and TITLE hold markup
    bool inSelect = false;
    std::size_t i = 0;  // s[0, i) is done
    // Text in markup up to end: a NUL there is dropped, as the tree builder
    // drops it (MyHTML loses text next to it), but in SVG and MathML it reads as U+FFFD.
    auto text = [&](std::size_t end) {
        while (const void* nul = std::memchr(s.data() + i, '\0', end - i)) {
            std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nul) - s.data());
            out.append(s.data() + i, at - i);
            if (foreign > 0) out += "\xEF\xBF\xBD";
            i = at + 1;
        }
        out.append(s.data() + i, end - i);
        i = end;
    };
    auto verbatim = [&](std::size_t end) {
        end = std::min(end, s.size());
        out.append(s.data() + i, end - i);
        i = end;
    };
    // A tag up to end: a NUL in its name or attributes reads as U+FFFD.
    auto tag = [&](std::size_t end) {
        end = std::min(end, s.size());
        for (; i < end; ++i) {
            if (s[i] == '\0') out += "\xEF\xBF\xBD";
            else out += s[i];
        }
    };
    while (i < s.size()) {
        std::size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) {
            text(s.size());
            break;
        }
        text(lt);
        std::string_view rest = s.substr(i);
        if (rest.size() == 1) {
            out += "&lt;";
            break;
        }
        if (rest.substr(0, 3) == "</>") {
            // The tokenizer reads "</>" as nothing at all: it goes. An empty
            // comment in its place is not invisible in a table, where it
            // splits the text moved out before the table, and its white
            // space stays in the table. Only where the text before it would
            // join what follows into a tag or a character reference ("<</>b",
            // "&am</>p;") does an empty comment keep them apart.
            if (JoinsWhatFollows(out)) out += kEmptyComment;
            i += 3;
        } else if (rest.substr(0, 4) == "<!--") {
            // "<!-->" and "<!--->" close at once; otherwise up to "-->" or "--!>".
            std::size_t end = i + 4;
            if (rest.substr(4, 1) == ">") end = i + 5;
            else if (rest.substr(4, 2) == "->") end = i + 6;
            else {
                std::size_t a = s.find("-->", i + 4), b = s.find("--!>", i + 4);
                end = std::min(a == std::string_view::npos ? s.size() : a + 3,
                               b == std::string_view::npos ? s.size() : b + 4);
            }
            verbatim(end);
        } else if (rest.size() > 1 && (IsAsciiAlpha(rest[1]) || (rest[1] == '/' && rest.size() > 2 && IsAsciiAlpha(rest[2])))) {
            bool endTag = rest[1] == '/';
            std::size_t k = i + (endTag ? 2 : 1);
            std::string name;
            while (k < s.size() && !IsTagSpace(s[k]) && s[k] != '/' && s[k] != '>') name += AsciiLower(s[k++]);
            // Attributes up to the tag's '>': a value in quotes is skipped whole.
            while (k < s.size() && s[k] != '>') {
                if (s[k++] != '=') continue;
                while (k < s.size() && IsTagSpace(s[k])) ++k;
                if (k < s.size() && (s[k] == '"' || s[k] == '\'')) {
                    std::size_t close = s.find(s[k], k + 1);
                    k = close == std::string_view::npos ? s.size() : close + 1;
                }
            }
            if (k >= s.size()) {
                // The tag is cut off by the end of the text: dropped, so a '<'
                // of text before it is now the last character.
                if (!out.empty() && out.back() == '<') out.replace(out.size() - 1, 1, "&lt;");
                break;
            }
            bool selfClosing = s[k - 1] == '/';
            const std::size_t nameEnd = i + (endTag ? 2 : 1) + name.size();
            if (foreign > 0 && BreaksOutOfForeignContent(name, endTag, s.substr(nameEnd, k - nameEnd)))
                foreign = 0;
            tag(k + 1);
            if (name == "svg" || name == "math") {
                if (endTag) foreign = std::max(0, foreign - 1);
                else if (!selfClosing) ++foreign;
                continue;
            }
            // In a SELECT the tree builder ignores other start tags but SCRIPT
            // and TEMPLATE, so their text stays markup; TEXTAREA, INPUT and
            // KEYGEN close the SELECT.
            if (name == "select") inSelect = !endTag;
            else if (name == "textarea" || name == "input" || name == "keygen") inSelect = false;
            if (endTag || foreign > 0 || (inSelect && name != "script")) continue;
            if (name == "plaintext") {
                verbatim(s.size());
            } else if (name == "script" || name == "style" || name == "textarea" || name == "title" ||
                       name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes") {
                const std::size_t from = i, end = FindEndTag(s, i, name);
                verbatim(end);
                // Raw text (but a script's) running to the end of the page
                // that ends in what could still be an end tag: MyHTML drops
                // all of it when an end tag of another element stood in it
                // ("<xmp>a</b>b<"). The element's own end tag after it keeps
                // that text as it is and closes the element where the end of
                // the page would.
                if (end == std::string_view::npos && name != "script" && EndsInEndTagOpen(s.substr(from)))
                    out += "</" + name + ">";
            }
        } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' || rest[1] == '/')) {
            // A doctype or bogus comment, up to the next '>'.
            std::size_t end = s.find('>', i + 2);
            end = end == std::string_view::npos ? s.size() : end + 1;
            if (rest[1] == '!' && OpensBogusComment(rest)) {
                out += kEmptyComment;
                i = end;
            } else {
                verbatim(end);
            }
        } else {
            out += rest[1] == '\0' ? "&lt;" : "<";
            ++i;
        }
    }
    return out;
}

bool MyHtmlMisreads(std::string_view s) {
    std::size_t lt = s.rfind('<'), gt = s.rfind('>');
    if (lt != std::string_view::npos && (gt == std::string_view::npos || lt > gt)) return true;
    if (std::memchr(s.data(), '\0', s.size())) return true;
    // One look at every '<' for "</>" and "<!".
    for (std::size_t at = s.find('<'); at != std::string_view::npos; at = s.find('<', at + 1)) {
        std::string_view rest = s.substr(at);
        if (rest.substr(0, 3) == "</>" || (rest.substr(0, 2) == "<!" && OpensBogusComment(rest))) return true;
    }
    return false;
}

}  // namespace tessellan
