// The window-free text helpers: diacritics table, date and time texts, case mapping.
#include "textcommands.h"

#include <QtTest>

namespace tc = brimlox::textcommands;

// Runs the free functions of tc on fixed input and compares the results with values written out in
// the rows. A slot with a _data partner runs once for each row the partner adds, and QFETCH and
// QTEST find the row's columns by name, so a column must be renamed in both places. The locale is
// passed to the calls explicitly, so the machine's default locale does not choose the format.
class TstTextCommands : public QObject {
    Q_OBJECT
private slots:
    void diacritics_data();
    void diacritics();
    void diacriticsLeaveOthers_data();
    void diacriticsLeaveOthers();
    void timeStyle_data();
    void timeStyle();
    void timeText_data();
    void timeText();
    void dateText_data();
    void dateText();
    void dateTimeText();
    void caseKeepsLength_data();
    void caseKeepsLength();
};

// The table as the product defines it: letter, code point, replacement.
void TstTextCommands::diacritics_data() {
    QTest::addColumn<int>("codePoint");
    QTest::addColumn<QString>("replacement");
    const struct {
        int cp;
        const char* to;
    } table[] = {
        {0x013E, "l"}, {0x013A, "l"}, {0x0161, "s"}, {0x010D, "c"}, {0x0165, "t"}, {0x017E, "z"},
        {0x00FD, "y"}, {0x00E1, "a"}, {0x00E4, "a"}, {0x00ED, "i"}, {0x00E9, "e"}, {0x011B, "e"},
        {0x016F, "u"}, {0x010F, "d"}, {0x00F4, "o"}, {0x0148, "n"}, {0x0159, "r"}, {0x013D, "L"},
        {0x0139, "L"}, {0x0160, "S"}, {0x010C, "C"}, {0x0164, "T"}, {0x017D, "Z"}, {0x00DD, "Y"},
        {0x00C1, "A"}, {0x00C4, "A"}, {0x00CD, "I"}, {0x00C9, "E"}, {0x011A, "E"}, {0x016E, "U"},
        {0x010E, "D"}, {0x00D4, "O"}, {0x0147, "N"}, {0x0158, "R"}, {0x00FA, "u"}, {0x00DA, "U"},
        {0x00F3, "o"}, {0x00D3, "O"}, {0x0155, "r"}, {0x0154, "R"}, {0x00DC, "U"}, {0x00FC, "u"},
        {0x0170, "U"}, {0x0171, "u"}, {0x00F6, "o"}, {0x00D6, "O"}, {0x0151, "o"}, {0x0150, "O"},
    };
    // A letter lost from the table would only mean one row fewer in a passing run; the fixed count
    // turns that into a failure. Adding a letter means raising the count too.
    QCOMPARE(int(std::size(table)), 48);
    for (const auto& row : table)
        QTest::addRow("U+%04X", row.cp) << row.cp << QString::fromLatin1(row.to);
}

void TstTextCommands::diacritics() {
    QFETCH(int, codePoint);
    QFETCH(QString, replacement);
    QCOMPARE(QString(tc::removeDiacritic(QChar(codePoint))), replacement);
    // The lookup and the list of letters have to agree: a letter that gets replaced must also be
    // listed.
    QVERIFY(tc::diacriticLetters().contains(QChar(codePoint)));
}

void TstTextCommands::diacriticsLeaveOthers_data() {
    QTest::addColumn<int>("codePoint");
    // Accented letters of other languages, ASCII, the replacement letters themselves, and
    // characters just around the lookup range.
    for (int cp : {0x00DF, 0x0142, 0x0141, 0x0105, 0x00E0, 0x00E8, 0x00F1, 0x00E7, 0x00E5, 0x0111, 0x017F,
                   0x0180, 0x1E9E, 0x0020, 0x0041, 0x007A, 0x0030, 0x00A0, 0x00D7, 0x00F7, 0x2029, 0xFFFF})
        QTest::addRow("U+%04X", cp) << cp;
}

// A character without a replacement comes back as it went in. U+00E8 stays, for example, although
// its neighbour U+00E9 becomes "e", so the lookup cannot work by ranges.
void TstTextCommands::diacriticsLeaveOthers() {
    QFETCH(int, codePoint);
    QCOMPARE(tc::removeDiacritic(QChar(codePoint)), QChar(codePoint));
}

void TstTextCommands::timeStyle_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("leadingZero");
    QTest::addColumn<bool>("twelveHour");
    QTest::addColumn<bool>("markerFirst");
    QTest::addColumn<QString>("separator");
    QTest::newRow("sk 24h, no zero") << "sk_SK" << false << false << false << ":";
    QTest::newRow("de 24h, zero") << "de_DE" << true << false << false << ":";
    QTest::newRow("en_US 12h, marker after") << "en_US" << false << true << false << ":";
    QTest::newRow("ko 12h, marker first") << "ko_KR" << false << true << true << ":";
    QTest::newRow("fi dot separator") << "fi_FI" << false << false << false << ".";
    // The separator is the literal text between hours and minutes, with the spaces around it but
    // without the quotes that mark it as literal in the locale's format.
    QTest::newRow("fr_CA quoted separator") << "fr_CA" << true << false << false << " h ";
}

void TstTextCommands::timeStyle() {
    QFETCH(QString, locale);
    const tc::TimeStyle s = tc::timeStyle(QLocale(locale));
    QTEST(s.leadingZero, "leadingZero");
    QTEST(s.twelveHour, "twelveHour");
    QTEST(s.markerFirst, "markerFirst");
    QTEST(s.separator, "separator");
}

// Only the hour follows the locale's leading zero; minutes and seconds keep two digits, so 9:05:07
// and 09:05:07 differ in the hour alone.
void TstTextCommands::timeText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sk morning") << "sk_SK" << QTime(9, 5, 7) << "9:05:07";
    QTest::newRow("sk midnight") << "sk_SK" << QTime(0, 0, 0) << "0:00:00";
    QTest::newRow("sk evening") << "sk_SK" << QTime(23, 59, 59) << "23:59:59";
    QTest::newRow("de leading zero") << "de_DE" << QTime(9, 5, 7) << "09:05:07";
    QTest::newRow("fi dots") << "fi_FI" << QTime(9, 5, 7) << "9.05.07";
    QTest::newRow("en_US morning") << "en_US" << QTime(9, 5, 7) << "9:05:07 AM";
    // On a 12-hour clock the hours 0 and 12 both show as 12, and only the marker tells them apart;
    // 13 becomes 1.
    QTest::newRow("en_US midnight is 12 AM") << "en_US" << QTime(0, 30, 0) << "12:30:00 AM";
    QTest::newRow("en_US noon is 12 PM") << "en_US" << QTime(12, 0, 1) << "12:00:01 PM";
    QTest::newRow("en_US afternoon") << "en_US" << QTime(13, 14, 15) << "1:14:15 PM";
    QTest::newRow("ko marker in front") << "ko_KR" << QTime(15, 4, 5) << QStringLiteral("오후 3:04:05");
}

void TstTextCommands::timeText() {
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QTEST(tc::timeText(time, QLocale(locale)), "expected");
}

// Day 3 and month 2 differ and have one digit each, so the rows show both the order of the parts
// and whether they are padded: 2/3/27 against 03.02.27.
void TstTextCommands::dateText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sk") << "sk_SK"
                        << "3. 2. 2027";
    QTest::newRow("en_US") << "en_US"
                           << "2/3/27";
    QTest::newRow("de") << "de_DE"
                        << "03.02.27";
}

void TstTextCommands::dateText() {
    QFETCH(QString, locale);
    QTEST(tc::dateText(QDate(2027, 2, 3), QLocale(locale)), "expected");
}

void TstTextCommands::dateTimeText() {
    const QLocale sk(QStringLiteral("sk_SK"));
    // The date comes first, then one space, then the time, each in the form its own function
    // gives.
    QCOMPARE(tc::dateTimeText(QDate(2027, 2, 3), QTime(9, 5, 7), sk), QStringLiteral("3. 2. 2027 9:05:07"));
}

void TstTextCommands::caseKeepsLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::newRow("slovak") << QStringLiteral("Ťažký kôň ĽÚBÍ ľúbi") << QStringLiteral("ŤAŽKÝ KÔŇ ĽÚBÍ ĽÚBI")
                            << QStringLiteral("ťažký kôň ľúbí ľúbi");
    QTest::newRow("hungarian") << QStringLiteral("őrült Űr") << QStringLiteral("ŐRÜLT ŰR")
                               << QStringLiteral("őrült űr");
    // The full Unicode mapping would make "SS" of the sharp s and lengthen the text from 6 to 7,
    // so the letter stays as it is.
    QTest::newRow("sharp s stays") << QStringLiteral("Straße") << QStringLiteral("STRAßE")
                                   << QStringLiteral("straße");
    QTest::newRow("digits and punctuation")
        << QStringLiteral("a1,b2.c3 - !?") << QStringLiteral("A1,B2.C3 - !?")
        << QStringLiteral("a1,b2.c3 - !?");
    QTest::newRow("greek and cyrillic")
        << QStringLiteral("αβγ Жук") << QStringLiteral("ΑΒΓ ЖУК") << QStringLiteral("αβγ жук");
    QTest::newRow("ligature keeps its form")
        << QStringLiteral("ﬁ") << QStringLiteral("ﬁ") << QStringLiteral("ﬁ");
    // Each of these letters takes two UTF-16 units, so the mapping has to work on the whole pair;
    // neither half has a case of its own.
    QTest::newRow("outside the basic plane")
        << QStringLiteral("𐐨𐐀") << QStringLiteral("𐐀𐐀") << QStringLiteral("𐐨𐐨");
    // Half a pair with no partner passes through unchanged and must not swallow the "a" after it,
    // which still gets its case changed.
    QTest::newRow("lone surrogate") << QString(QChar(0xD801)) + QStringLiteral("a")
                                    << QString(QChar(0xD801)) + QStringLiteral("A")
                                    << QString(QChar(0xD801)) + QStringLiteral("a");
    QTest::newRow("empty") << QString() << QString() << QString();
}

// Sizes count UTF-16 units, the same units as positions in a QTextDocument, so equal sizes mean
// that positions after the changed text do not move.
void TstTextCommands::caseKeepsLength() {
    QFETCH(QString, text);
    const QString up = tc::toUpperKeepLength(text);
    const QString low = tc::toLowerKeepLength(text);
    QCOMPARE(up.size(), text.size());
    QCOMPARE(low.size(), text.size());
    QTEST(up, "upper");
    QTEST(low, "lower");
}

// These helpers need no window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TstTextCommands)
#include "tst_textcommands.moc"
