#pragma once
// Work the program does from the command line without a window or a display.
#include <QString>

namespace brimlox {

// Lays input out as the preview does and writes its pages to a PDF file. Returns "" or the error.
QString printToPdf(const QString& input, const QString& output, bool landscape, bool pageNumbers);

} // namespace brimlox
