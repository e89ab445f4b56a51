#pragma once

// The small rules of a project file's text that its reader, its writer and its extension lines
// share: how numbers and paths are written and read. Internal to core-project.

#include <QByteArray>
#include <QString>
#include <charconv>
#include <string>
#include <string_view>

namespace qb {

// Numbers of the base format's lines are written the way "%f" writes them in the C locale,
// whatever the process locale is.
inline QByteArray fixed6(double v) { return QByteArray::number(v, 'f', 6); }
// Extension lines ("X ...") write numbers as "%.10g" does in the C locale.
inline QByteArray extensionNumber(double v) { return QByteArray::number(v, 'g', 10); }

// In the model a data path opens from the working directory, as the file dialogs give it; in
// the file it is relative to the project's folder, so that the project moves with its data.
QByteArray pathForFile(const QString& path, const QString& projectDir);
// The model's path for a stored one: found in the project's folder first, in the working
// directory second (older versions wrote paths relative to it); a file found in neither
// place is taken to belong in the project's folder.
QString pathFromFile(const std::string& text, const QString& projectDir);

// Reads numbers one after the other from a line, skipping blanks (and a '+') before each, in
// the C locale whatever the process locale is. A failed read fails every later one.
class Fields {
public:
    explicit Fields(std::string_view text)
        : m_p(text.data())
        , m_end(text.data() + text.size())
    { }

    Fields& integer(int& out) { return read(out); }
    Fields& number(double& out) { return read(out); }
    bool ok() const { return m_ok; }
    // Whether nothing but blanks follows what was read.
    bool atEnd() const;

private:
    template <typename T>
    Fields& read(T& out)
    {
        while (m_ok && m_p < m_end && (*m_p == ' ' || *m_p == '\t'))
            ++m_p;
        if (m_ok && m_p < m_end && *m_p == '+')
            ++m_p;
        T v{};
        const auto r = m_ok ? std::from_chars(m_p, m_end, v) : std::from_chars_result{m_p, std::errc::invalid_argument};
        if (r.ec != std::errc()) {
            m_ok = false;
            return *this;
        }
        out = v;
        m_p = r.ptr;
        return *this;
    }

    const char* m_p;
    const char* m_end;
    bool m_ok = true;
};

// The integer at the start of text.
inline bool leadingInt(std::string_view text, int& out) { return Fields(text).integer(out).ok(); }

// A whole word as a finite number, in the C locale ("1.5mm", "inf" and "nan" are none).
bool wordNumber(std::string_view word, double& out);

} // namespace qb
