#pragma once
// Work the program does from the command line without a window or a display.
#include <QString>

namespace brimlox {

// Reads input as a command-line start would (.rtf as RTF, anything else as plain text) and
// writes output as RTF for ".rtf", plain text otherwise. Returns "" or the error.
QString convertFile(const QString& input, const QString& output);

// Lays input out as the preview does and writes its pages to a PDF file. Returns "" or the error.
QString printToPdf(const QString& input, const QString& output, bool landscape, bool pageNumbers);

} // namespace brimlox
