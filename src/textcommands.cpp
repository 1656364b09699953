/*
 * Works on text and locales without touching any widget. Diacritics go through a lookup array
 * built at compile time from two parallel letter strings. For times, the locale's short pattern is
 * split into tokens, timeStyle() reads the clock style and separator from their order, and
 * timeText() builds hours, minutes and seconds from that. Case mapping goes code point by code
 * point and writes a result back only where it fits the same number of UTF-16 units.
 */
#include "textcommands.h"

#include <array>

namespace brimlox::textcommands {

namespace {

// The table in its fixed order; each letter maps to one ASCII letter of the same case.
constexpr char16_t kLetters[] = u"ľĺščťžýáäíéěůďôňřĽĹŠČŤŽÝÁÄÍÉĚŮĎÔŇŘúÚóÓŕŔÜüŰűöÖőŐ";
constexpr char kReplacements[] = "llsctzyaaieeudonrLLSCTZYAAIEEUDONRuUoOrRUuUuoOoO";
constexpr int kCount = 48;
// The extra one is the terminating null. A letter added to only one string, or without raising
// kCount, stops the build instead of shifting every later pair.
static_assert(sizeof(kLetters) / sizeof(char16_t) == kCount + 1);
static_assert(sizeof(kReplacements) == kCount + 1);

// Every letter of the table lies below U+0180, so one direct lookup serves any text length
// and the cost per character does not grow with the table.
constexpr char16_t kLookupSize = 0x180;
constexpr std::array<char16_t, kLookupSize> makeLookup() {
    std::array<char16_t, kLookupSize> lookup{};
    // Start from the identity, so characters outside the table map to themselves; the second loop
    // then overwrites the 48 letters, for instance U+010D (č) with 'c'.
    for (char16_t c = 0; c < kLookupSize; ++c)
        lookup[c] = c;
    for (int i = 0; i < kCount; ++i)
        lookup[kLetters[i]] = char16_t(kReplacements[i]);
    return lookup;
}
constexpr std::array<char16_t, kLookupSize> kLookup = makeLookup();

// Splits a Qt date/time pattern into fields and literal text ('quoted' parts unquoted).
struct PatternToken {
    QChar field;   // null for literal text
    int width = 0; // repeat count of the field letter
    QString literal;
};

QList<PatternToken> tokenize(const QString& pattern) {
    QList<PatternToken> tokens;
    auto appendLiteral = [&tokens](const QString& s) {
        if (s.isEmpty())
            return;
        // Neighbouring literal pieces are joined, so a literal run between two fields is a single
        // token.
        if (!tokens.isEmpty() && tokens.last().field.isNull())
            tokens.last().literal += s;
        else
            tokens.append({QChar(), 0, s});
    };
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                appendLiteral(QStringLiteral("'"));
                i += 2;
                continue;
            }
            // With no closing quote, the length of -1 makes mid() take the rest of the pattern,
            // and the loop ends there.
            const int end = pattern.indexOf(QLatin1Char('\''), i + 1);
            appendLiteral(pattern.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (c.isLetter()) {
            int j = i;
            // A run of one letter becomes one field: "hh:mm" gives h with width 2, the literal
            // ":", and m with width 2.
            while (j < pattern.size() && pattern.at(j) == c)
                ++j;
            tokens.append({c, j - i, {}});
            i = j;
            continue;
        }
        appendLiteral(QString(c));
        ++i;
    }
    return tokens;
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString mapKeepLength(const QString& text, bool upper) {
    QString out = text;
    for (int i = 0; i < out.size();) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, out.at(i + 1));
            const char32_t m = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
            // A pair is replaced only by another pair; a mapping that needs one unit would shorten
            // the text, so the original stays.
            if (QChar::requiresSurrogates(m)) {
                out[i] = QChar(QChar::highSurrogate(m));
                out[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            i += 2;
            continue;
        }
        const char32_t m =
            upper ? QChar::toUpper(char32_t(c.unicode())) : QChar::toLower(char32_t(c.unicode()));
        if (!QChar::requiresSurrogates(m))
            out[i] = QChar(char16_t(m));
        ++i;
    }
    return out;
}

} // namespace

QChar removeDiacritic(QChar c) {
    return c.unicode() < kLookupSize ? QChar(kLookup[c.unicode()]) : c;
}

QString diacriticLetters() {
    return QString::fromUtf16(kLetters, kCount);
}

QString diacriticReplacements() {
    return QString::fromLatin1(kReplacements, kCount);
}

// Takes the first hour field, the first marker letter and the first minute field after the hour.
// For "h:mm AP" that is no leading zero, a 12-hour clock, the marker last and ":" as separator;
// the P is a field of its own and is ignored.
TimeStyle timeStyle(const QLocale& locale) {
    TimeStyle style;
    style.amText = locale.amText();
    style.pmText = locale.pmText();
    const QList<PatternToken> tokens = tokenize(locale.timeFormat(QLocale::ShortFormat));
    int hourAt = -1, markerAt = -1, minuteAt = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        const QChar f = tokens[i].field;
        if ((f == QLatin1Char('h') || f == QLatin1Char('H')) && hourAt < 0)
            hourAt = i;
        else if ((f == QLatin1Char('a') || f == QLatin1Char('A')) && markerAt < 0)
            markerAt = i;
        else if (f == QLatin1Char('m') && minuteAt < 0 && hourAt >= 0)
            minuteAt = i;
    }
    if (hourAt >= 0)
        style.leadingZero = tokens[hourAt].width >= 2;
    style.twelveHour = markerAt >= 0;
    // Without an hour field hourAt stays -1, so this is false.
    style.markerFirst = markerAt >= 0 && markerAt < hourAt;
    if (hourAt >= 0 && minuteAt > hourAt) {
        QString sep;
        // Fields in between have an empty literal and add nothing. If no literal is found at all,
        // the default ":" stays.
        for (int i = hourAt + 1; i < minuteAt; ++i)
            sep += tokens[i].literal;
        if (!sep.isEmpty())
            style.separator = sep;
    }
    return style;
}

QLocale regionalSettings(const QLocale& userLocale) {
    if (userLocale.language() == QLocale::C)
        return QLocale(QLocale::Slovak, QLocale::Slovakia);
    return userLocale;
}

QString dateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, locale.dateFormat(QLocale::ShortFormat));
}

QString timeText(const QTime& time, const QLocale& locale) {
    const TimeStyle style = timeStyle(locale);
    int hour = time.hour();
    if (style.twelveHour)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    // The short pattern is read only for the hour-minute separator, which is used again before the
    // seconds: 9:05 becomes 9:05:07.
    const QString text = (style.leadingZero ? twoDigits(hour) : QString::number(hour)) + style.separator +
                         twoDigits(time.minute()) + style.separator + twoDigits(time.second());
    if (!style.twelveHour)
        return text;
    // Uses the 24-hour value, since the converted hour no longer tells morning from afternoon.
    const QString marker = time.hour() < 12 ? style.amText : style.pmText;
    if (marker.isEmpty())
        return text;
    return style.markerFirst ? marker + QLatin1Char(' ') + text : text + QLatin1Char(' ') + marker;
}

QString dateTimeText(const QDate& date, const QTime& time, const QLocale& locale) {
    return dateText(date, locale) + QLatin1Char(' ') + timeText(time, locale);
}

QString toUpperKeepLength(const QString& text) {
    return mapKeepLength(text, true);
}

QString toLowerKeepLength(const QString& text) {
    return mapKeepLength(text, false);
}

} // namespace brimlox::textcommands
