#pragma once
// What a rich document holds beyond text, paragraphs and character formats: pictures,
// footnotes, fields, shapes and objects in the text, and the document's own groups (headers,
// footers, document information, page settings, the style sheet). The reader keeps their RTF
// bytes as they came and the writer puts them back where they were, so saving never drops them.
//
// An item in the text is one object character (QChar::ObjectReplacementCharacter) whose
// character format has the object type KeptObject: deleting the character deletes the item,
// copying it within the document copies it. The RTF bytes live in a document resource named by
// the format, so formats stay small and cheap to compare; a copy of the document (clone) takes
// its resources along. Documents that show such items need install() on their layout.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTextFormat>
#include <QUrl>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace brimlox::kept {

// The object type of kept items in a QTextCharFormat.
inline constexpr int KeptObject = QTextFormat::UserObject + 17;

enum class Kind : int {
    Picture = 1, // a picture shown as decoded (PNG, JPEG)
    Box = 2,     // something shown as a framed box of its size (other picture kinds, objects)
    Mark = 3,    // a footnote or endnote, shown as its reference mark
    Result = 4,  // a field shown as its result text
    Comment = 5, // a comment (annotation), the start or end of the text it is about, or another
                 // mark (an entry for a table of contents): not shown
};

enum Property : int {
    KindProperty = QTextFormat::UserProperty + 40,
    RawProperty,         // QString: name of the resource holding the RTF bytes
    ImageProperty,       // QString: name of the resource with the picture's PNG or JPEG bytes (Picture)
    TextProperty,        // QString: shown text (Mark, Result)
    WidthProperty,       // double: shown width in points (Picture, Box)
    HeightProperty,      // double: shown height in points (Picture, Box)
    LinkProperty,        // QString on text: the target of a hyperlink field shown as that text
    PrefixProperty,      // QByteArray written before the bytes (the automatic footnote mark)
    InstructionProperty, // QString on link text: the field instruction it came from
    FieldProperty,       // QString on text: resource with the bytes of the field whose result it is
    SectionProperty,     // QString on a paragraph: resource with what follows the section break
                         // after it (the next section's page settings, headers and footers)
    DrawingProperty,     // int on a Box whose ImageProperty holds a drawing's bytes (Drawing)
    InnerFieldProperty,  // QString on text: like FieldProperty, for a field inside the result of
                         // the field or link around the text (a page number in a table of contents)
};

// What a Box's bytes are, when it is a drawing this program draws.
enum class Drawing : int { None = 0, Metafile = 1, MacPicture = 2 };

// One kept item as the reader found it.
struct Item {
    Kind kind = Kind::Box;
    QByteArray rtf;     // the whole group, braces included
    QByteArray prefix;  // RTF written just before the group
    QString text;       // Mark, Result
    QByteArray picture; // Picture: the PNG or JPEG bytes, decoded only where it is shown;
                        // Box: a drawing's bytes (see drawing)
    Drawing drawing = Drawing::None;
    QSizeF sizePt; // Picture, Box
};

// The registered layout handler for KeptObject; idempotent.
void install(QTextDocument* doc);

// The format for item, its resources added to doc.
QTextCharFormat formatFor(QTextDocument* doc, const Item& item);
// Inserts item at the cursor as one object character in base's font.
void insert(QTextCursor& cursor, const Item& item, const QTextCharFormat& base);

bool isKept(const QTextFormat& f);

// Pictures are kept as their file bytes and decoded when they are drawn, at the size they
// take on the device drawn on (no larger than their own pixels nor than 300 dots per inch of
// their shown size), so a document of big pictures shown small holds small images. The
// decoded images are cached per layout, up to a fixed budget.
inline constexpr double MaxPictureDpi = 300.0;
// The most pixels one decoded picture may have (64 MB in 32 bits per pixel).
inline constexpr qint64 MaxDecodedPixels = qint64(4096) * 4096;
// The size a picture of natural pixels is decoded at for drawing over devicePx pixels when
// it is shown sizePt points large.
QSize decodeSize(QSize natural, QSizeF sizePt, QSizeF devicePx);
// The image drawn for a picture item's format when it covers devicePx device pixels (null
// when the item is no picture or its bytes cannot be decoded); cached by the layout of doc.
QImage shownImage(QTextDocument* doc, const QTextFormat& f, QSizeF devicePx);
// Adds bytes as a new resource of doc; returns its name.
QString addBytes(QTextDocument* doc, const QByteArray& bytes);
// The bytes of a resource added with addBytes ("" when missing).
QByteArray bytesOf(const QTextDocument* doc, const QString& name);
// The RTF bytes of a kept item's format ("" when they are missing).
QByteArray rtfOf(const QTextDocument* doc, const QTextFormat& f);

// Document-level content: the original font and colour table entries (the kept groups
// refer to fonts and colours by their number) and the kept groups themselves.
struct DocumentGroups {
    QByteArray fontEntries;   // inside of \fonttbl
    int fontCount = 0;        // one past the highest font number in fontEntries
    int defaultFont = -1;     // \deffN, -1 = none
    QByteArray colourEntries; // inside of \colortbl
    int colourCount = 0;      // entries in colourEntries, the automatic one included
    QByteArray beforeBody;    // style sheet, information, page settings, headers, footers
    // Kept entries that the document's own text can name as they are: fonts of the Central
    // European code page by name, and colours by value (the first entry of each).
    QHash<QString, int> fontNumbers;
    QHash<QRgb, int> colourNumbers;
    int symbolFont = -1;     // a kept "Symbol" font of the symbol character set, for bullets
    int defaultLanguage = 0; // \deflang, 0 = none given
    bool isEmpty() const { return beforeBody.isEmpty(); }
};

void setDocumentGroups(QTextDocument* doc, const DocumentGroups& groups);
DocumentGroups documentGroups(const QTextDocument* doc);
void forgetDocumentGroups(QTextDocument* doc);

// Marks the paragraph at position as the last of its section; bytes are what the next
// section begins with.
void setSectionBreak(QTextDocument* doc, int position, const QByteArray& bytes);
// Whether block ends a section, and the bytes the next section begins with.
bool isSectionEnd(const QTextBlock& block);
QByteArray sectionBytes(const QTextBlock& block);

// True when the document holds kept items or document groups (the writer then keeps the
// original font and colour numbers).
bool hasKeptContent(const QTextDocument* doc);

// The address a link's target names, when it is one the desktop may open (web, mail, FTP
// and file addresses); an invalid QUrl for anything else (places inside the document).
QUrl linkUrl(const QString& target);

// Removes every kept item and picture, section break and the document groups, and turns
// links into plain text, in one edit (used when the document becomes plain text).
void dropAll(QTextDocument* doc);

} // namespace brimlox::kept
