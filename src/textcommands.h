#pragma once
// Text transformations behind the editing commands, kept free of any window so they can
// be tested on their own: the diacritics table, the date and time texts built from a
// locale, and case mapping that keeps the length of the text.

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace brimlox::textcommands {

// The base letter of an accented Slovak, Czech or Hungarian letter of the 48-letter table
// (lower case stays lower, upper stays upper); every other character is returned unchanged.
QChar removeDiacritic(QChar c);
// The 48 letters of the table, in the table's order, and their replacements.
QString diacriticLetters();
QString diacriticReplacements();

// How a locale writes a short time: the parts the time text is built from.
struct TimeStyle {
    bool leadingZero = false; // hours as two digits
    bool twelveHour = false;  // 1-12 with a morning/afternoon marker
    bool markerFirst = false; // the marker goes in front of the time
    QString separator = QStringLiteral(":");
    QString amText, pmText;
};
TimeStyle timeStyle(const QLocale& locale);

// The regional settings the date and time commands follow: the user's locale, and Slovak
// conventions where the system has none (the C or POSIX locale of a machine without a Slovak
// locale would write "16 Dec 2026" in a Slovak program).
QLocale regionalSettings(const QLocale& userLocale = QLocale());

// The date as the locale's short date form writes it.
QString dateText(const QDate& date, const QLocale& locale);
// Hours (with or without a leading zero), minutes and seconds with the locale's separator,
// and on a 12-hour clock the marker before or after the time, separated by one blank.
QString timeText(const QTime& time, const QLocale& locale);
// The date text, one blank, the time text.
QString dateTimeText(const QDate& date, const QTime& time, const QLocale& locale);

// Upper or lower case for every character that has a single-character partner; the result
// always has the length of the input (characters whose mapping would not fit stay as they are,
// e.g. ß keeps its form instead of turning into SS).
QString toUpperKeepLength(const QString& text);
QString toLowerKeepLength(const QString& text);

} // namespace brimlox::textcommands
