// The speller over the real Slovak dictionary: which words are right, what it suggests for
// common slips, and how dictionaries are found and loaded.

#include "spellfixtures.h"

#include <QTest>

using brimlox::Speller;
namespace dicts = brimlox::dictionaries;

// The Slovak speller comes from the fixture, which loads it once and shares it between the slots,
// since loading a full dictionary is slow. Slots about finding and loading use folders or paths of
// their own instead. The Slovak dictionary is required, while the Hungarian slot skips itself if
// its dictionary is absent.
class TestSpeller : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void slovakWords_data();
    void slovakWords();
    void hungarianAgreesWithHunspell_data();
    void hungarianAgreesWithHunspell();
    void suggestions_data();
    void suggestions();
    void suggestionsAreFewAndNeverTheWordItself();
    void dictionaryFolder();
    void unreadableDictionary_data();
    void unreadableDictionary();
    void sharedLoadHappensOnce();
};

// Qt Test calls this slot before the others and runs none of them if it fails. A missing
// dictionary is thus reported once, with the package to install, instead of as a failure in each
// row.
void TestSpeller::initTestCase() {
    QVERIFY2(!spellfixture::slovakAff().isEmpty(), "hunspell-sk is not installed (scripts/install-deps.sh)");
    QVERIFY(spellfixture::slovak());
}

void TestSpeller::slovakWords_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::newRow("škola") << "škola" << true;
    QTest::newRow("Škola at a sentence start") << "Škola" << true;
    // Three rows with one word show the handling of case: an entry in small letters also covers
    // its capitalised and all-capitals forms.
    QTest::newRow("ŠKOLA in capitals") << "ŠKOLA" << true;
    QTest::newRow("počítač") << "počítač" << true;
    QTest::newRow("ďakujem") << "ďakujem" << true;
    QTest::newRow("kôň") << "kôň" << true;
    QTest::newRow("žĺtok") << "žĺtok" << true;
    QTest::newRow("Bratislava") << "Bratislava" << true;
    // Dropping the diacritics makes a different, wrong word. The check must not fold letters, or
    // the commonest slip in Slovak typing would pass unnoticed.
    QTest::newRow("skola without diacritics") << "skola" << false;
    QTest::newRow("pocitac without diacritics") << "pocitac" << false;
    QTest::newRow("dakujem without diacritics") << "dakujem" << false;
    QTest::newRow("zahrada without diacritics") << "zahrada" << false;
    QTest::newRow("typo") << "jablkoo" << false;
    QTest::newRow("nonsense") << "xqzwv" << false;
    QTest::newRow("abbreviation listed without its stop") << "napr" << true;
}

void TestSpeller::slovakWords() {
    QFETCH(QString, word);
    QFETCH(bool, correct);
    QCOMPARE(spellfixture::slovak()->isCorrect(word), correct);
}

// Hungarian words with the hunspell command's decisions on the same dictionary (hunspell-hu
// 1:7.5.0, hunspell 1.7.1): compounds formed by the Hungarian rules, hyphenated compounds,
// and misspellings.
void TestSpeller::hungarianAgreesWithHunspell_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    // The words double as row names, so they stay plain C strings and are converted from UTF-8
    // only for the column.
    const char* const right[] = {"alapértelmezésben", "fájljogosultságok", "e-mail-cím", "e-mail", "e-mailben",
                                 "felhasználónév", "jelszóváltoztatás", "rendszergazda", "számítógépes",
                                 "billentyűzetkiosztás", "hálózatbeállítások", "adatbázis-kezelő",
                                 "helyesírás-ellenőrző", "könyvtárszerkezet", "képernyőkímélő",
                                 "nyomtatóbeállítások", "alkalmazásablak", "Számítógép", "kutyaház"};
    const char* const wrong[] = {"helyesírás-ellőrző", "felhasználóifiók", "asztalgépp", "számítogép",
                                 "alapertelmezes", "fajl", "helyesiras"};
    for (const char* w : right)
        QTest::newRow(w) << QString::fromUtf8(w) << true;
    for (const char* w : wrong)
        QTest::newRow(w) << QString::fromUtf8(w) << false;
}

void TestSpeller::hungarianAgreesWithHunspell() {
    const QString aff = brimlox::dictionaries::find(QStringLiteral("hu_HU")).affPath;
    if (aff.isEmpty())
        QSKIP("needs hunspell-hu");
    // The slot runs once for each of the 26 rows, and a static local keeps the dictionary from
    // being loaded each time. It is initialised after the check above, so an empty path never gets
    // this far.
    static const auto hungarian = brimlox::Speller::load(aff);
    QVERIFY(hungarian);
    // Makes sure the words are judged by the hunspell engine, because the expected answers were
    // taken from hunspell itself.
    QCOMPARE(hungarian->engine(), QStringLiteral("hunspell"));
    QFETCH(QString, word);
    QFETCH(bool, correct);
    QCOMPARE(hungarian->isCorrect(word), correct);
    // A single word is also tried for suggestions. The condition keeps that slower check out of
    // the other rows.
    if (!correct && word == QLatin1String("fajl"))
        QVERIFY2(hungarian->suggestions(word, 5).contains(QStringLiteral("fájl")),
                 qPrintable(hungarian->suggestions(word, 5).join(QLatin1Char(','))));
}

void TestSpeller::suggestions_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    QTest::newRow("skola") << "skola"
                           << "škola";
    QTest::newRow("pocitac") << "pocitac"
                             << "počítač";
    QTest::newRow("dakujem") << "dakujem"
                             << "ďakujem";
    QTest::newRow("zahrada") << "zahrada"
                             << "záhrada";
    QTest::newRow("slovencina") << "slovencina"
                                << "slovenčina";
    QTest::newRow("ktori") << "ktori"
                           << "ktorí";
    // The suggestion has to follow the case of what was typed, so that it can replace the word at
    // the start of a sentence.
    QTest::newRow("capital kept") << "Skola"
                                  << "Škola";
    QTest::newRow("letter doubled") << "jablkoo"
                                    << "jablko";
    QTest::newRow("letter missing") << "Bratislve"
                                    << "Bratislave";
    // Long words typed without diacritics: far more combinations than can all be tried.
    QTest::newRow("long, four letters to restore") << "najpouzivanejsich"
                                                   << "najpoužívanejších";
    // Only two letters change here, but 16 of the 21 could carry a mark in Slovak. With just two
    // forms for each that is 2^16 = 65536 spellings, so the search has to choose which ones to
    // try.
    QTest::newRow("long, many letters that could take one") << "charakteristickejsich"
                                                   << "charakteristickejších";
    QTest::newRow("long, three letters") << "medzinarodnych"
                                         << "medzinárodných";
    QTest::newRow("long, capitalised") << "Spolupracovnikov"
                                       << "Spolupracovníkov";
}

void TestSpeller::suggestions() {
    QFETCH(QString, word);
    QFETCH(QString, expected);
    // The expected word may stand anywhere among the five. The order is left open, because several
    // real words can be equally close to a slip.
    const QStringList s = spellfixture::slovak()->suggestions(word, 5);
    QVERIFY2(s.contains(expected), qPrintable(s.join(QLatin1Char(','))));
}

void TestSpeller::suggestionsAreFewAndNeverTheWordItself() {
    const auto s = spellfixture::slovak();
    for (const QString& w :
         {QStringLiteral("skola"), QStringLiteral("matematicky"), QStringLiteral("mesiace")}) {
        const QStringList list = s->suggestions(w, 5);
        QVERIFY(list.size() <= 5);
        QVERIFY(!list.contains(w));
        // A set drops repeats, so equal sizes mean that no suggestion is listed twice.
        QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
    }
    // A limit of 0 and an empty word are both valid calls that give an empty list.
    QVERIFY(s->suggestions(QStringLiteral("skola"), 0).isEmpty());
    QVERIFY(s->suggestions(QString(), 5).isEmpty());
    // Very long tokens get none, at once.
    QVERIFY(s->suggestions(QString(200, QLatin1Char('x')), 5).isEmpty());
}

void TestSpeller::dictionaryFolder() {
    QTemporaryDir dir;
    // The links must be made before the environment variable is set. The helper looks up the
    // installed dictionary through `find`, and that lookup would otherwise go to this still empty
    // folder.
    QVERIFY(spellfixture::linkDictionaries(dir, {QStringLiteral("sk_SK")}));
    // An .aff without its .dic is no dictionary.
    QFile half(dir.filePath(QStringLiteral("cs_CZ.aff")));
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.close();
    qputenv("BRIMLOX_DICTIONARY_DIR", dir.path().toLocal8Bit());
    const QList<brimlox::DictionaryInfo> known = dicts::known();
    // Unset before the first check, because a failing check returns from the slot at once and
    // would leave later tests looking in a deleted folder.
    qunsetenv("BRIMLOX_DICTIONARY_DIR");
    // The list holds the four supported languages in a fixed order whether or not they are
    // installed. Being installed is a property of an entry, so a caller can still offer the
    // package name for a missing one.
    QCOMPARE(known.size(), 4);
    QCOMPARE(known[0].code, QStringLiteral("sk_SK"));
    QCOMPARE(known[0].caption, QStringLiteral("Slovenčina"));
    QCOMPARE(known[0].package, QStringLiteral("hunspell-sk"));
    QCOMPARE(known[0].affPath, dir.filePath(QStringLiteral("sk_SK.aff")));
    QStringList captions;
    for (const auto& k : known) {
        captions << k.caption;
        // The other three must count as missing even if the system has them, so the variable's
        // folder replaces the usual places instead of adding to them.
        if (k.code != QLatin1String("sk_SK"))
            QVERIFY2(!k.installed(), qPrintable(k.code));
    }
    QCOMPARE(captions, (QStringList{"Slovenčina", "Čeština", "Magyar", "Angličtina"}));
}

void TestSpeller::unreadableDictionary_data() {
    QTest::addColumn<QByteArray>("aff");
    QTest::addColumn<QByteArray>("dic");
    QTest::addColumn<bool>("writeDic");
    QTest::newRow("no .dic") << QByteArray("SET UTF-8\n") << QByteArray() << false;
    QTest::newRow("count line missing") << QByteArray("SET UTF-8\n") << QByteArray("") << true;
    // The lengths are given explicitly because the data contains zero bytes. Built from a plain C
    // string, the array would stop at the first of them.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe SFX", 8) << QByteArray("\xff\x00\x01", 3)
                                    << true;
}

void TestSpeller::unreadableDictionary() {
    QFETCH(QByteArray, aff);
    QFETCH(QByteArray, dic);
    QFETCH(bool, writeDic);
    QTemporaryDir dir;
    QFile a(dir.filePath(QStringLiteral("xx_XX.aff")));
    QVERIFY(a.open(QIODevice::WriteOnly));
    a.write(aff);
    a.close();
    // Without this step the .aff stands alone, which is a different case from a .dic that exists
    // but is empty.
    if (writeDic) {
        QFile d(dir.filePath(QStringLiteral("xx_XX.dic")));
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(dic);
        d.close();
    }
    QString error;
    const auto s = Speller::load(a.fileName(), &error);
    // Either refused with a reason, or loaded as a dictionary that knows little: never a crash.
    if (!s)
        QVERIFY(!error.isEmpty());
    else
        QVERIFY(!s->isCorrect(QStringLiteral("skola")));
    // A path with no file at all gives a null pointer. The result is shared and may be null, so
    // callers have to test it before use.
    QVERIFY(!Speller::load(dir.filePath(QStringLiteral("missing.aff")), &error));
    QVERIFY(!error.isEmpty());
}

void TestSpeller::sharedLoadHappensOnce() {
    // The second request is made straight after the first, without waiting, so it normally arrives
    // while the dictionary is still being read.
    const auto first = Speller::loadShared(spellfixture::slovakAff());
    const auto second = Speller::loadShared(spellfixture::slovakAff());
    QTRY_VERIFY_WITH_TIMEOUT(first.isFinished(), 60000);
    QVERIFY(first.result());
    // Comparing the raw pointers shows one object behind both futures, not two equal copies.
    // `result` waits if its future is not ready yet, so only the first one needs the explicit
    // wait.
    QCOMPARE(first.result().get(), second.result().get());
    QCOMPARE(first.result()->code(), QStringLiteral("sk_SK"));
    // The macro evaluates its expression again at each poll, so this asks for the same bad path
    // repeatedly. A failed load must still finish, with a null speller, or whoever waits for it
    // would wait for ever.
    QTRY_VERIFY_WITH_TIMEOUT(Speller::loadShared(QStringLiteral("/nonexistent/sk_SK.aff")).isFinished(),
                             10000);
    QVERIFY(!Speller::loadShared(QStringLiteral("/nonexistent/sk_SK.aff")).result());
}

// Spelling needs no windows or fonts, so a core application is enough and the program can run
// without a display.
QTEST_GUILESS_MAIN(TestSpeller)
#include "tst_speller.moc"
