// Output file-name templates: the variables %Y, %M, %D (race date), %P
// (racecourse), %K (meeting) and %N (day), their check and their expansion.
#include <algorithm>
#include <vector>

#include "output/file_name.h"
#include "project/messages.h"
#include "readings/racecourse.h"
#include "text/cp932.h"

namespace tessellan {

namespace {

// One "%" sequence found by the template scan: the letter and selector
// characters after the "%" (each empty when the text ends before it).
struct Sequence {
    std::string_view letter;
    std::string_view selector;
};

// Walks the "%" sequences of a text the way both the check and the expansion do:
// after each "%" the scan resumes three characters on, so "%%Y1" holds only the
// sequence "%%Y".
class SequenceScan {
public:
    explicit SequenceScan(std::string_view text) : text_(text) {}

    bool Next(Sequence& seq) {
        std::size_t at = FindText(text_, "%", pos_);
        if (at == std::string_view::npos) return false;
        std::size_t p = at + 1;
        seq.letter = Take(p);
        seq.selector = Take(p);
        pos_ = p;
        return true;
    }

private:
    std::string_view Take(std::size_t& p) const {
        if (p >= text_.size()) return std::string_view();
        std::size_t n = CharLen(text_, p);
        std::string_view ch = text_.substr(p, n);
        p += n;
        return ch;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

struct LetterRule {
    const char* letter;
    const char* selectors;  // allowed single-byte selectors
    const char* message;
};

const LetterRule kRules[] = {
    {"Y", "1234", "%Yの指定は%Y1、%Y2、%Y3、%Y4の中から選択して下さい"},
    {"M", "123", "%Mの指定は%M1、%M2、%M3の中から選択して下さい"},
    {"D", "123", "%Dの指定は%D1、%D2、%D3の中から選択して下さい"},
    {"P", "1234N", "%Pの指定は%P1、%P2、%P3、%P4、%PNの中から選択して下さい"},
    {"K", "1234", "%Kの指定は%K1、%K2、%K3、%K4の中から選択して下さい"},
    {"N", "1234", "%Nの指定は%N1、%N2、%N3、%N4の中から選択して下さい"},
};

const LetterRule* RuleFor(std::string_view letter) {
    for (const LetterRule& r : kRules)
        if (letter == r.letter) return &r;
    return nullptr;
}

bool SelectorAllowed(const LetterRule& rule, std::string_view selector) {
    if (selector.size() != 1) return false;
    for (const char* s = rule.selectors; *s; ++s)
        if (selector[0] == *s) return true;
    return false;
}

// A two-character text without its leading "0" (the second character is kept).
std::string WithoutLeadingZero(const std::string& s) {
    if (s.size() >= 2 && s[0] == '0') return s.substr(1);
    return s;
}

// Far longer than any path a file system accepts: an expansion that grows
// beyond it stops there (the name then fails to open like any bad name).
constexpr std::size_t kLongestExpansion = 65536;

// Every occurrence of from in text replaced by to, in one pass: what was put
// in is never searched again, and the text is copied once, not per occurrence.
// False when the text grew beyond kLongestExpansion (the rest is left as it was).
bool ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t done = 0;
    std::size_t pos = 0;
    bool within = true;
    while ((pos = FindText(text, from, pos)) != std::string::npos) {
        out.append(text, done, pos - done);
        out.append(to);
        pos += from.size();
        done = pos;
        if (out.size() > kLongestExpansion) {
            within = false;
            break;
        }
    }
    if (done == 0 && out.empty()) return true;
    out.append(text, done, std::string::npos);
    text = std::move(out);
    return within && text.size() <= kLongestExpansion;
}

// The expansion of one variable, or false when letter and selector form none.
bool Expansion(const RunContext& doc, char letter, char selector, std::string& out) {
    switch (letter) {
        case 'Y':
            switch (selector) {
                case '1': out = doc.m_strIdYear2; return true;
                case '2': out = ToFullWidth(doc.m_strIdYear2); return true;
                case '3': out = doc.m_strIdYear; return true;
                case '4': out = ToFullWidth(doc.m_strIdYear); return true;
            }
            return false;
        case 'M':
        case 'D': {
            const std::string& v = letter == 'M' ? doc.m_strIdMonth : doc.m_strIdDay;
            switch (selector) {
                case '1': out = v; return true;
                case '2': out = ToFullWidth(v); return true;
                case '3': out = WithoutLeadingZero(v); return true;
            }
            return false;
        }
        case 'P': {
            const Racecourse* course = RacecourseByCode(IntValue(doc.m_strIdCourse));
            switch (selector) {
                case '1': out = course ? course->kanji : ""; return true;
                case '2': out = course ? course->name : ""; return true;
                case '3': out = doc.m_strIdCourse.size() >= 2 ? doc.m_strIdCourse.substr(1, 1) : ""; return true;
                case '4': out = doc.m_strIdCourse; return true;
                case 'N': out = course ? course->romaji : ""; return true;
            }
            return false;
        }
        case 'K':
        case 'N': {
            const std::string& v = letter == 'K' ? doc.m_strIdKai : doc.m_strIdNichi;
            std::string hex = Format("%X", static_cast<unsigned>(IntValue(v)));
            switch (selector) {
                case '1': out = hex; return true;
                case '2': out = ToFullWidth(hex); return true;
                case '3': out = v; return true;
                case '4': out = WithoutLeadingZero(v); return true;
            }
            return false;
        }
    }
    return false;
}

}  // namespace

bool ValidateFileNameTemplate(std::string_view tmpl, MessageSink& sink) {
    SequenceScan scan(tmpl);
    Sequence seq;
    while (scan.Next(seq)) {
        // A "%" in the last or next-to-last place is no variable.
        if (seq.selector.empty()) continue;
        const LetterRule* rule = RuleFor(seq.letter);
        if (rule && !SelectorAllowed(*rule, seq.selector)) {
            sink.Show(rule->message);
            return false;
        }
    }
    return true;
}

std::string ExpandFileName(const RunContext& doc, std::string_view text, ExpandPass pass) {
    std::string result(text);
    if (result.size() > kLongestExpansion) return result;
    std::vector<std::string> replaced;
    SequenceScan scan(text);
    Sequence seq;
    while (scan.Next(seq)) {
        if (seq.letter.size() != 1 || seq.selector.size() != 1) continue;
        char letter = seq.letter[0];
        bool dateLetter = letter == 'Y' || letter == 'M' || letter == 'D';
        bool blockLetter = letter == 'P' || letter == 'K' || letter == 'N';
        if (!dateLetter && !(blockLetter && pass == ExpandPass::Block)) continue;
        std::string value;
        if (!Expansion(doc, letter, seq.selector[0], value)) continue;
        std::string variable = "%" + std::string(seq.letter) + std::string(seq.selector);
        // Each variable is replaced once everywhere; replacing it again for
        // its next occurrence would expand a value that holds the variable
        // itself over and over, doubling the name each time.
        if (std::find(replaced.begin(), replaced.end(), variable) != replaced.end()) continue;
        replaced.push_back(variable);
        // Values that hold variables themselves (never a value of a real run)
        // would otherwise multiply the length with every variable.
        if (!ReplaceAll(result, variable, value)) break;
    }
    return result;
}

bool AcceptOutputSettings(const ProjectRecord& rec, int slot, MessageSink& sink) {
    if (slot < 0 || slot >= kIndexCount) return false;
    if (!ValidateFileNameTemplate(rec.m_strOutDayTemplate[slot], sink)) return false;
    if (SlotWritesKaiNichiOff(rec, slot)) sink.Show(kMsgKaiNichiOff);
    return true;
}

}  // namespace tessellan
