#include "about.h"
#include "application.h"
#include "commandline.h"
#include "headless.h"
#include "notes.h"

#include "brimlox/documentio.h"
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
    std::fprintf(stderr, "brimlox: %s\n", qPrintable(message));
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

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Brimlox 1.0 - jednoduchý textový editor pre RTF a TXT"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption convert(QStringLiteral("convert"),
                                     QStringLiteral("Convert INPUT to OUTPUT (.rtf or .txt) without a window."));
    const QCommandLineOption pdf(QStringLiteral("print-to-pdf"),
                                 QStringLiteral("Lay INPUT out as the print preview does and write OUTPUT.pdf."));
    const QCommandLineOption landscape(QStringLiteral("landscape"), QStringLiteral("With --print-to-pdf: landscape pages."));
    const QCommandLineOption numbers(QStringLiteral("page-numbers"), QStringLiteral("With --print-to-pdf: number the pages."));
    parser.addOptions({convert, pdf, landscape, numbers});
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("The document to open (.rtf or .txt).\n"
                       "After --, every argument is a document,\n"
                       "even one beginning with -:\n"
                       "brimlox -- -notes.txt"),
        QStringLiteral("[--] [file]"));
    // "-notes.txt" is reported as one unknown option, not as the letters n, o, t, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(app.arguments())) {
        return fail(parser.errorText()
                    + QStringLiteral(" A document whose name begins with - goes after --: brimlox -- -notes.txt"));
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments() + documents;

    if (parser.isSet(convert) || parser.isSet(pdf)) {
        if (positional.size() != 2)
            return fail(QStringLiteral("expected INPUT and OUTPUT"));
        const QString error = parser.isSet(convert)
                                  ? brimlox::documentio::convert(positional[0], positional[1])
                                  : brimlox::printToPdf(positional[0], positional[1], parser.isSet(landscape),
                                                        parser.isSet(numbers));
        return error.isEmpty() ? 0 : fail(error);
    }

    brimlox::installTranslations(app);
    brimlox::QtDialogs dialogs;
    // Only the first argument names a document; the rest are ignored.
    TForm1 window(&dialogs, positional.mid(0, 1));
    // The About window exists from the start, hidden until asked for.
    window.frmAbout = new TfrmAbout(&dialogs);
    window.show();
    return app.exec();
}
