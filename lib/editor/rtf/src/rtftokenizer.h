#pragma once
// Splits RTF bytes into tokens without interpreting them. It keeps no group stack (nesting is
// the reader's business), reads a \binN payload as one token so that binary bytes are never
// taken for markup, and caps keyword length and parameter digits so no number in the file can
// make it allocate or overflow.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brimlox::rtf {

struct Token {
    enum Kind : std::uint8_t {
        End,           // no more input
        GroupOpen,     // {
        GroupClose,    // }
        ControlWord,   // \word with optional parameter; text holds the word
        ControlSymbol, // \ followed by one non-letter; symbol holds it
        HexByte,       // \'xx; byte holds the value
        Text,          // a run of literal bytes (never contains \ { } CR LF)
        Binary,        // the payload of \binN; text holds it
    };
    Kind kind = End;
    bool hasParam = false;
    char symbol = 0;
    std::uint8_t byte = 0;
    std::int32_t param = 0;
    std::string_view text;
};

class Tokenizer {
public:
    // Longest keyword kept; longer ones are read whole but reported cut to this length,
    // which makes them unknown words.
    static constexpr std::size_t MaxKeyword = 32;
    // Parameter digits read; further digits are consumed and ignored.
    static constexpr int MaxParamDigits = 10;

    explicit Tokenizer(std::string_view data) : m_data(data) {}

    Token next();
    std::size_t position() const { return m_pos; }

private:
    Token readControl();

    std::string_view m_data;
    std::size_t m_pos = 0;
    std::size_t m_pendingBinary = 0;
    bool m_binaryPending = false;
};

} // namespace brimlox::rtf
