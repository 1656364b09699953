#pragma once
// What the pages draw around the body: the headers and footers of each section and the text
// of footnotes and endnotes. The reader keeps them as RTF groups (document groups, section
// bytes, kept items); these helpers find them and turn them into small documents of their own.

#include "brimlox/keptcontent.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QTextDocument;

namespace brimlox::pagebands {

enum Band { Header = 0, Footer = 1 };
// Which pages of a section a header or footer is for.
enum Which { AllPages = 0, LeftPages = 1, RightPages = 2, FirstPage = 3 };

struct Section {
    // The inside of each group (after its control word), and whether the section has one.
    QByteArray groups[2][4];
    bool defined[2][4] = {};
    bool titlePage = false;       // \titlepg: the first page has its own header and footer
    int headerYTwips = 720;       // header's top from the paper's top edge
    int footerYTwips = 720;       // footer's bottom from the paper's bottom edge
    bool startsNewPage = true;    // not \sbknone (nor \sbkcol)
    int pageNumberStart = 0;      // \pgnstarts when \pgnrestart, else 0
    int pageNumberStyle = 0;      // \pgndec, \pgnlcltr ...: a numbering style as noteNumber's
    // The group for a page of this section: 1-based page of the section, and the page's
    // number in the document (left pages are even). Empty when none applies.
    QByteArray groupFor(Band band, int sectionPage, int page, bool facing) const;
};

// Document-wide words of the groups before the body.
struct DocumentWords {
    bool facingPages = false; // \facingp
    QByteArray styleSheet;    // the whole {\stylesheet ...} group
    // Footnote and endnote numbering: 0 arabic, 1 lower letters, 2 upper letters, 3 lower
    // roman, 4 upper roman, 5 symbols (*, †, ‡, §).
    int footnoteStyle = 0;
    int endnoteStyle = 0;
    int footnoteStart = 1;
    int endnoteStart = 1;
    int notesAs = 0;         // \fet: 0 footnotes only, 1 endnotes only, 2 both
    bool endnotesPerSection = false; // \aendnotes / \enddoc: at the section's end
};

DocumentWords readDocumentWords(const QByteArray& beforeBody);
// The section that bytes describe, starting from what the previous section had: headers and
// footers carry over until a section names its own.
Section readSection(const QByteArray& bytes, const Section& previous);

// A small document of the RTF inside a group, read with the body's font and colour tables
// (the group refers to them by number). Its last empty paragraph, the group's closing
// paragraph mark, is dropped.
std::unique_ptr<QTextDocument> groupDocument(const QByteArray& inside, const kept::DocumentGroups& groups,
                                             const QByteArray& styleSheet, const QFont& defaultFont);

// The page-number fields of a small document: PAGE, NUMPAGES, SECTIONPAGES (and \chpgn).
struct PageField {
    int position = 0;
    int length = 0;
    enum Kind { Page, NumPages, SectionPages } kind = Page;
    int style = -1; // the field's own \* switch (a numbering style as noteNumber's), -1 none
};
QList<PageField> pageFields(QTextDocument* doc);
// Writes the numbers into the fields (from the last to the first, so positions hold).
// PAGE is written in pageStyle unless the field says otherwise.
void fillPageFields(QTextDocument* doc, const QList<PageField>& fields, int page, int pages, int sectionPages,
                    int pageStyle = 0);

// A note's number in a numbering style of DocumentWords.
QString noteNumber(int n, int style);
// The inside of a \footnote group: its control word and its \ftnalt (endnote) taken off; the
// automatic mark \chftn replaced by mark.
QByteArray noteInside(const QByteArray& group, const QString& mark, bool* endnote);

} // namespace brimlox::pagebands
