#include "commandline.h"

#include <QByteArray>
#include <QFile>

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
    for (int i = optionsEnd + 1; i < argc; ++i)
        documents << QFile::decodeName(argv[i]);
    return documents;
}

bool CommandLine::wantsHeadless(const char* const* argv, int optionsEnd) {
    for (int i = 1; i < optionsEnd; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--convert" || a == "--print-to-pdf" || a == "--help" || a == "-h" || a == "--version" ||
            a == "-v")
            return true;
    }
    return false;
}

} // namespace brimlox
