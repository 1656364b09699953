#pragma once
// The program's arguments: options, then documents. "--" ends the options, so a document
// whose name begins with "-" can be named after it; Qt's own start-up options are looked for
// only before it as well.

#include <QStringList>

class QCommandLineParser;

namespace brimlox {

class CommandLine {
public:
    // The index of the first "--" in argv (argc when there is none): Qt and the option
    // parser are given only the arguments before it.
    static int optionsEnd(int argc, const char* const* argv);
    // The arguments after the "--" at optionsEnd, each a document name as written.
    static QStringList documentsAfterEnd(int argc, const char* const* argv, int optionsEnd);
    // argv[0..argc) as the option parser reads them. A name's bytes are kept also where they
    // are not UTF-8 (see filename.h); QCoreApplication::arguments() would turn them into U+FFFD.
    static QStringList arguments(int argc, const char* const* argv);
    // Whether the options (before optionsEnd) ask for work without a window.
    static bool wantsHeadless(const char* const* argv, int optionsEnd);
    // Gives parser the program's options and arguments, described in Slovak. The parser's own
    // words ("Usage:", "Options:", its errors) come from the translations, so they are to be
    // installed before the parser speaks.
    static void describe(QCommandLineParser& parser);
};

} // namespace brimlox
