#pragma once

#include "InputFile.h"

#include <cstddef>
#include <string_view>
#include <vector>

class QIODevice;

namespace qb {

// Splits the text of an open device into whole lines of up to maxLine bytes. A line ends at
// LF, CR LF or a lone CR; the end is not part of the line. The device is read in blocks, so
// memory stays small however long the file is, and no line is copied.
class LineScanner {
public:
    explicit LineScanner(QIODevice& device, std::size_t maxLine = MaxLineBytes);

    // The next line, valid until the next call; false at the end of the input, after a read
    // error or at a line longer than maxLine (then failed() is true, and tooLong() for the
    // latter: line lineNumber() + 1 is the long one).
    bool next(std::string_view& line);
    // 1-based number of the line last returned.
    int lineNumber() const { return m_line; }
    bool failed() const { return m_failed; }
    bool tooLong() const { return m_tooLong; }
    std::size_t maxLine() const { return m_maxLine; }

private:
    // Moves the unread rest to the front and appends the next block; sets m_atEnd at the end.
    void fill();

    QIODevice& m_device;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0; // first unread byte
    std::size_t m_end = 0; // one past the last byte read
    std::size_t m_scanned = 0; // bytes after m_begin known to hold no line end
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_tooLong = false;
    std::size_t m_maxLine;
    bool m_skipLf = false; // the last line ended with CR: an LF right after it belongs to it
    int m_line = 0;
};

} // namespace qb
