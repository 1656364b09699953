/*
 * Splits the raw argv at the first "--" and tells the option parser what to expect. The index from
 * optionsEnd bounds the other steps: wantsHeadless looks before it, documentsAfterEnd after it.
 * Both run in main before QApplication is built, since that takes its own options out of argv and
 * lowers the count it was given; arguments then reads what is left.
 */
#include "commandline.h"

#include "brimlox/filename.h"

#include <QByteArray>
#include <QCommandLineParser>

namespace brimlox {

int CommandLine::optionsEnd(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--") == 0)
            return i;
    }
    return argc;
}

QStringList CommandLine::documentsAfterEnd(int argc, const char* const* argv, int optionsEnd) {
    QStringList documents;
    // For "brimlox --convert -- -a.txt" argc is 4 and optionsEnd 2, so reading starts at 3 with
    // "-a.txt". Without a "--" the start is argc + 1 and the list stays empty. A second "--" is
    // taken as a document name.
    for (int i = optionsEnd + 1; i < argc; ++i)
        documents << filename::fromBytes(QByteArray(argv[i]));
    return documents;
}

QStringList CommandLine::arguments(int argc, const char* const* argv) {
    QStringList args;
    for (int i = 0; i < argc && argv[i]; ++i)
        args << filename::fromBytes(QByteArray(argv[i]));
    return args;
}

bool CommandLine::wantsHeadless(const char* const* argv, int optionsEnd) {
    // Matched on the raw bytes, as the platform must be chosen before the parser exists.
    for (int i = 1; i < optionsEnd; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--convert" || a == "--print-to-pdf" || a == "--help" || a == "-h" || a == "--version" ||
            a == "-v")
            return true;
    }
    return false;
}

void CommandLine::describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Brimlox 1.0 - jednoduchý textový editor pre RTF a TXT"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("convert"), QStringLiteral("Prevedie VSTUP na VÝSTUP (.rtf alebo .txt) bez okna.")},
        {QStringLiteral("print-to-pdf"),
         QStringLiteral("Rozloží VSTUP na strany ako ukážka pred tlačou a zapíše VÝSTUP.pdf.")},
        {QStringLiteral("landscape"), QStringLiteral("S --print-to-pdf: strany na šírku.")},
        {QStringLiteral("page-numbers"), QStringLiteral("S --print-to-pdf: očísluje strany.")},
    });
    parser.addPositionalArgument(QStringLiteral("súbor"),
                                 QStringLiteral("Dokument, ktorý sa otvorí (.rtf alebo .txt).\n"
                                                "Po -- je každý argument dokument,\n"
                                                "aj ten, ktorý sa začína znakom -:\n"
                                                "brimlox -- -notes.txt"),
                                 QStringLiteral("[--] [súbor]"));
    // "-notes.txt" is reported as one unknown option, not as the letters n, o, t, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

} // namespace brimlox
