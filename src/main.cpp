#include "about.h"
#include "application.h"
#include "commandline.h"
#include "headless.h"
#include "notes.h"
#include "saveerror.h"

#include "brimlox/documentio.h"
#include "brimlox/filename.h"
#include "brimlox/qtdialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

namespace {

// Headless runs answer with an exit code and at most one line on stderr: the platform's
// chatter (a missing runtime folder, font notes) would bury that line.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "brimlox: %s\n", qPrintable(message));
}

int fail(const QString& message)
{
    std::fprintf(stderr, "brimlox: %s\n", qPrintable(brimlox::filename::shown(message)));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    using brimlox::CommandLine;
    // Everything after "--" names documents: neither Qt nor the option parser may take it.
    int optionCount = CommandLine::optionsEnd(argc, argv);
    const QStringList documents = CommandLine::documentsAfterEnd(argc, argv, optionCount);
    // Headless work must not need a display: pick the offscreen platform before Qt starts.
    if (CommandLine::wantsHeadless(argv, optionCount)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietHandler);
    }
    QApplication app(optionCount, argv);
    QApplication::setApplicationName(QStringLiteral("brimlox"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Brimlox"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/brimlox.svg")));

    // The parser's own words ("Usage:", "Unknown option ...") are Slovak as well.
    brimlox::installTranslations(app);
    QCommandLineParser parser;
    CommandLine::describe(parser);
    // Qt took its own options out of argv; what is left is read with the names' bytes kept.
    if (!parser.parse(CommandLine::arguments(optionCount, argv))) {
        return fail(parser.errorText()
                    + QStringLiteral(" Dokument, ktorého názov sa začína znakom -, patrí za --: brimlox -- -notes.txt"));
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments() + documents;

    const bool convert = parser.isSet(QStringLiteral("convert"));
    if (convert || parser.isSet(QStringLiteral("print-to-pdf"))) {
        if (positional.size() != 2)
            return fail(QStringLiteral("očakávaný VSTUP a VÝSTUP"));
        const QString error =
            convert ? brimlox::documentio::convert(positional[0], positional[1])
                    : brimlox::printToPdf(positional[0], positional[1], parser.isSet(QStringLiteral("landscape")),
                                          parser.isSet(QStringLiteral("page-numbers")));
        return error.isEmpty() ? 0 : fail(brimlox::saveerror::commandLineText(error, positional[1]));
    }

    brimlox::QtDialogs dialogs;
    // Only the first argument names a document; the rest are ignored.
    TForm1 window(&dialogs, positional.mid(0, 1));
    // The About window exists from the start, hidden until asked for.
    window.frmAbout = new TfrmAbout(&dialogs);
    window.show();
    return app.exec();
}
