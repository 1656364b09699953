// Which stretches of a paragraph are words to check, and which are left alone.

#include "brimlox/wordscanner.h"

#include <QTest>

using brimlox::WordSpan;
namespace ws = brimlox::wordscanner;

// Qt Test pairs each slot ending in _data with the slot of the same name: the first fills a table,
// the second runs once per row and fetches its columns by name. A column renamed in one place must
// therefore be renamed in the other. fullStopAfterWord() has no table and runs once.
class TestWordScanner : public QObject {
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void fullStopAfterWord();
    void checkedForm_data();
    void checkedForm();
    void wordAt_data();
    void wordAt();
};

// Cuts the spans back out of the paragraph, so the rows compare the original characters, invisible
// ones included, and their order. Offsets and dotFollows are not compared here.
static QStringList wordsOf(const QString& text) {
    QStringList out;
    for (const WordSpan& w : ws::scan(text))
        out << text.mid(w.start, w.length);
    return out;
}

void TestWordScanner::scan_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << "Dobrý deň, svet!" << QStringList{"Dobrý", "deň", "svet"};
    QTest::newRow("diacritics and punctuation")
        << QString::fromUtf8("„Ťažký“ kôň (ďateľ) – žĺtok…") << QStringList{"Ťažký", "kôň", "ďateľ", "žĺtok"};
    QTest::newRow("paragraph ends are blanks") << QString("prvý\u2029druhý") << QStringList{"prvý", "druhý"};
    // A digit rules out the whole token, not just itself: "mp3" must not leave "mp" behind, nor
    // "2x" an "x".
    QTest::newRow("digits") << "mp3 A4 2x 1933 a 12:30" << QStringList{"a"};
    // The limit lies between three and four capitals: "OSN" is skipped, "NATO" is checked.
    // Lower-case "a" and "i" stay words however short they are.
    QTest::newRow("short abbreviations") << "NATO a EÚ, SR i OSN" << QStringList{"NATO", "a", "i"};
    QTest::newRow("all-capital heading") << "NASTAVENIA POCITACA" << QStringList{"NASTAVENIA", "POCITACA"};
    QTest::newRow("one capital is a word") << "A potom V" << QStringList{"A", "potom", "V"};
    QTest::newRow("mixed case is a word") << "iPhone McDonald" << QStringList{"iPhone", "McDonald"};
    QTest::newRow("e-mail") << "píšte na info@priklad.sk prosím" << QStringList{"píšte", "na", "prosím"};
    QTest::newRow("e-mail in brackets") << "(jan.novak@firma.cz)" << QStringList{};
    QTest::newRow("web with scheme") << "viď https://www.priklad.sk/skola?a=b teraz"
                                     << QStringList{"viď", "teraz"};
    QTest::newRow("web without scheme") << "na www.priklad.sk." << QStringList{"na"};
    // Two dots without blanks make a host name even with no scheme or "www", and all of it is
    // skipped. The next row has a single dot between two words, which splits them instead.
    QTest::newRow("bare host") << "stránka brimlox.example.org, tam" << QStringList{"stránka", "tam"};
    QTest::newRow("sentence without blank after stop")
        << "koniec.Začiatok" << QStringList{"koniec", "Začiatok"};
    // A hyphen belongs to the word only between letters, so "-ka" gives "ka".
    QTest::newRow("hyphenated") << "Rakúsko-Uhorsko a -ka" << QStringList{"Rakúsko-Uhorsko", "a", "ka"};
    QTest::newRow("hyphen U+2010") << QString("Rakúsko\u2010Uhorsko") << QStringList{"Rakúsko\u2010Uhorsko"};
    QTest::newRow("non-breaking hyphen") << QString("e\u2011mail a") << QStringList{"e\u2011mail", "a"};
    QTest::newRow("optional hyphen inside") << QString("počí\u00ADtač") << QStringList{"počí\u00ADtač"};
    QTest::newRow("zero-width space inside") << QString("po\u200Bčítač") << QStringList{"po\u200Bčítač"};
    QTest::newRow("word joiner inside") << QString("počí\u2060tač") << QStringList{"počí\u2060tač"};
    // Inside a word such characters stay in the span, as in the rows above; at its edges they are
    // trimmed off, so the span starts and ends on a letter.
    QTest::newRow("invisible characters at the ends")
        << QString("\u00ADškola\u200B a") << QStringList{"škola", "a"};
    // An apostrophe follows the same rule as the hyphen: kept between letters, dropped where it
    // serves as a quotation mark.
    QTest::newRow("apostrophe") << "don't rock'n'roll 'quoted'"
                                << QStringList{"don't", "rock'n'roll", "quoted"};
    QTest::newRow("identifier") << "file_name a" << QStringList{"a"};
    QTest::newRow("too long") << QString(80, QLatin1Char('a')) + " b" << QStringList{"b"};
    QTest::newRow("object characters split") << QString("pred\uFFFCpo") << QStringList{"pred", "po"};
    // The caron is a character of its own here, so the span is four characters long for three
    // visible letters.
    QTest::newRow("combining mark stays in the word")
        << QString("kon\u030C a") << QStringList{"kon\u030C", "a"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestWordScanner::scan() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(wordsOf(text), words);
}

void TestWordScanner::fullStopAfterWord() {
    const QString text = QStringLiteral("napr. atď a koniec.");
    const QList<WordSpan> w = ws::scan(text);
    // A failed QCOMPARE leaves the function, so the indexing below never reaches past a shorter
    // list.
    QCOMPARE(w.size(), 4);
    QVERIFY(w[0].dotFollows);
    QVERIFY(!w[1].dotFollows);
    QVERIFY(!w[2].dotFollows);
    QVERIFY(w[3].dotFollows);
}

// What the dictionary is asked: hyphens made plain, invisible characters left out.
void TestWordScanner::checkedForm_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("checked");
    QTest::newRow("plain") << "škola" << "škola";
    QTest::newRow("U+2010") << QString("Rakúsko\u2010Uhorsko") << "Rakúsko-Uhorsko";
    QTest::newRow("U+2011") << QString("e\u2011mail") << "e-mail";
    QTest::newRow("optional hyphen") << QString("počí\u00ADtač") << "počítač";
    // Two of them in one word, so removing only the first would fail.
    QTest::newRow("zero-width space") << QString("po\u200Bčí\u200Btač") << "počítač";
    QTest::newRow("word joiner") << QString("počí\u2060tač") << "počítač";
}

void TestWordScanner::checkedForm() {
    QFETCH(QString, word);
    QFETCH(QString, checked);
    QCOMPARE(ws::checkedForm(word), checked);
}

void TestWordScanner::wordAt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("word");
    QTest::newRow("inside") << "Moja skola je" << 6 << "skola";
    QTest::newRow("at its start") << "Moja skola je" << 5 << "skola";
    // The word covers 5 to 9, and 10 is the position just behind its last letter. That still
    // counts as the word, as for a cursor standing at its end.
    QTest::newRow("at its end") << "Moja skola je" << 10 << "skola";
    // Position 2 touches neither word: "a" ends at 1 and "b" starts at 3.
    QTest::newRow("on a blank between") << "a  b" << 2 << "";
    // Position 9 is within "skola", but the address is skipped as a whole, so no part of it may be
    // returned.
    QTest::newRow("in an address") << "na www.skola.sk" << 9 << "";
    QTest::newRow("in a number") << "r. 1933" << 5 << "";
    QTest::newRow("out of range") << "abc" << 7 << "";
    QTest::newRow("negative") << "abc" << -1 << "";
    // Position 7 is the "t" right after the hyphen at 6; the span must still reach back to 2.
    QTest::newRow("across an optional hyphen") << QString("a počí\u00ADtač") << 7 << QString("počí\u00ADtač");
}

void TestWordScanner::wordAt() {
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QString, word);
    const WordSpan w = ws::wordAt(text, pos);
    // A miss must yield a span that cuts out an empty text, whatever its start.
    QCOMPARE(text.mid(w.start, w.length), word);
}

QTEST_APPLESS_MAIN(TestWordScanner)
#include "tst_wordscanner.moc"
