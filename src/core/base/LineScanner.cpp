/*
 * Cuts a device's bytes into lines that are views into one buffer. next() searches the unread
 * range from m_begin to m_end and calls fill() when it holds no line end, then searches again.
 * Since fill() moves the bytes and may reallocate the buffer, a view does not outlast the next
 * call.
 */
#include "LineScanner.h"

#include <QIODevice>
#include <cstring>

namespace qb {

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

LineScanner::LineScanner(QIODevice& device, std::size_t maxLine)
    : m_device(device)
    , m_buffer(BlockSize)
    , m_maxLine(maxLine)
{ }

bool LineScanner::next(std::string_view& line)
{
    if (m_failed)
        return false;
    for (;;) {
        // The LF of a CR LF pair may arrive only with the next block, so the flag waits until a
        // byte is there to test.
        if (m_skipLf && m_begin < m_end) {
            if (m_buffer[m_begin] == '\n')
                ++m_begin;
            m_skipLf = false;
        }
        const char* begin = m_buffer.data() + m_begin;
        const char* from = begin + m_scanned;
        const std::size_t left = m_end - m_begin - m_scanned;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', left));
        const char* stop = lf ? lf : from + left;
        // The search for CR stops at the LF, so the earlier of the two ends the line. In
        // "ab\r\ncd" the line is "ab", m_begin becomes 3, and the next call skips the LF at 3.
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(stop - from)));
        const char* eol = cr ? cr : lf;
        if (eol) {
            line = std::string_view(begin, static_cast<std::size_t>(eol - begin));
            m_begin += line.size() + 1;
            m_scanned = 0;
            m_skipLf = eol == cr;
            ++m_line;
            return true;
        }
        if (m_atEnd) {
            // Text after the last line end still counts as a line; an empty rest does not.
            if (m_begin == m_end)
                return false;
            line = std::string_view(begin, m_end - m_begin);
            m_begin = m_end;
            m_scanned = 0;
            ++m_line;
            return true;
        }
        // These bytes hold no line end, so the next round searches only what fill() adds.
        m_scanned = m_end - m_begin;
        if (m_scanned > m_maxLine) {
            // No line end within reach: a file of one endless line is not held whole.
            m_tooLong = true;
            m_failed = true;
            return false;
        }
        fill();
    }
}

void LineScanner::fill()
{
    const std::size_t pending = m_end - m_begin;
    if (m_begin > 0 && pending > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, pending);
    m_begin = 0;
    m_end = pending;
    // A long line makes the buffer grow (doubling keeps the copying linear).
    if (m_buffer.size() - m_end < BlockSize / 2)
        m_buffer.resize(m_buffer.size() * 2);
    const qint64 got = m_device.read(m_buffer.data() + m_end, static_cast<qint64>(m_buffer.size() - m_end));
    if (got <= 0) {
        m_atEnd = true;
        m_failed = got < 0;
        return;
    }
    m_end += static_cast<std::size_t>(got);
}

} // namespace qb
