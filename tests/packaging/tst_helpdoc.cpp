// The help document as the program shows it: read through the program's own RTF reader, it
// must come out as clean Slovak text with its headings and bullets, and it must describe every
// menu command under its real caption and with its real shortcut.
#include <QtTest>

#include "brimlox/dictionaries.h"
#include "brimlox/documentio.h"
#include "brimlox/paraformat.h"
#include "brimlox/speller.h"
#include "brimlox/wordscanner.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

namespace {

QString helpPath() {
    return qEnvironmentVariable("BRIMLOX_SOURCE_DIR") + QStringLiteral("/doc/brimlox.rtf");
}

QStringList blockTexts(const QTextDocument& doc) {
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

QTextBlock findBlock(const QTextDocument& doc, const QString& text) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == text)
            return b;
    return {};
}

const QColor Navy(0, 0, 128);

} // namespace

class TestHelpDoc : public QObject {
    Q_OBJECT

    QTextDocument m_doc;
    QString m_text;

private slots:
    void initTestCase() {
        const QString error = brimlox::documentio::loadFile(helpPath(), false, &m_doc);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_text = m_doc.toPlainText();
        QVERIFY(m_text.size() > 5000);
    }

    // Nothing of the RTF syntax or of a wrong code page may reach the reader's screen.
    void textIsClean() {
        for (const QString& bad : {QStringLiteral("\\"), QStringLiteral("{"), QStringLiteral("}"),
                                   QStringLiteral("\uFFFD"), QStringLiteral("?"), QStringLiteral("\u00B7")}) {
            QVERIFY2(!m_text.contains(bad), qPrintable(QStringLiteral("found ") + bad));
        }
        // All Slovak letters of the Windows-1250 table arrive as themselves.
        for (const QChar c : QStringLiteral("áäčďéíľĺňóôšťúýžČŠÚĽÁŤĎ"))
            QVERIFY2(m_text.contains(c), qPrintable(QStringLiteral("missing ") + c));
    }

    void titleIsCentredBoldNavy() {
        const QTextBlock title = m_doc.begin();
        QCOMPARE(title.text(), QStringLiteral("Pomocník Brimlox 1.0"));
        QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        const QTextCharFormat f = title.begin().fragment().charFormat();
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        QCOMPARE(f.foreground().color(), Navy);
        QVERIFY(f.fontPointSize() > 14);
    }

    void chaptersAreHeadings_data() {
        QTest::addColumn<QString>("heading");
        for (const char* h : {"Okno programu", "Ponuka Súbor", "Ponuka Úpravy", "Ponuka Formát",
                              "Ponuka Špeciálne", "Hľadanie a nahradzovanie", "Ukážka pred tlačou", "Tlač",
                              "Režimy RTF a TXT", "Pomoc", "Klávesové skratky", "Príkazový riadok"})
            QTest::newRow(h) << QString::fromUtf8(h);
    }
    void chaptersAreHeadings() {
        QFETCH(QString, heading);
        const QTextBlock b = findBlock(m_doc, heading);
        QVERIFY2(b.isValid(), "heading missing");
        const QTextCharFormat f = b.begin().fragment().charFormat();
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        QCOMPARE(f.foreground().color(), Navy);
        QVERIFY(!brimlox::paraformat::isBulleted(b));
        // The text after a heading is body text again: black and smaller.
        const QTextBlock next = b.next();
        QVERIFY(next.isValid() && !next.text().isEmpty());
        const QTextCharFormat body = next.begin().fragment().charFormat();
        QVERIFY(body.foreground().color() != Navy);
        QVERIFY(body.fontPointSize() < f.fontPointSize());
    }

    // The command lists are bulleted paragraphs with a hanging indent, the bullet drawn by the
    // list and not typed into the text.
    void commandListsAreBulleted() {
        int bulleted = 0;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            if (!brimlox::paraformat::isBulleted(b))
                continue;
            ++bulleted;
            QVERIFY2(brimlox::paraformat::offset(b.blockFormat()) > 0, qPrintable(b.text()));
            QVERIFY(!b.text().startsWith(QLatin1Char('\t')));
        }
        QVERIFY2(bulleted >= 60, qPrintable(QString::number(bulleted)));
        QVERIFY(brimlox::paraformat::isBulleted(findBlock(m_doc, QStringLiteral("Ctrl+N – Nový dokument"))));
    }

    // Every menu command, by the caption the menu shows (without its accelerator marker),
    // followed by its shortcut where it has one.
    void describesEveryCommand_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        const char* rows[][2] = {
            {"Nový", "Ctrl+N"},
            {"Otvoriť ...", "Ctrl+O"},
            {"Uložiť ...", "Ctrl+S"},
            {"Uložiť ako ...", ""},
            {"Ukážka pred tlačou", ""},
            {"Tlačiť (bez ukážky)", "Ctrl+P"},
            {"Koniec", "Alt+F4"},
            {"Krok späť", "Ctrl+Z"},
            {"Vystrihnúť", "Ctrl+X"},
            {"Kopírovať", "Ctrl+C"},
            {"Prilepiť", "Ctrl+V"},
            {"Vybrať všetko", "Ctrl+A"},
            {"Hľadať", "Ctrl+F"},
            {"Nahradiť", "Ctrl+R"},
            {"Font písma", ""},
            {"Farba písma", ""},
            {"Tučné", "Ctrl+B"},
            {"Kurzíva", "Ctrl+I"},
            {"Podčiarknuté", "Ctrl+U"},
            {"Vlavo", ""},
            {"Centrovať", ""},
            {"Vpravo", ""},
            {"Odrážky", ""},
            {"Zmenšiť odsadenie", ""},
            {"Zväčšiť odsadenie", ""},
            {"RTF", ""},
            {"TXT", ""},
            {"Dátum", "Ctrl+D"},
            {"Čas", "Ctrl+T"},
            {"Dátum a čas", ""},
            {"Odstrániť diakritiku", ""},
            {"OZNAČENÉ NA VEĽKÉ", ""},
            {"označené na malé", ""},
            {"Pomocník Brimlox - z disku", "F1"},
            {"Pomocník Brimlox - On-line", ""},
            {"O aplikácii ...", ""},
            {"Zavrieť", "Esc"},
            {"Číslovať strany", ""},
            {"Tlačiť", ""},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }
    void describesEveryCommand() {
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        const QString entry = shortcut.isEmpty()
                                  ? caption + QStringLiteral(" – ")
                                  : caption + QStringLiteral(" (") + shortcut + QLatin1Char(')');
        bool found = false;
        for (const QString& t : blockTexts(m_doc))
            found = found || t.startsWith(entry);
        QVERIFY2(found, qPrintable(QStringLiteral("no paragraph starts with \"%1\"").arg(entry)));
    }

    void describesCommandLine_data() {
        QTest::addColumn<QString>("option");
        for (const char* o : {"brimlox --convert VSTUP VÝSTUP", "brimlox --print-to-pdf VSTUP VÝSTUP.pdf",
                              "--landscape", "--page-numbers", "--help", "--version"})
            QTest::newRow(o) << QString::fromUtf8(o);
    }
    void describesCommandLine() {
        QFETCH(QString, option);
        QVERIFY(m_text.contains(option + QStringLiteral(" – ")) ||
                m_text.contains(option + QStringLiteral(" alebo ")));
    }

    // What the program writes back must read the same: the help is edited and saved like any
    // other document.
    void survivesSaveAndReload() {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("brimlox.rtf"));
        QCOMPARE(brimlox::documentio::saveFile(copy, false, &m_doc), QString());
        QTextDocument again;
        QCOMPARE(brimlox::documentio::loadFile(copy, false, &again), QString());
        QCOMPARE(again.toPlainText(), m_text);
    }

    // The help opens without spelling marks: it says it is Slovak, and every word the Slovak
    // dictionary does not know (the program's name, key names, command lines, examples
    // written without diacritics) stands in a group marked "do not check".
    void ownWordsAreNotChecked() {
        const QString aff = brimlox::dictionaries::find(QStringLiteral("sk_SK")).affPath;
        if (aff.isEmpty())
            QSKIP("needs hunspell-sk");
        const auto slovak = brimlox::Speller::load(aff);
        QVERIFY(slovak);
        QFile f(helpPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString rtf = QString::fromLatin1(f.readAll());
        QVERIFY(rtf.contains(QLatin1String("\\deflang1051")));
        QSet<QString> unchecked;
        static const QRegularExpression group(QStringLiteral("\\{\\\\noproof ([^}]*)\\}"));
        for (auto m = group.globalMatch(rtf); m.hasNext();)
            for (const QString& w : m.next().captured(1).simplified().split(QLatin1Char(' ')))
                unchecked.insert(w);
        QStringList misspelt;
        for (const brimlox::WordSpan& w : brimlox::wordscanner::scan(m_text)) {
            const QString word = m_text.mid(w.start, w.length);
            if (slovak->isCorrect(word) || (w.dotFollows && slovak->isCorrect(word + QLatin1Char('.'))))
                continue;
            // The group's text holds the word itself, or the command line it is part of.
            bool found = unchecked.contains(word);
            for (auto it = unchecked.cbegin(); !found && it != unchecked.cend(); ++it)
                found = it->contains(word);
            if (!found)
                misspelt << word;
        }
        QVERIFY2(misspelt.isEmpty(), qPrintable(misspelt.join(QLatin1String(", "))));
    }

    // The generator escapes what RTF reserves, writes Central European letters in the code page
    // and everything else as \uN (surrogate pairs beyond 16 bits), and keeps bold spans: what
    // the reader gets back is exactly the source text.
    void generatorKeepsEveryCharacter() {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 not found");
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("in.txt"));
        const QString output = dir.filePath(QStringLiteral("out.rtf"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("# Názov {x} \\ y\n"
                               "Ťažký kôň ő Ő € „úvodzovky“ – pomlčka,\ttab a 😀 a Ω.\n"
                               "druhý riadok toho istého odseku\n"
                               "\n"
                               "* odrážka **tučné {b}** koniec\n")
                    .toUtf8());
        f.close();
        QProcess gen;
        gen.start(python,
                  {qEnvironmentVariable("BRIMLOX_SOURCE_DIR") + QStringLiteral("/scripts/gen_help_rtf.py"),
                   source, output});
        QVERIFY(gen.waitForFinished(30000));
        QCOMPARE(gen.exitCode(), 0);

        QFile rtf(output);
        QVERIFY(rtf.open(QIODevice::ReadOnly));
        const QByteArray bytes = rtf.readAll();
        for (char c : bytes)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the RTF is not 7-bit");

        QTextDocument doc;
        QCOMPARE(brimlox::documentio::loadFile(output, false, &doc), QString());
        QCOMPARE(doc.toPlainText(),
                 QStringLiteral(
                     "Názov {x} \\ y\n"
                     "Ťažký kôň ő Ő € „úvodzovky“ – pomlčka,\ttab a 😀 a Ω. druhý riadok toho istého odseku\n"
                     "\n"
                     "odrážka tučné {b} koniec"));
        const QTextBlock bullet = doc.lastBlock();
        QVERIFY(brimlox::paraformat::isBulleted(bullet));
        for (auto it = bullet.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const bool bold = frag.charFormat().fontWeight() == QFont::Bold;
            QCOMPARE(bold, frag.text().contains(QStringLiteral("tučné")));
        }
    }
};

QTEST_MAIN(TestHelpDoc)
#include "tst_helpdoc.moc"
