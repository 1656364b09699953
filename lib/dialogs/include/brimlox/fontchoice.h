#pragma once
// Between a document's font and the font dialog. The dialog lists installed faces only, each
// with its own style names: a face the document names but the system only substitutes
// (Arial, drawn with Liberation Sans) would be shown as some other face, and "Bold Italic"
// is called "Bold Oblique" in some faces. Opened naively, the dialog's OK rewrites what the
// user never touched. So the dialog opens on what it can show for the document's font, and
// only what the user changed there goes back into the document's font.

#include <QFont>

namespace brimlox {

class FontChoice {
public:
    // The font to open the dialog on: an installed family (the one that draws the document's
    // face when that face is not installed), the family's own style name for the weight and
    // slant, the size in whole points, and the effects.
    static QFont shown(const QFont& documentFont);
    // The document's font after the dialog closed with OK on selected, having been opened on
    // shownFont: each attribute (face, size, weight, slant, underline, strike-out) the user
    // left as shown keeps the document's value, so the face keeps the name the document gives it.
    static QFont chosen(const QFont& documentFont, const QFont& shownFont, const QFont& selected);
    // The family's style that comes nearest to the weight and slant wanted (slant first);
    // "" when the family lists none.
    static QString nearestStyle(const QString& family, bool bold, bool italic);
    // A family as the font database lists it when the face is installed from two foundries
    // ("Liberation Serif [1ASC]"), without the foundry: the name documents use.
    static QString withoutFoundry(const QString& family);
    // A style name of a face ("Bold Italic", "Book", "Condensed Bold Oblique") in Slovak
    // ("Tučná kurzíva", "Normálne", "Zúžená tučná kurzíva"); words it does not know stay.
    static QString styleCaption(const QString& style);
    // Weight as the editor counts it: DemiBold and heavier is bold.
    static bool isBold(const QFont& font) { return font.weight() >= QFont::DemiBold; }
};

} // namespace brimlox
