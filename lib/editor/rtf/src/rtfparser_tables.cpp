#include "rtfparser.h"
#include "rtfkeptwords.h"

#include <iterator>

namespace brimlox::rtf {

RowDefs& Parser::currentRowDefs() {
    // Rows of nested tables have their definitions in \nesttableprops; the others are level 1.
    return m_builder.rowDefs(st().nestProps ? qMax(2, st().para.nest) : 1);
}

void Parser::tableWord(Word w, const Token& t) {
    RowDefs& d = currentRowDefs();
    const int param = t.param;
    const bool has = t.hasParam;
    switch (w) {
    case Word::Trowd:
        d.reset();
        return;
    case Word::Trgaph:
        d.gap = qBound(0, param, MaxIndentTwips);
        return;
    case Word::Trleft:
        d.left = qBound(-MaxIndentTwips, param, MaxIndentTwips);
        return;
    case Word::Trql:
        d.align = Qt::AlignLeft;
        return;
    case Word::Trqc:
        d.align = Qt::AlignHCenter;
        return;
    case Word::Trqr:
        d.align = Qt::AlignRight;
        return;
    case Word::Cellx:
        d.endCell(qBound(-MaxIndentTwips, param, 2 * MaxIndentTwips));
        return;
    case Word::Clmgf:
        d.pending.hMergeFirst = true;
        return;
    case Word::Clmrg:
        d.pending.hMerged = true;
        return;
    case Word::Clvmgf:
        d.pending.vMergeFirst = true;
        return;
    case Word::Clvmrg:
        d.pending.vMerged = true;
        return;
    case Word::ClCbPat:
        d.pending.shading = has ? qMax(0, param) : 0;
        return;
    case Word::ClShdng:
        d.pending.shadingPercent = qBound(0, param, 10000);
        return;
    case Word::ClVertAlT:
        d.pending.vAlign = Qt::AlignTop;
        return;
    case Word::ClVertAlC:
        d.pending.vAlign = Qt::AlignVCenter;
        return;
    case Word::ClVertAlB:
        d.pending.vAlign = Qt::AlignBottom;
        return;
    case Word::ClPad:
    case Word::ClPadF:
    case Word::TrPadd:
    case Word::TrPaddF: {
        // The side is the last letter. Word writes a cell's top padding as \clpadl and its
        // left one as \clpadt (and so do the word processors that read it); rows are as named.
        const bool cell = w == Word::ClPad || w == Word::ClPadF;
        char side = t.text.empty() ? 0 : t.text.back();
        if (cell && side == 'l')
            side = 't';
        else if (cell && side == 't')
            side = 'l';
        const int s = side == 't' ? int(Side::Top) : side == 'l' ? int(Side::Left)
                    : side == 'b' ? int(Side::Bottom) : side == 'r' ? int(Side::Right) : -1;
        if (s < 0)
            return;
        Padding& p = cell ? d.pending.padding : d.padding;
        // Written back as they came, with the cell's or row's other kept words.
        addWord(cell ? d.pending.kept : d.kept, t.text, has, param);
        if (w == Word::ClPad || w == Word::TrPadd) {
            p.twips[s] = qBound(0, param, MaxIndentTwips);
            p.valued[s] = true;
        } else {
            p.none[s] = param == 0;
        }
        return;
    }
    default:
        return;
    }
}

void Parser::borderWord(Word w, const Token& t) {
    RowDefs& d = currentRowDefs();
    const int param = t.param;
    const bool has = t.hasParam;
    if (w == Word::ParaBorder) {
        d.border = nullptr;
        m_borderOwner = BorderOwner::Paragraph;
    } else if (w == Word::ClBorder || w == Word::RowBorder) {
        m_borderOwner = BorderOwner::Table;
    }
    // Borders of paragraphs and characters are kept as written, in order.
    if (m_borderOwner == BorderOwner::Paragraph || m_borderOwner == BorderOwner::Character) {
        if (st().dest == Dest::Text) {
            QByteArray& bag = m_borderOwner == BorderOwner::Paragraph ? st().para.kept : st().ch.kept;
            addWord(bag, t.text, has, param, true);
        }
        return;
    }
    switch (w) {
    case Word::ClBorder:
    case Word::RowBorder: {
        // The last letter names the side: t, l, b, r (h and v, inside borders, are not kept).
        const char side = t.text.empty() ? 0 : t.text.back();
        BorderDef* sides = w == Word::ClBorder ? d.pending.borders : d.rowBorders;
        const char* const names = "tlbr";
        d.border = nullptr;
        for (int i = 0; i < 4; ++i)
            if (side == names[i])
                d.border = &sides[i];
        if (d.border)
            *d.border = BorderDef{0, 0, false};
        return;
    }
    case Word::BrdrNone:
        if (d.border)
            d.border->none = true;
        return;
    case Word::BrdrStyle:
        if (!d.border)
            return;
        if (d.border->widthTwips <= 0)
            d.border->widthTwips = 15; // a style without a width draws the thinnest line
        for (std::size_t i = 0; i < std::size(borderStyleWords); ++i)
            if (t.text == borderStyleWords[i])
                d.border->style = static_cast<unsigned char>(i);
        return;
    case Word::Brdrw:
        if (d.border && has)
            d.border->widthTwips = qBound(0, param, 255);
        return;
    case Word::Brdrcf:
        if (d.border && has)
            d.border->colour = qMax(0, param);
        return;
    default:
        return;
    }
}

} // namespace brimlox::rtf
