/*
 * Turns a byte buffer into a stream of tokens, one per call to next(), until it returns a token of
 * kind End. Braces and text runs are handled in next() itself, while a backslash hands over to
 * readControl(). The two share the read position, and readControl() also leaves a note when a
 * binary payload follows, which the next call must honour before it looks at any byte. Token text
 * is a view into the input, so the input must outlive the tokens.
 */
#include "rtftokenizer.h"

#include <array>
#include <limits>

namespace brimlox::rtf {

namespace {

// Setting bit 0x20 folds upper case to lower; bytes from 0x80 up stay above 'z' and are refused.
inline bool isLetter(unsigned char c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
inline bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Bytes that end a run of text.
constexpr auto special = [] {
    std::array<bool, 256> t{};
    t['\\'] = t['{'] = t['}'] = t['\r'] = t['\n'] = true;
    return t;
}();

int hexValue(unsigned char c) {
    if (isDigit(c))
        return c - '0';
    c |= 0x20;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

Token Tokenizer::next() {
    Token t;
    const std::size_t size = m_data.size();
    if (m_binaryPending) {
        m_binaryPending = false;
        // A count larger than the remaining input is cut to what is left, so a truncated file
        // yields a short or empty payload.
        const std::size_t n = std::min(m_pendingBinary, size - m_pos);
        t.kind = Token::Binary;
        t.text = m_data.substr(m_pos, n);
        m_pos += n;
        return t;
    }
    // Line breaks in RTF source carry no meaning; skip them here.
    while (m_pos < size && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    if (m_pos >= size)
        return t;
    const char c = m_data[m_pos];
    switch (c) {
    case '{':
        ++m_pos;
        t.kind = Token::GroupOpen;
        return t;
    case '}':
        ++m_pos;
        t.kind = Token::GroupClose;
        return t;
    case '\\':
        return readControl();
    default:
        break;
    }
    // The byte here is never a special one, so the run holds at least one byte and each call moves
    // forward.
    const std::size_t start = m_pos;
    const char* p = m_data.data();
    while (m_pos < size && !special[static_cast<unsigned char>(p[m_pos])])
        ++m_pos;
    t.kind = Token::Text;
    t.text = m_data.substr(start, m_pos - start);
    return t;
}

Token Tokenizer::readControl() {
    Token t;
    const std::size_t size = m_data.size();
    ++m_pos; // the backslash
    if (m_pos >= size)
        return t; // a lone backslash at the end: nothing more to read
    const unsigned char c = static_cast<unsigned char>(m_data[m_pos]);
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            const int hi = m_pos < size ? hexValue(static_cast<unsigned char>(m_data[m_pos])) : -1;
            const int lo = m_pos + 1 < size ? hexValue(static_cast<unsigned char>(m_data[m_pos + 1])) : -1;
            // Unless both digits are valid, the position stays just after the quote: \'4z gives
            // the symbol ' and then the text "4z".
            if (hi >= 0 && lo >= 0) {
                m_pos += 2;
                t.kind = Token::HexByte;
                t.byte = static_cast<std::uint8_t>(hi * 16 + lo);
                return t;
            }
            // A broken escape: report it as the symbol so the reader can ignore it.
        }
        // Of a CR LF pair only the CR is consumed here; next() skips the LF, so the pair gives one
        // \par.
        if (c == '\r' || c == '\n') {
            // A backslash before a line break is an old way of writing \par.
            t.kind = Token::ControlWord;
            t.text = "par";
            return t;
        }
        t.kind = Token::ControlSymbol;
        t.symbol = static_cast<char>(c);
        return t;
    }
    const std::size_t start = m_pos;
    while (m_pos < size && isLetter(static_cast<unsigned char>(m_data[m_pos])))
        ++m_pos;
    t.kind = Token::ControlWord;
    t.text = m_data.substr(start, std::min(m_pos - start, MaxKeyword));
    if (m_pos < size) {
        bool negative = false;
        std::size_t p = m_pos;
        // A minus without a digit after it is left in place and read as text.
        if (m_data[p] == '-' && p + 1 < size && isDigit(static_cast<unsigned char>(m_data[p + 1]))) {
            negative = true;
            ++p;
        }
        if (p < size && isDigit(static_cast<unsigned char>(m_data[p]))) {
            std::int64_t value = 0;
            int digits = 0;
            while (p < size && isDigit(static_cast<unsigned char>(m_data[p]))) {
                if (digits < MaxParamDigits)
                    value = value * 10 + (m_data[p] - '0');
                ++digits;
                ++p;
            }
            if (negative)
                value = -value;
            constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
            constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
            // Ten digits fit easily in 64 bits, so clamping comes last: 9999999999 becomes
            // 2147483647.
            t.param = static_cast<std::int32_t>(value < lo ? lo : (value > hi ? hi : value));
            t.hasParam = true;
            m_pos = p;
        }
        if (m_pos < size && m_data[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the control word
    }
    // The delimiting space is already consumed, so the payload starts exactly at the current
    // position. A zero or negative count announces no payload.
    if (t.text == "bin" && t.hasParam && t.param > 0) {
        m_binaryPending = true;
        m_pendingBinary = static_cast<std::size_t>(t.param);
    }
    return t;
}

} // namespace brimlox::rtf
