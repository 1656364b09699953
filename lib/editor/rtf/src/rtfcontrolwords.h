#pragma once
// The control words the reader acts on, and their kinds. Every other word is ignored.

#include <string_view>

namespace brimlox::rtf {

// What the reader does with a control word, by kind: each kind has its own handler in the
// parser (rtfparser_*.cpp), so a new word is a row in the table of rtfcontrolwords.cpp and,
// where it needs one, a case in the handler of its kind.
enum class WordKind : unsigned char {
    Ignored,        // unknown words and those read only as part of something else
    Destination,    // opens a group whose text is a table, a label or skipped
    Kept,           // headers, footers, notes, pictures, shapes, fields: kept as written
    Document,       // code page, default font, default tab width
    FontTable,      // entries of the font and colour tables
    Character,      // character properties
    Paragraph,      // paragraph properties
    Numbering,      // old-style paragraph numbering (\pn groups)
    ListDefinition, // the list table and its overrides
    Table,          // table rows and cells
    Border,         // which border the border words describe, and its line
    Break,          // paragraph, line, cell, row, section and page ends, tabs
    Symbol,         // special characters
};

// The words of each kind stand together, in the order of WordKind, so that the kind of a
// word follows from where it stands (see kindOf).
enum class Word : unsigned char {
    Unknown,
    // Destination
    SkipDestination, // destinations whose text is never shown
    FontTable,
    ColorTable,
    ListText, // \listtext and \pntext: the number or bullet of a list paragraph
    Upr,
    Ud,
    FldRslt,
    NestTableProps,
    BkmkStart, // a bookmark: its name
    BkmkEnd,   // the end of a bookmark's text: its name
    // Kept (their bytes go back where they were)
    KeptDocGroup, // headers, footers, document information, style sheet
    PageSetting,  // paper size, margins and other section words
    Footnote,
    Field,
    FldInst,
    Pict,
    ShpPict,
    Shp, // shapes and objects
    Chftn,
    Annotation,      // a comment's text
    AnnotationPart,  // who wrote it (\atnid, \atnauthor), kept with it
    Chatn,           // its mark
    Chpgn,           // the current page number
    AnnotationRange, // where the text it is about starts and ends (\atrfstart, \atrfend)
    TocEntry,        // an entry for a table of contents (\tc, \tcn): shows nothing
    // Document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    DefTab,
    DefLang,
    // FontTable
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // Character
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Fs,
    Cf,
    Uc,
    U,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Dn,
    Highlight,
    ChCbPat,
    Hidden, // \v
    Lang,
    NoProof,
    // Paragraph
    Pard,
    Ql,
    Qr,
    Qc,
    Qj,
    Fi,
    Li,
    Ri,
    Intbl,
    Itap,
    Ls,
    Ilvl,
    Sb,
    Sa,
    Sl,
    SlMult,
    Tx,
    Tb,
    Tqr,
    Tqc,
    Tqdec,
    TabLeader, // \tldot, \tlhyph, ...: the leader of the coming tab stop
    PageBB,
    // Numbering
    Pn, // old-style numbering definition
    PnTextAfter,
    PnTextBefore,
    PnLvlBlt,
    PnLvlBody,
    PnLvlCont,
    PnLvl,
    PnDec,
    PnUcLtr,
    PnLcLtr,
    PnUcRm,
    PnLcRm,
    PnStart,
    PnF, // the font of an old-style label
    // ListDefinition
    ListTable,
    List,
    ListLevel,
    LevelText,
    LevelNfc,
    LevelStartAt,
    ListId,
    ListOverrideTable,
    ListOverride,
    // Table
    Trowd,
    Trgaph,
    Trleft,
    Trql,
    Trqc,
    Trqr,
    Cellx,
    Clmgf,
    Clmrg,
    Clvmgf,
    Clvmrg,
    ClCbPat,
    ClShdng,
    ClVertAlT,
    ClVertAlC,
    ClVertAlB,
    ClPad,   // \clpadl ...: a cell's padding (Word writes top as l and left as t)
    ClPadF,  // \clpadfl ...: its unit (3 = twips; 0 = none, the row's gap stands)
    TrPadd,  // \trpaddl ...: the padding of the row's cells
    TrPaddF, // \trpaddfl ...: its unit
    // Border
    ClBorder,   // \clbrdrt ...: the cell border that the \brdr words describe
    RowBorder,  // \trbrdrt ...
    ParaBorder, // \brdrt ...: paragraph borders, not read
    BrdrNone,
    BrdrStyle,
    Brdrw,
    Brdrcf,
    // Break
    Par,
    Line,
    Tab,
    Cell,
    NestCell,
    Row,
    NestRow,
    Sect,
    Page,
    Column,
    // Symbol
    Bullet,
    Emdash,
    Endash,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Emspace,
    Enspace,
    Qmspace,
    Zwj,
    Zwnj,
    Ltrmark,
    Rtlmark,
    ControlChar, // a control character of the text itself, as this editor writes it
};

Word lookupWord(std::string_view name);
WordKind kindOf(Word w);

// Whether a group marked ignorable (\*) that starts with this word is read; any other such
// group is skipped.
bool readsIgnorableGroup(Word w);

} // namespace brimlox::rtf
