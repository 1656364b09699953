#!/usr/bin/env python3
"""Writes src/forms/notes.ui, the designed layout of the main window.

The menus, tool bar and pop-up menu are long tables; keeping them here as data and
generating the Designer file keeps captions, hints, images and shortcuts in one place.
Run it after changing a table; the .ui it writes is what the build uses."""
import sys
from xml.sax.saxutils import escape

# index -> icon file (resources/icons/<name>.svg)
ICONS = ["indent-more", "font-color", "font", "find", "copy", "italic", "replace", "new",
         "bullets", "open", "underline", "paste", "undo", "print", "bold", "save",
         "align-left", "align-right", "cut", "indent-less", "align-center", "exit",
         "upper-case", "lower-case", "preview", "close-preview"]

# main menu: (name, caption, hint, image, shortcut, checkable/checked)
MENUS = [
    ("mnuSubor", "&Súbor", [
        ("mnuNovy", "&Nový", " Vytvoriť nový dokument", 7, "Ctrl+N"),
        ("mnuOtvorit", "&Otvoriť ...", " Otvoriť dokument z disku", 9, "Ctrl+O"),
        ("mnuUlozit", "&Uložiť ...", " Uložiť dokument", 15, "Ctrl+S"),
        ("mnuUlozitAko", "Uložiť &ako ...", " Uložiť dokument pod iným menom", None, None),
        ("N1",),
        ("mnuUkazka", "Ukážka pred tlačou", " Zobraziť ukážku stránky pred tlačou", 24, None),
        ("mnuTlacit", "&Tlačiť (bez ukážky)", " Vytlačiť dokument na tlačiarni", 13, "Ctrl+P"),
        ("N2",),
        ("mnuKoniec", "&Koniec", " Ukončiť aplikáciu", 21, "Alt+F4"),
    ]),
    ("mnuUpravy", "Úpr&avy", [
        ("mnuKrokSpat", "Krok &späť", " Vrátiť editáciu o krok späť", 12, "Ctrl+Z"),
        ("N5",),
        ("mnuVystrihnut", "&Vystrihnúť", " Vystrihnúť označený text do schránky", 18, "Ctrl+X"),
        ("mnuKopirovat", "&Kopírovať", " Kopírovať označený text do schránky", 4, "Ctrl+C"),
        ("mnuPrilepit", "&Prilepiť", " Prilepiť text zo schránky", 11, "Ctrl+V"),
        ("N3",),
        ("mnuVybratVsetko", "Vybr&ať všetko", " Vybrať všetko", None, "Ctrl+A"),
        ("N4",),
        ("mnuHladat", "&Hľadať", " Hľadať text v celom dokumente", 3, "Ctrl+F"),
        ("mnuNahradit", "&Nahradiť", " Nahradiť text v celom dokumente", 6, "Ctrl+R"),
    ]),
    ("mnuFormat", "&Formát", [
        ("mnuFont", "Font &písma", " Otvoriť dialógové okno - Font písma", 2, None),
        ("mnuFarba", "&Farba písma", " Otvoriť dialógové okno - Farba písma", 1, None),
        ("N6",),
        ("mnuTucne", "&Tučné", " Tučné písmo", 14, "Ctrl+B"),
        ("mnuKurziva", "&Kurzíva", " Kurzíva - naklonené písmo", 5, "Ctrl+I"),
        ("mnuPodciarknute", "Podčiarkn&uté", " Podčiarknuté písmo", 10, "Ctrl+U"),
        ("N7",),
        ("mnuVlavo", "V&lavo", " Zarovnať text doľava", 16, None),
        ("mnuCentrovat", "&Centrovať", " Zarovnať text na stred", 20, None),
        ("mnuVpravo", "Vp&ravo", " Zarovnať text doprava", 17, None),
        ("N8",),
        ("mnuOdrazky", "&Odrážky", " Zapnúť / vypnúť odrážky", 8, None),
        ("mnuZmensit", "Z&menšiť odsadenie", " Zmenšiť odsadenie | Zmenšiť odsadenie odrážky", 19, None),
        ("mnuZvacsit", "Z&väčšiť odsadenie", " Zväčšiť odsadenie odrážky", 0, None),
    ]),
    ("mnuSpecialne", "Šp&eciálne", [
        ("mnuRTFTXT", "&RTF / TXT", [
            ("mnuRTF", "&RTF", " Zapnúť možnosť formátovania textu", None, None, "checked"),
            ("mnuTXT", "&TXT", " Vypnúť možnosť formátovania textu", None, None, "check"),
        ]),
        ("mnuVlozit", "Vl&ožiť", [
            ("mnuDatum", "&Dátum", " Vložiť dátum do textu", None, "Ctrl+D"),
            ("mnuCas", "Č&as", " Vložiť čas do textu", None, "Ctrl+T"),
            ("mnuDatumCas", "Dá&tum a čas", " Vložiť dátum a čas do textu", None, None),
        ]),
        ("N9",),
        ("mnuDia", "Odstrániť &diakritiku", " Odstrániť diakritiku z textu", None, None),
        ("N10",),
        ("mnuVelke", "OZNAČENÉ NA &VEĽKÉ", " Označené písmená zmeniť na VEĽKÉ", 22, None),
        ("mnuMale", "označené na &malé", " Označené písmená zmeniť na malé", 23, None),
        ("N15",),
        ("mnuPravopis", "&Kontrola pravopisu", [
            ("mnuKontrolaPriPisani", "&Kontrolovať pri písaní", " Zapnúť / vypnúť kontrolu pravopisu pri písaní", None, None, "checked"),
            ("N16",),
            # One radio item per dictionary; the window hides those not installed.
            ("mnuSlovencina", "&Slovenčina", " Kontrolovať pravopis podľa slovenského slovníka", None, None, "radio:SlovnikGroup"),
            ("mnuCestina", "Č&eština", " Kontrolovať pravopis podľa českého slovníka", None, None, "radio:SlovnikGroup"),
            ("mnuMagyar", "&Magyar", " Kontrolovať pravopis podľa maďarského slovníka", None, None, "radio:SlovnikGroup"),
            ("mnuEnglish", "&Angličtina", " Kontrolovať pravopis podľa anglického slovníka", None, None, "radio:SlovnikGroup"),
        ]),
    ]),
    ("mnuPomoc", "&Pomoc", [
        ("mnuPomocnik", "&Pomocník Brimlox - z disku", " Otvoriť súbor Pomocníka z disku", None, "F1"),
        ("mnuOnLine", "P&omocník Brimlox - On-line", " Otvoriť Pomocníka z web-stránky", None, None),
        ("mnuOAplikacii", "O &aplikácii ...", " Základné informácie o aplikácii", None, None),
    ]),
    ("mnuUkazka2", "&Ukážka", [
        ("mnuTlacit2", "&Tlačiť", "", 13, None),
        ("mnuZavrietUkazku", "&Zavrieť ukážku", "", 25, None),
    ]),
]

TOOLBAR = [
    ("btnNovy", 7, " Nový ", " Vytvoriť nový dokument"),
    ("btnOtvorit", 9, " Otvoriť ", " Otvoriť dokument z disku"),
    ("btnUlozit", 15, " Uložiť ", " Uložiť dokument"),
    ("btnTlacit", 13, " Tlačiť ", " Vytlačiť dokument na tlačiarni"),
    ("ToolButton5",),
    ("btnUkazka", 24, " Ukážka ", " Zobraziť ukážku stránky pred tlačou"),
    ("ToolButton8",),
    ("btnVystrihnut", 18, " Vystrihnúť ", " Vystrihnúť označený text do schránky"),
    ("btnKopirovat", 4, " Kopírovať ", " Kopírovať označený text do schránky"),
    ("btnVlozit", 11, " Prilepiť ", " Prilepiť text zo schránky"),
    ("btnKrokSpat", 12, " Krok späť ", " Vrátiť editáciu o krok späť"),
    ("ToolButton7",),
    ("btnTucne", 14, " Tučné ", " Tučné písmo", "check"),
    ("btnKurziva", 5, " Kurzíva ", " Kurzíva - naklonené písmo", "check"),
    ("btnPodciarknute", 10, " Podčiarknuté ", " Podčiarknuté písmo", "check"),
    ("ToolButton9",),
    ("btnVlavo", 16, " Vľavo ", " Zarovnať text doľava", "check"),
    ("btnCentrovat", 20, " Centrovať ", " Zarovnať text na stred", "check"),
    ("btnVpravo", 17, " Vpravo ", " Zarovnať text doprava", "check"),
    ("ToolButton2",),
    ("btnZoznam", 8, " Odrážky ", " Zapnúť / vypnúť odrážky", "check"),
    ("btnZmensit", 19, " Zmenšiť odsadenie ", " Zmenšiť odsadenie odrážky"),
    ("btnZvacsit", 0, " Zväčšiť odsadenie ", " Zväčšiť odsadenie odrážky"),
    ("ToolButton4",),
    ("btnFont", 2, " Font písma ", " Otvoriť dialógové okno - Font písma"),
    ("btnFarba", 1, " Farba písma ", " Otvoriť dialógové okno - Farba písma"),
    ("btnHladat", 3, " Hľadať ", " Hľadať text v celom dokumente"),
    ("btnNahradit", 6, " Nahradiť ", " Nahradiť text v celom dokumente"),
]

POPUP = [
    ("pmnuVystrihnut", "Vystrihnúť", " Vystrihnúť označený text do schránky", 18, "Ctrl+X"),
    ("pmnuKopirovat", "Kopírovať", " Kopírovať označený text do schránky", 4, "Ctrl+C"),
    ("pmnuPrilepit", "Prilepiť", " Prilepiť text zo schránky", 11, "Ctrl+V"),
    ("N11",),
    ("pmnuVybratVsetko", "Vybrať všetko", " Vybrať všetko", None, "Ctrl+A"),
    ("N12",),
    ("pmnuTucne", "Tučné", " Tučné písmo", 14, "Ctrl+B"),
    ("pmnuKurziva", "Kurzíva", " Kurzíva - naklonené písmo", 5, "Ctrl+I"),
    ("pmnuPodciarknute", "Podčiarknuté", " Podčiarknuté písmo", 10, "Ctrl+U"),
    ("N13",),
    ("pmnuVelke", "OZNAČENÉ NA VEĽKÉ", " Označené písmená zmeniť na VEĽKÉ", 22, None),
    ("pmnuMale", "označené na malé", " Označené písmená zmeniť na malé", 23, None),
    ("N14",),
    ("pmnuFont", "Font písma", " Otvoriť dialógové okno - Font písma", 2, None),
    ("pmnuFarba", "Farba písma", " Otvoriť dialógové okno - Farba písma", 1, None),
]

out = []
w = out.append

def prop_string(name, value, notr=False):
    extra = ' notr="true"' if notr else ''
    w(f'   <property name="{name}"><string{extra}>{escape(value)}</string></property>')

def action(name, text, hint, image, shortcut, flag=None, popup=False):
    w(f'  <action name="{name}">')
    if flag in ("check", "checked") or (flag or "").startswith("radio:"):
        w('   <property name="checkable"><bool>true</bool></property>')
    if flag == "checked":
        w('   <property name="checked"><bool>true</bool></property>')
    if image is not None:
        w(f'   <property name="icon"><iconset resource="../../resources/resources.qrc"><normaloff>:/icons/{ICONS[image]}.svg</normaloff>:/icons/{ICONS[image]}.svg</iconset></property>')
        # Names the drawing, so the window can swap in the desktop theme's icon or a rimmed one.
        w(f'   <property name="iconName" stdset="0"><string notr="true">{ICONS[image]}</string></property>')
    prop_string("text", text)
    # Hints are kept whole ("short | long"); the window splits them for tooltip and status bar.
    if hint:
        prop_string("statusTip", hint)
    if shortcut:
        prop_string("shortcut", shortcut, notr=True)
        if popup:
            w('   <property name="shortcutContext"><enum>Qt::WidgetShortcut</enum></property>')
    w('  </action>')

actions = []

def menu_xml(name, title, items, indent):
    pad = " " * indent
    w(f'{pad}<widget class="QMenu" name="{name}">')
    w(f'{pad} <property name="title"><string>{escape(title)}</string></property>')
    subs = []
    for it in items:
        if len(it) == 1:
            w(f'{pad} <addaction name="separator"/>')
        elif isinstance(it[2], list):
            menu_xml(it[0], it[1], it[2], indent + 1)
        else:
            actions.append(it)
    for it in items:
        pass
    w(f'{pad}</widget>')

def menu_items_xml(items, indent):
    pad = " " * indent
    for it in items:
        if len(it) == 1:
            w(f'{pad}<addaction name="separator"/>')
        else:
            w(f'{pad}<addaction name="{it[0]}"/>')

def menu(name, title, items, indent):
    pad = " " * indent
    w(f'{pad}<widget class="QMenu" name="{name}">')
    w(f'{pad} <property name="title"><string>{escape(title)}</string></property>')
    for it in items:
        if len(it) > 2 and isinstance(it[2], list):
            menu(it[0], it[1], it[2], indent + 1)
    for it in items:
        if len(it) == 1:
            w(f'{pad} <addaction name="separator"/>')
        elif isinstance(it[2], list):
            w(f'{pad} <addaction name="{it[0]}"/>')
        else:
            actions.append(("menu",) + it)
            w(f'{pad} <addaction name="{it[0]}"/>')
    w(f'{pad}</widget>')

w('<?xml version="1.0" encoding="UTF-8"?>')
w('<ui version="4.0">')
w(' <class>TForm1</class>')
w(' <widget class="QMainWindow" name="TForm1">')
w('  <property name="geometry"><rect><x>0</x><y>0</y><width>567</width><height>470</height></rect></property>')
w('  <property name="windowTitle"><string> Brimlox 1.0</string></property>')
w('  <property name="windowIcon"><iconset resource="../../resources/resources.qrc"><normaloff>:/icons/brimlox.svg</normaloff>:/icons/brimlox.svg</iconset></property>')
w('  <widget class="QWidget" name="centralWidget">')
w('   <layout class="QGridLayout" name="clientLayout">')
w('    <property name="spacing"><number>0</number></property>')
for m in ("leftMargin", "topMargin", "rightMargin", "bottomMargin"):
    w(f'    <property name="{m}"><number>0</number></property>')
w('    <item row="0" column="0">')
w('     <widget class="QFrame" name="Panel1">')
# The editor lies behind the panel in preview mode: the panel must paint all of its area.
w('      <property name="autoFillBackground"><bool>true</bool></property>')
w('      <layout class="QHBoxLayout" name="panel1Layout">')
w('       <property name="spacing"><number>0</number></property>')
for m in ("leftMargin", "topMargin", "rightMargin", "bottomMargin"):
    w(f'       <property name="{m}"><number>0</number></property>')
w('       <item>')
w('        <widget class="brimlox::ThumbnailStrip" name="GmThumbnails1">')
w('         <property name="minimumSize"><size><width>113</width><height>0</height></size></property>')
w('         <property name="maximumSize"><size><width>113</width><height>16777215</height></size></property>')
w('         <property name="statusTip"><string> Miniatúra ukážky strany</string></property>')
w('        </widget>')
w('       </item>')
w('       <item>')
w('        <widget class="brimlox::PageView" name="GmPreview1"/>')
w('       </item>')
w('       <item>')
w('        <widget class="QFrame" name="Panel2">')
w('         <property name="minimumSize"><size><width>115</width><height>0</height></size></property>')
w('         <property name="maximumSize"><size><width>115</width><height>16777215</height></size></property>')
# The panel's controls sit at fixed places in 115 pixels: a compact font keeps every caption whole.
w('         <property name="font"><font><pointsize>8</pointsize></font></property>')

def ctrl(cls, name, x, y, wd, ht, extra=""):
    w(f'         <widget class="{cls}" name="{name}">')
    w(f'          <property name="geometry"><rect><x>{x}</x><y>{y}</y><width>{wd}</width><height>{ht}</height></rect></property>')
    if extra:
        w(extra)
    w('         </widget>')

def tip(s):
    return f'          <property name="statusTip"><string>{escape(s)}</string></property>'

def text(s):
    return f'          <property name="text"><string>{escape(s)}</string></property>'

def icon(name):
    return (f'          <property name="icon"><iconset resource="../../resources/resources.qrc"><normaloff>:/icons/{name}.svg</normaloff>:/icons/{name}.svg</iconset></property>\n'
            f'          <property name="iconName" stdset="0"><string notr="true">{name}</string></property>')

ctrl("QPushButton", "btnZavriUkazku", 18, 10, 80, 25, text("Zavrieť") + "\n" + tip(" Zavrieť ukážku | Zavrieť ukážku, návrat do dokumentu"))
ctrl("QToolButton", "btnLupaV", 58, 60, 23, 23, icon("zoom-in") + "\n" + tip(" Zväčšiť | Zväčšiť zobrazenie ukážky o 10%"))
ctrl("QToolButton", "btnLupaM", 82, 60, 23, 23, icon("zoom-out") + "\n" + tip(" Zmenšiť | Zmenšiť zobrazenie ukážky o 10%"))
ctrl("QLabel", "Label1", 10, 67, 40, 13, text("Lupa:"))
items = "\n".join(f'          <item><property name="text"><string>{escape(s)}</string></property></item>' for s in [" %25", " %50", " %75", " %100", " %150", " %200"])
ctrl("QComboBox", "ZoomComboBox", 10, 86, 96, 21, items + "\n" + tip(" Mierka zobrazenia | Mierka zobrazenia ukážky v percentách"))
ctrl("QToolButton", "btnPrvy", 10, 120, 23, 23, icon("page-first") + "\n" + tip(" Prvá strana | Prejsť na prvú stranu ukážky"))
ctrl("QToolButton", "btnPred", 34, 120, 23, 23, icon("page-previous") + "\n" + tip(" Predchádzajúca strana | Prejsť na predchádzajúcu stranu ukážky"))
ctrl("QToolButton", "btnDalsi", 58, 120, 23, 23, icon("page-next") + "\n" + tip(" Nasledujúca strana | Prejsť na nasledujúcu stranu ukážky"))
ctrl("QToolButton", "btnPosledny", 82, 120, 23, 23, icon("page-last") + "\n" + tip(" Posledná strana | Prejsť na poslednú stranu ukážky"))
ctrl("QCheckBox", "CheckBox1", 4, 165, 111, 22, text("Číslovať strany") + "\n" + tip(" Číslovať strany | Zapnúť / vypnúť číslovanie strán"))
ctrl("QLabel", "Label2", 8, 199, 80, 13, text("Orientácia:"))
ctrl("brimlox::OrientationPicker", "GmOrientationImage1", 5, 216, 105, 89, tip(" Orientácia strany | Nastaviť orientáciu strany"))
ctrl("QPushButton", "btnTlacit2", 18, 333, 80, 25, text("Tlačiť") + "\n" + tip(" Tlačiť | Vytlačiť dokument na tlačiarni"))
w('        </widget>')
w('       </item>')
w('      </layout>')
w('     </widget>')
w('    </item>')
w('    <item row="0" column="0">')
w('     <widget class="brimlox::RichEdit" name="RichEdit1"/>')
w('    </item>')
w('   </layout>')
w('  </widget>')
w('  <widget class="QMenuBar" name="MainMenu1">')
for name, title, items in MENUS:
    menu(name, title, items, 3)
# The editor's pop-up menu lives in the menu bar's children without being one of its
# menus: a QMenu placed directly on a QMainWindow would become its central widget.
w('   <widget class="QMenu" name="PopupMenu1">')
for it in POPUP:
    if len(it) == 1:
        w('    <addaction name="separator"/>')
    else:
        w(f'    <addaction name="{it[0]}"/>')
w('   </widget>')
for name, title, items in MENUS:
    w(f'   <addaction name="{name}"/>')
w('  </widget>')
w('  <widget class="QToolBar" name="ToolBar1">')
w('   <property name="movable"><bool>false</bool></property>')
w('   <property name="floatable"><bool>false</bool></property>')
w('   <property name="iconSize"><size><width>16</width><height>16</height></size></property>')
w('   <property name="toolButtonStyle"><enum>Qt::ToolButtonIconOnly</enum></property>')
w('   <attribute name="toolBarArea"><enum>TopToolBarArea</enum></attribute>')
w('   <attribute name="toolBarBreak"><bool>false</bool></attribute>')
for it in TOOLBAR:
    if len(it) == 1:
        w(f'   <addaction name="{it[0]}"/>')
    else:
        w(f'   <addaction name="{it[0]}"/>')
w('  </widget>')
w('  <widget class="QStatusBar" name="StatusBar1">')
w('   <property name="sizeGripEnabled"><bool>true</bool></property>')
w('  </widget>')
# actions; radio items go into their exclusive group (uic makes the group their parent)
groups = {}
for a in actions:
    _, name, text_, hint, image, shortcut, *flag = a
    flag = flag[0] if flag else None
    if flag and flag.startswith("radio:"):
        groups.setdefault(flag[len("radio:"):], []).append((name, text_, hint, image, shortcut, flag))
        continue
    action(name, text_, hint, image, shortcut, flag)
for group, members in groups.items():
    w(f'  <actiongroup name="{group}">')
    for m in members:
        action(*m)
    w('  </actiongroup>')
for it in TOOLBAR:
    if len(it) == 1:
        w(f'  <action name="{it[0]}"><property name="separator"><bool>true</bool></property></action>')
        continue
    name, image, short, long_ = it[:4]
    flag = it[4] if len(it) > 4 else None
    action(name, short.strip(), short + "|" + long_, image, None, flag)
for it in POPUP:
    if len(it) == 1:
        continue
    name, text_, hint, image, shortcut = it
    action(name, text_, hint, image, shortcut, popup=True)
w(' </widget>')
w(' <customwidgets>')
for cls, hdr, base in [("brimlox::RichEdit", "brimlox/richedit.h", "QTextEdit"),
                       ("brimlox::PageView", "brimlox/pageview.h", "QAbstractScrollArea"),
                       ("brimlox::ThumbnailStrip", "brimlox/thumbnailstrip.h", "QAbstractScrollArea"),
                       ("brimlox::OrientationPicker", "brimlox/orientationpicker.h", "QWidget")]:
    w(f'  <customwidget><class>{cls}</class><extends>{base}</extends><header>{hdr}</header></customwidget>')
w(' </customwidgets>')
w(' <resources><include location="../../resources/resources.qrc"/></resources>')
w(' <connections/>')
w('</ui>')
sys.stdout.write("\n".join(out) + "\n")
