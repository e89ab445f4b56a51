#include "AngleHeader.h"

#include "ResponseStore.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qb {

namespace {

enum class Role { Plain, Degree, Level, Phase };

struct ColumnName {
    double angle = 0.0;
    bool vertical = false;
    Role role = Role::Plain;
};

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
    if (c == 0xC2 && i + 1 < s.size()) {
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (d == 0xB0 || d == 0xBA)
            return 2;
    }
    return 0;
}

// Reads one column name; false unless it holds exactly one number within +-360 and only
// known words.
bool readName(std::string_view s, ColumnName& name)
{
    int numbers = 0;
    bool degree = false;
    bool level = false;
    bool phase = false;
    bool horizontal = false;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const bool signedNumber = (c == '-' || c == '+') && i + 1 < s.size() && isDigit(s[i + 1]);
        if (isDigit(c) || signedNumber) {
            std::string number;
            if (c == '-')
                number += c;
            if (signedNumber)
                ++i;
            while (i < s.size() && isDigit(s[i]))
                number += s[i++];
            if (i + 1 < s.size() && (s[i] == '.' || s[i] == ',') && isDigit(s[i + 1])) {
                number += '.';
                for (++i; i < s.size() && isDigit(s[i]); ++i)
                    number += s[i];
            }
            double v = 0.0;
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
            if (ec != std::errc() || end != number.data() + number.size() || !(std::fabs(v) <= 360.0))
                return false;
            name.angle = v;
            ++numbers;
        } else if (isLetter(c)) {
            std::string word;
            for (; i < s.size() && isLetter(s[i]); ++i)
                word += static_cast<char>(s[i] | 0x20);
            if (oneOf(word, {"deg", "degs", "degree", "degrees"}))
                degree = true;
            else if (oneOf(word, {"db", "dbspl", "spl", "level", "lvl", "mag", "magnitude", "gain"}))
                level = true;
            else if (oneOf(word, {"phase", "ph"}))
                phase = true;
            else if (oneOf(word, {"h", "hor", "horiz", "horizontal"}))
                horizontal = true;
            else if (oneOf(word, {"v", "ver", "vert", "vertical"}))
                name.vertical = true;
            else if (!oneOf(word, {"angle", "polar", "at", "off", "axis"}))
                return false;
        } else if (const std::size_t n = degreeSign(s, i)) {
            degree = true;
            i += n;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        } else {
            ++i; // blanks, brackets and other punctuation
        }
    }
    if (numbers != 1 || (level && phase) || (horizontal && name.vertical))
        return false;
    name.role = level ? Role::Level : phase ? Role::Phase : degree ? Role::Degree : Role::Plain;
    return true;
}

} // namespace

AngleHeader readAngleHeader(const std::vector<std::string>& names, std::vector<AngleColumns>& columns,
                            QString& problem)
{
    columns.clear();
    if (names.size() < 2)
        return AngleHeader::None;
    std::vector<ColumnName> read(names.size());
    bool paired = false;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (!readName(names[i], read[i]))
            return AngleHeader::None;
        paired = paired || read[i].role == Role::Level || read[i].role == Role::Phase;
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::string label = keys::angleLabel(read[i].angle);
        const char plane = read[i].vertical ? 'v' : 'h';
        auto it = columns.begin();
        while (it != columns.end() && !(it->angle == label && it->plane == plane))
            ++it;
        if (it == columns.end())
            it = columns.insert(columns.end(), AngleColumns{label, plane, -1, -1});
        const bool isPhase = paired && (read[i].role == Role::Phase || read[i].role == Role::Degree);
        int& slot = isPhase ? it->phase : it->level;
        if (slot >= 0) {
            problem = QStringLiteral("columns %1 and %2 both give the %3 at %4 degrees")
                          .arg(slot + 1)
                          .arg(i + 1)
                          .arg(isPhase ? QStringLiteral("phase") : QStringLiteral("level"),
                               QString::fromStdString(label));
            columns.clear();
            return AngleHeader::Inconsistent;
        }
        slot = static_cast<int>(i);
    }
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
