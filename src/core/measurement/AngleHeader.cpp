/*
 * Turns column names and curve titles into angles, planes and column roles by breaking each name
 * into lower-case words, numbers and degree signs and matching the words against fixed lists.
 * splitName() does the breaking for readName(), which judges one angle name, and for columnRole(),
 * which looks for frequency or phase words. readAngleHeader() works in two passes: it first reads
 * the names, since a single level or phase name changes how degree names count, then groups the
 * columns by angle and plane. Nothing is kept between calls.
 */
#include "AngleHeader.h"

#include "ResponseStore.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qb {

namespace {

// What the words of one name say on their own. Degree is still undecided, because "deg" can be the
// unit of the angle or of a phase; readAngleHeader() settles it once the names are read.
enum class Role { Plain, Degree, Level, Phase };

struct ColumnName {
    double angle = 0.0;
    std::optional<Plane> plane; // when the name names one
    Role role = Role::Plain;
    bool numbered = true; // false: a level or phase name without a number (0 degrees when others have one)
};

// Plain range tests, so the locale plays no part and bytes from 0x80 up are neither digit nor
// letter.
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool oneOf(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// A degree sign (or the ordinal sign often typed for it) in UTF-8 or Latin-1 at s[i]; its
// length in bytes, 0 when none.
std::size_t degreeSign(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xB0 || c == 0xBA)
        return 1;
    // UTF-8 writes both signs as 0xC2 and a second byte; the bounds check keeps a name that ends
    // in 0xC2 from being read past its end.
    if (c == 0xC2 && i + 1 < s.size()) {
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (d == 0xB0 || d == 0xBA)
            return 2;
    }
    return 0;
}

// The words (lower case letters), numbers and degree signs of a name.
struct NameParts {
    std::vector<std::string> words;
    std::vector<double> numbers;
    bool degreeSign = false;
    bool other = false; // characters beyond ASCII that are no degree sign
    bool badNumber = false;
};

// One pass from left to right in which each branch moves i on by at least one byte. "7,5° H" gives
// the number 7.5, a degree sign and the word "h".
NameParts splitName(std::string_view s)
{
    NameParts parts;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // A sign counts only directly before a digit, so the hyphen in "On-Axis" separates words
        // while "H-30" gives -30.
        const bool signedNumber = (c == '-' || c == '+') && i + 1 < s.size() && isDigit(s[i + 1]);
        if (isDigit(c) || signedNumber) {
            std::string number;
            if (c == '-')
                number += c;
            // A plus is skipped without being stored, as std::from_chars accepts no leading plus.
            if (signedNumber)
                ++i;
            while (i < s.size() && isDigit(s[i]))
                number += s[i++];
            // A decimal comma becomes a point, the form std::from_chars reads. A digit must
            // follow, so the point of "30." is left as punctuation.
            if (i + 1 < s.size() && (s[i] == '.' || s[i] == ',') && isDigit(s[i + 1])) {
                number += '.';
                for (++i; i < s.size() && isDigit(s[i]); ++i)
                    number += s[i];
            }
            double v = 0.0;
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
            // The text is well formed by now, so what fails here is a value outside the range of
            // double; the flag makes readName() refuse the name.
            if (ec != std::errc() || end != number.data() + number.size())
                parts.badNumber = true;
            parts.numbers.push_back(v);
        } else if (isLetter(c)) {
            std::string word;
            // Setting bit 0x20 turns an ASCII capital into its small letter and leaves small
            // letters as they are.
            for (; i < s.size() && isLetter(s[i]); ++i)
                word += static_cast<char>(s[i] | 0x20);
            parts.words.push_back(word);
        } else if (const std::size_t n = degreeSign(s, i)) {
            parts.degreeSign = true;
            i += n;
        } else {
            // ASCII punctuation just separates, so "freq_hz" becomes two words; another byte from
            // 0x80 up is remembered and makes readName() refuse the name.
            parts.other = parts.other || static_cast<unsigned char>(c) >= 0x80;
            ++i; // blanks, brackets and other punctuation
        }
    }
    return parts;
}

// Reads one column name; false unless it holds at most one number, within +-360, and only
// known words. A name without a number must be "on axis" or say level or phase.
bool readName(std::string_view s, ColumnName& name)
{
    const NameParts parts = splitName(s);
    if (parts.other || parts.badNumber || parts.numbers.size() > 1)
        return false;
    bool degree = parts.degreeSign;
    bool level = false;
    bool phase = false;
    bool horizontal = false;
    bool vertical = false;
    bool on = false;
    bool axis = false;
    for (const std::string& word : parts.words) {
        if (oneOf(word, {"deg", "degs", "degree", "degrees"}))
            degree = true;
        else if (oneOf(word, {"db", "dbspl", "spl", "level", "lvl", "mag", "magnitude", "gain"}))
            level = true;
        else if (oneOf(word, {"phase", "ph"}))
            phase = true;
        else if (oneOf(word, {"h", "hor", "horiz", "horizontal"}))
            horizontal = true;
        else if (oneOf(word, {"v", "ver", "vert", "vertical"}))
            vertical = true;
        else if (oneOf(word, {"on", "onaxis"}))
            on = true, axis = axis || word == "onaxis";
        else if (word == "axis")
            axis = true;
        else if (!oneOf(word, {"angle", "polar", "at", "off"}))
            return false;
    }
    // "on" needs "axis" beside it, while "axis" may stand without "on", as in "30 off axis".
    if ((level && phase) || (horizontal && vertical) || (on && !axis))
        return false;
    if (parts.numbers.empty()) {
        if (!on && !level && !phase)
            return false;
        name.angle = 0.0;
        // "On axis" counts as a stated 0 degrees, whereas a bare "SPL" leaves this false, so that
        // a table of such names alone is not taken for angles.
        name.numbered = on;
    } else {
        // The name is written only past the last refusal, so a false return leaves it as it came.
        if (!(std::fabs(parts.numbers.front()) <= 360.0))
            return false;
        // The readers take angles from -180 to 360: -270 is the direction of 90.
        name.angle = parts.numbers.front() < -180.0 ? parts.numbers.front() + 360.0 : parts.numbers.front();
        name.numbered = true;
    }
    name.plane = horizontal ? std::optional<Plane>(Plane::H) : vertical ? std::optional<Plane>(Plane::V) : std::nullopt;
    // The order decides: "SPL 15°" is Level and "Phase 15°" is Phase, the degree sign then
    // belonging to the angle.
    name.role = level ? Role::Level : phase ? Role::Phase : degree ? Role::Degree : Role::Plain;
    return true;
}

} // namespace

bool readAngleTitle(std::string_view title, std::string& label, std::optional<Plane>& plane)
{
    ColumnName name;
    // "SPL" passes readName() but states no angle, so numbered turns it away. The label and plane
    // are set only on success.
    if (!readName(title, name) || !name.numbered || name.role == Role::Phase)
        return false;
    label = keys::angleLabel(name.angle);
    plane = name.plane;
    return true;
}

ColumnRole columnRole(std::string_view name)
{
    const NameParts parts = splitName(name);
    if (parts.words.empty() && !parts.degreeSign)
        return ColumnRole::Other;
    // A frequency needs every word to be a frequency word and no number; for a phase one matching
    // word is enough.
    bool frequency = !parts.words.empty() && parts.numbers.empty();
    bool phase = false;
    for (const std::string& word : parts.words) {
        frequency = frequency && oneOf(word, {"f", "freq", "frequency", "frequencies", "hz"});
        phase = phase || oneOf(word, {"phase", "ph", "arg", "deg", "degs", "degree", "degrees"});
    }
    if (frequency)
        return ColumnRole::Frequency;
    // "Angle" means a phase only as the sole word. A number rules the phase out: "Phase 15°" gives
    // Other here.
    phase = phase || parts.degreeSign || (parts.words.size() == 1 && parts.words.front() == "angle");
    return phase && parts.numbers.empty() ? ColumnRole::Phase : ColumnRole::Other;
}

AngleHeader readAngleHeader(const std::vector<std::string>& names, std::vector<AngleColumns>& columns, QString& problem)
{
    columns.clear();
    if (names.size() < 2)
        return AngleHeader::None;
    // Indexed like names; entry 0, the frequency column, keeps its defaults and is not looked at.
    std::vector<ColumnName> read(names.size());
    bool paired = false;
    bool numbered = false;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (!readName(names[i], read[i]))
            return AngleHeader::None;
        paired = paired || read[i].role == Role::Level || read[i].role == Role::Phase;
        numbered = numbered || read[i].numbered;
    }
    // Names without any angle ("SPL", "Phase") are a plain table.
    if (!numbered)
        return AngleHeader::None;
    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::string label = keys::angleLabel(read[i].angle);
        const std::optional<Plane> plane = read[i].plane;
        // Entries match on label and plane together, so "H 30" and "30" stay apart. New ones go to
        // the end, which keeps the order of first appearance.
        auto it = columns.begin();
        while (it != columns.end() && !(it->angle == label && it->plane == plane))
            ++it;
        if (it == columns.end())
            it = columns.insert(columns.end(), AngleColumns{label, plane, -1, -1});
        // With "0 dB;0 deg" paired is true, so column 1 becomes the level and column 2 the phase
        // of one entry; with "0deg;15deg" it is false and both are levels.
        const bool isPhase = paired && (read[i].role == Role::Phase || read[i].role == Role::Degree);
        int& slot = isPhase ? it->phase : it->level;
        // A filled slot means that two columns claim the same value, as "0 deg" and "-360 deg" do,
        // both being read as 0. The message counts columns from 1.
        if (slot >= 0) {
            problem =
                QStringLiteral("columns %1 and %2 both give the %3 at %4 degrees")
                    .arg(slot + 1)
                    .arg(i + 1)
                    .arg(isPhase ? QStringLiteral("phase") : QStringLiteral("level"), QString::fromStdString(label));
            columns.clear();
            return AngleHeader::Inconsistent;
        }
        slot = static_cast<int>(i);
    }
    // A level may lack a phase, but not the reverse. Each entry had a slot filled above, so one
    // without a level has a valid phase index to report.
    for (const AngleColumns& c : columns) {
        if (c.level < 0) {
            problem = QStringLiteral("column %1 gives a phase at %2 degrees but no column gives its level")
                          .arg(c.phase + 1)
                          .arg(QString::fromStdString(c.angle));
            columns.clear();
            return AngleHeader::Inconsistent;
        }
    }
    return AngleHeader::Angles;
}

} // namespace qb
