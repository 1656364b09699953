#pragma once
// The control words the reader acts on. Every other word is ignored; adding one is a row in
// the table of rtfcontrolwords.cpp and a case in the reader.

#include <string_view>

namespace brimlox::rtf {

enum class Word : unsigned char {
    Unknown,
    // destinations whose text is never shown
    SkipDestination,
    FontTable,
    ColorTable,
    ListText, // \listtext and \pntext: the number or bullet of a list paragraph
    Pn,       // old-style numbering definition
    Upr,
    Ud,
    FldInst,
    FldRslt,
    // kept as written (their bytes go back where they were)
    KeptDocGroup, // headers, footers, document information, style sheet
    PageSetting,  // paper size, margins and other section words
    Footnote,
    Field,
    Pict,
    ShpPict,
    Shp, // shapes and objects
    Chftn,
    NestTableProps,
    PnTextAfter,
    PnTextBefore,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    DefTab,
    // font table
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // character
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
    // paragraph
    Pard,
    Ql,
    Qr,
    Qc,
    Qj,
    Fi,
    Li,
    Ri,
    Intbl,
    Ls,
    Ilvl,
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
    // table rows and cells
    Itap,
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
    ClBorder,   // \clbrdrt ...: the cell border that the \brdr words describe
    RowBorder,  // \trbrdrt ...
    ParaBorder, // \brdrt ...: paragraph borders, not read
    BrdrNone,
    BrdrStyle,
    Brdrw,
    Brdrcf,
    ClCbPat,
    ClShdng,
    ClVertAlT,
    ClVertAlC,
    ClVertAlB,
    // list definitions
    ListTable,
    List,
    ListLevel,
    LevelText,
    LevelNfc,
    LevelStartAt,
    ListId,
    ListOverrideTable,
    ListOverride,
    // breaks and special characters
    Par,
    Line,
    Tab,
    Cell,
    NestCell,
    Row,
    NestRow,
    Sect,
    Page,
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
};

Word lookupWord(std::string_view name);

} // namespace brimlox::rtf
