<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk_SK">
<context>
    <name>QPlatformTheme</name>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>Save</source><translation>Uložiť</translation></message>
    <message><source>Save All</source><translation>Uložiť všetko</translation></message>
    <message><source>Open</source><translation>Otvoriť</translation></message>
    <message><source>&amp;Yes</source><translation>&amp;Áno</translation></message>
    <message><source>Yes to &amp;All</source><translation>Áno pre &amp;všetky</translation></message>
    <message><source>&amp;No</source><translation>&amp;Nie</translation></message>
    <message><source>N&amp;o to All</source><translation>N&amp;ie pre všetky</translation></message>
    <message><source>Abort</source><translation>Prerušiť</translation></message>
    <message><source>Retry</source><translation>Opakovať</translation></message>
    <message><source>Ignore</source><translation>Ignorovať</translation></message>
    <message><source>Close</source><translation>Zavrieť</translation></message>
    <message><source>Cancel</source><translation>Zrušiť</translation></message>
    <message><source>Discard</source><translation>Zahodiť</translation></message>
    <message><source>Help</source><translation>Pomocník</translation></message>
    <message><source>Apply</source><translation>Použiť</translation></message>
    <message><source>Reset</source><translation>Obnoviť</translation></message>
    <message><source>Restore Defaults</source><translation>Obnoviť predvolené</translation></message>
</context>
<context>
    <name>QColorDialog</name>
    <message><source>&amp;HTML:</source><translation>&amp;HTML:</translation></message>
    <message><source>Pick Screen Color</source><translation>Vybrať farbu z obrazovky</translation></message>
    <message><source>&amp;Pick Screen Color</source><translation>&amp;Vybrať farbu z obrazovky</translation></message>
    <message><source>Cursor at %1, %2
Press ESC to cancel</source><translation>Kurzor na %1, %2
Esc ukončí výber</translation></message>
    <message><source>Cursor at %1, %2, color: %3
Press ESC to cancel</source><translation>Kurzor na %1, %2, farba: %3
Esc ukončí výber</translation></message>
</context>
<context>
    <name>QPrintDialog</name>
    <message><source>All Pages</source><translation>Všetky strany</translation></message>
    <message><source>Odd Pages</source><translation>Nepárne strany</translation></message>
    <message><source>Even Pages</source><translation>Párne strany</translation></message>
    <message><source>Automatic</source><translation>Automaticky</translation></message>
    <message><source>Left to Right, Top to Bottom</source><translation>Zľava doprava, zhora nadol</translation></message>
    <message><source>Left to Right, Bottom to Top</source><translation>Zľava doprava, zdola nahor</translation></message>
    <message><source>Right to Left, Bottom to Top</source><translation>Sprava doľava, zdola nahor</translation></message>
    <message><source>Right to Left, Top to Bottom</source><translation>Sprava doľava, zhora nadol</translation></message>
    <message><source>Bottom to Top, Left to Right</source><translation>Zdola nahor, zľava doprava</translation></message>
    <message><source>Bottom to Top, Right to Left</source><translation>Zdola nahor, sprava doľava</translation></message>
    <message><source>Top to Bottom, Left to Right</source><translation>Zhora nadol, zľava doprava</translation></message>
    <message><source>Top to Bottom, Right to Left</source><translation>Zhora nadol, sprava doľava</translation></message>
    <message><source>Options &apos;Pages Per Sheet&apos; and &apos;Page Set&apos; cannot be used together.
Please turn one of those options off.</source><translation>Voľby „Strán na hárok“ a „Sada strán“ sa nedajú použiť naraz.
Vypnite, prosím, jednu z nich.</translation></message>
    <message><source>Duplex Settings Conflicts</source><translation>Konflikty v obojstrannej tlači</translation></message>
    <message><source>There are conflicts in duplex settings. Do you want to fix them?</source><translation>Nastavenia obojstrannej tlače sú v konflikte. Chcete ich opraviť?</translation></message>
</context>
<context>
    <name>QPageSetupWidget</name>
    <message><source>Custom</source><translation>Vlastná</translation></message>
    <message><source>Page Layout</source><translation>Rozloženie strán</translation></message>
    <message><source>Page order:</source><translation>Poradie strán:</translation></message>
    <message><source>Pages per sheet:</source><translation>Strán na hárok:</translation></message>
    <message><source>mm</source><translation>mm</translation></message>
    <message><source>pt</source><translation>pt</translation></message>
    <message><source>in</source><translation>in</translation></message>
    <message><source>CC</source><translation>CC</translation></message>
    <message><source>DD</source><translation>DD</translation></message>
    <message><source>Pica (P̸)</source><translation>Pica (P̸)</translation></message>
    <message><source>Didot (DD)</source><translation>Didot (DD)</translation></message>
    <message><source>Cicero (CC)</source><translation>Cicero (CC)</translation></message>
</context>
<context>
    <name>QPrintSettingsOutput</name>
    <message><source>Page Set:</source><translation>Sada strán:</translation></message>
    <message><source>Double Sided Printing</source><translation>Obojstranná tlač</translation></message>
    <message><source>Long side binding</source><translation>Väzba na dlhej strane</translation></message>
    <message><source>Short side binding</source><translation>Väzba na krátkej strane</translation></message>
    <message><source>Off</source><translation>Vypnutá</translation></message>
    <message><source>Pages</source><translation>Strany</translation></message>
    <message><source>Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.</source><translation>Zadajte strany alebo rozsahy oddelené čiarkami. Rozsah tvoria dve čísla oddelené spojovníkom. Napr. 3,5-7,9 vytlačí strany 3, 5, 6, 7 a 9.</translation></message>
</context>
<context>
    <name>QPrintPropertiesDialog</name>
    <message><source>Printer Properties</source><translation>Vlastnosti tlačiarne</translation></message>
    <message><source>Job Options</source><translation>Možnosti úlohy</translation></message>
    <message><source>Page Setup Conflicts</source><translation>Konflikty v nastavení strany</translation></message>
    <message><source>There are conflicts in page setup options. Do you want to fix them?</source><translation>Nastavenia strany sú v konflikte. Chcete ich opraviť?</translation></message>
    <message><source>Advanced Option Conflicts</source><translation>Konflikty v rozšírených možnostiach</translation></message>
    <message><source>There are conflicts in some advanced options. Do you want to fix them?</source><translation>Niektoré rozšírené možnosti sú v konflikte. Chcete ich opraviť?</translation></message>
</context>
<context>
    <name>QPrintPropertiesWidget</name>
    <message><source>Advanced</source><translation>Rozšírené</translation></message>
    <message><source>There are conflicts in some options. Please fix them.</source><translation>Niektoré možnosti sú v konflikte. Opravte ich, prosím.</translation></message>
</context>
<context>
    <name>QCupsJobWidget</name>
    <message><source>Job</source><translation>Úloha</translation></message>
    <message><source>Job Control</source><translation>Riadenie úlohy</translation></message>
    <message><source>Scheduled printing:</source><translation>Naplánovaná tlač:</translation></message>
    <message><source>Billing information:</source><translation>Údaje na vyúčtovanie:</translation></message>
    <message><source>Job priority:</source><translation>Priorita úlohy:</translation></message>
    <message><source>Banner Pages</source><translation>Úvodná a záverečná strana</translation></message>
    <message><source>Banner page at start</source><translation>Úvodná strana</translation></message>
    <message><source>Banner page at end</source><translation>Záverečná strana</translation></message>
    <message><source>Start:</source><translation>Začiatok:</translation></message>
    <message><source>End:</source><translation>Koniec:</translation></message>
    <message><source>Print Immediately</source><translation>Tlačiť hneď</translation></message>
    <message><source>Hold Indefinitely</source><translation>Pozdržať na neurčito</translation></message>
    <message><source>Day (06:00 to 17:59)</source><translation>Deň (06:00 až 17:59)</translation></message>
    <message><source>Night (18:00 to 05:59)</source><translation>Noc (18:00 až 05:59)</translation></message>
    <message><source>Second Shift (16:00 to 23:59)</source><translation>Druhá zmena (16:00 až 23:59)</translation></message>
    <message><source>Third Shift (00:00 to 07:59)</source><translation>Tretia zmena (00:00 až 07:59)</translation></message>
    <message><source>Weekend (Saturday to Sunday)</source><translation>Víkend (sobota a nedeľa)</translation></message>
    <message><source>Specific Time</source><translation>Určený čas</translation></message>
    <message><source>None</source><translation>Žiadna</translation></message>
    <message><source>Standard</source><translation>Štandardná</translation></message>
    <message><source>Unclassified</source><translation>Neutajované</translation></message>
    <message><source>Confidential</source><translation>Dôverné</translation></message>
    <message><source>Classified</source><translation>Utajované</translation></message>
    <message><source>Secret</source><translation>Tajné</translation></message>
    <message><source>Top Secret</source><translation>Prísne tajné</translation></message>
</context>
<context>
    <name>QPageSize</name>
    <message><source>%1 x %2 in</source><translation>%1 x %2 in</translation></message>
    <message><source>A3 Extra</source><translation>A3 extra</translation></message>
    <message><source>A4 Extra</source><translation>A4 extra</translation></message>
    <message><source>A4 Plus</source><translation>A4 plus</translation></message>
    <message><source>A4 Small</source><translation>A4 malý</translation></message>
    <message><source>A5 Extra</source><translation>A5 extra</translation></message>
    <message><source>ANSI C</source><translation>ANSI C</translation></message>
    <message><source>ANSI D</source><translation>ANSI D</translation></message>
    <message><source>ANSI E</source><translation>ANSI E</translation></message>
    <message><source>Architect A</source><translation>Architektonický A</translation></message>
    <message><source>Architect B</source><translation>Architektonický B</translation></message>
    <message><source>Architect C</source><translation>Architektonický C</translation></message>
    <message><source>Architect D</source><translation>Architektonický D</translation></message>
    <message><source>Architect E</source><translation>Architektonický E</translation></message>
    <message><source>B5 Extra</source><translation>B5 extra</translation></message>
    <message><source>Double Postcard</source><translation>Dvojitá pohľadnica</translation></message>
    <message><source>Envelope B4</source><translation>Obálka B4</translation></message>
    <message><source>Envelope B5</source><translation>Obálka B5</translation></message>
    <message><source>Envelope B6</source><translation>Obálka B6</translation></message>
    <message><source>Envelope C0</source><translation>Obálka C0</translation></message>
    <message><source>Envelope C1</source><translation>Obálka C1</translation></message>
    <message><source>Envelope C2</source><translation>Obálka C2</translation></message>
    <message><source>Envelope C3</source><translation>Obálka C3</translation></message>
    <message><source>Envelope C4</source><translation>Obálka C4</translation></message>
    <message><source>Envelope C5</source><translation>Obálka C5</translation></message>
    <message><source>Envelope C6</source><translation>Obálka C6</translation></message>
    <message><source>Envelope C65</source><translation>Obálka C65</translation></message>
    <message><source>Envelope C7</source><translation>Obálka C7</translation></message>
    <message><source>Envelope Chou 3</source><translation>Obálka Chou 3</translation></message>
    <message><source>Envelope Chou 4</source><translation>Obálka Chou 4</translation></message>
    <message><source>Envelope DL</source><translation>Obálka DL</translation></message>
    <message><source>Envelope Invite</source><translation>Obálka na pozvánku</translation></message>
    <message><source>Envelope Italian</source><translation>Obálka talianska</translation></message>
    <message><source>Envelope Kaku 2</source><translation>Obálka Kaku 2</translation></message>
    <message><source>Envelope Kaku 3</source><translation>Obálka Kaku 3</translation></message>
    <message><source>Envelope Monarch</source><translation>Obálka Monarch</translation></message>
    <message><source>Envelope PRC 1</source><translation>Obálka PRC 1</translation></message>
    <message><source>Envelope PRC 10</source><translation>Obálka PRC 10</translation></message>
    <message><source>Envelope PRC 2</source><translation>Obálka PRC 2</translation></message>
    <message><source>Envelope PRC 3</source><translation>Obálka PRC 3</translation></message>
    <message><source>Envelope PRC 4</source><translation>Obálka PRC 4</translation></message>
    <message><source>Envelope PRC 5</source><translation>Obálka PRC 5</translation></message>
    <message><source>Envelope PRC 6</source><translation>Obálka PRC 6</translation></message>
    <message><source>Envelope PRC 7</source><translation>Obálka PRC 7</translation></message>
    <message><source>Envelope PRC 8</source><translation>Obálka PRC 8</translation></message>
    <message><source>Envelope PRC 9</source><translation>Obálka PRC 9</translation></message>
    <message><source>Envelope Personal</source><translation>Obálka osobná</translation></message>
    <message><source>Envelope US 10</source><translation>Obálka US 10</translation></message>
    <message><source>Envelope US 11</source><translation>Obálka US 11</translation></message>
    <message><source>Envelope US 12</source><translation>Obálka US 12</translation></message>
    <message><source>Envelope US 14</source><translation>Obálka US 14</translation></message>
    <message><source>Envelope US 9</source><translation>Obálka US 9</translation></message>
    <message><source>Executive (7.25 x 10.5 in)</source><translation>Americký výkonný (7.25 x 10.5 in)</translation></message>
    <message><source>Executive (7.5 x 10 in)</source><translation>Americký výkonný (7.5 x 10 in)</translation></message>
    <message><source>Fan-fold German (8.5 x 12 in)</source><translation>Skladaný nemecký (8.5 x 12 in)</translation></message>
    <message><source>Fan-fold German Legal (8.5 x 13 in)</source><translation>Skladaný nemecký úradný (8.5 x 13 in)</translation></message>
    <message><source>Fan-fold US (14.875 x 11 in)</source><translation>Skladaný US (14.875 x 11 in)</translation></message>
    <message><source>Folio (8.27 x 13 in)</source><translation>Fólio (8.27 x 13 in)</translation></message>
    <message><source>JIS B0</source><translation>JIS B0</translation></message>
    <message><source>JIS B1</source><translation>JIS B1</translation></message>
    <message><source>JIS B10</source><translation>JIS B10</translation></message>
    <message><source>JIS B2</source><translation>JIS B2</translation></message>
    <message><source>JIS B3</source><translation>JIS B3</translation></message>
    <message><source>JIS B4</source><translation>JIS B4</translation></message>
    <message><source>JIS B5</source><translation>JIS B5</translation></message>
    <message><source>JIS B6</source><translation>JIS B6</translation></message>
    <message><source>JIS B7</source><translation>JIS B7</translation></message>
    <message><source>JIS B8</source><translation>JIS B8</translation></message>
    <message><source>JIS B9</source><translation>JIS B9</translation></message>
    <message><source>Ledger / ANSI B</source><translation>Účtovná kniha / ANSI B</translation></message>
    <message><source>Legal</source><translation>Americký úradný</translation></message>
    <message><source>Legal Extra</source><translation>Americký úradný extra</translation></message>
    <message><source>Letter / ANSI A</source><translation>Americký list / ANSI A</translation></message>
    <message><source>Letter Extra</source><translation>Americký list extra</translation></message>
    <message><source>Letter Plus</source><translation>Americký list plus</translation></message>
    <message><source>Letter Small</source><translation>Americký list malý</translation></message>
    <message><source>Note</source><translation>Poznámkový</translation></message>
    <message><source>PRC 16K</source><translation>PRC 16K</translation></message>
    <message><source>PRC 32K</source><translation>PRC 32K</translation></message>
    <message><source>PRC 32K Big</source><translation>PRC 32K veľký</translation></message>
    <message><source>Postcard</source><translation>Pohľadnica</translation></message>
    <message><source>Quarto</source><translation>Kvarto</translation></message>
    <message><source>Statement</source><translation>Výkaz</translation></message>
    <message><source>Super A</source><translation>Super A</translation></message>
    <message><source>Super B</source><translation>Super B</translation></message>
    <message><source>Tabloid / ANSI B</source><translation>Bulvárny / ANSI B</translation></message>
    <message><source>Tabloid Extra</source><translation>Bulvárny extra</translation></message>
    <message><source>Custom (%1in x %2in)</source><translation>Vlastná (%1 in x %2 in)</translation></message>
    <message><source>Custom (%1mm x %2mm)</source><translation>Vlastná (%1 mm x %2 mm)</translation></message>
    <message><source>Custom (%1CC x %2CC)</source><translation>Vlastná (%1 CC x %2 CC)</translation></message>
    <message><source>Custom (%1DD x %2DD)</source><translation>Vlastná (%1 DD x %2 DD)</translation></message>
    <message><source>Custom (%1pc x %2pc)</source><translation>Vlastná (%1 pc x %2 pc)</translation></message>
    <message><source>Custom (%1pt x %2pt)</source><translation>Vlastná (%1 pt x %2 pt)</translation></message>
    <message><source>Custom</source><translation>Vlastná</translation></message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message><source>Drive</source><translation>Jednotka</translation></message>
    <message><source>Folder</source><comment>All other platforms</comment><translation>Priečinok</translation></message>
    <message><source>Shortcut</source><comment>All other platforms</comment><translation>Odkaz</translation></message>
    <message><source>Unknown</source><translation>Neznámy</translation></message>
</context>
<context>
    <name>QFileDialog</name>
    <message><source>Alt+Left</source><translation>Alt+Left</translation></message>
    <message><source>Alt+Right</source><translation>Alt+Right</translation></message>
    <message><source>Alt+Up</source><translation>Alt+Up</translation></message>
    <message><source>Create a New Folder</source><translation>Vytvoriť nový priečinok</translation></message>
</context>
<context>
    <name>QFontDatabase</name>
    <message><source>Thin</source><translation>Tenké</translation></message>
    <message><source>Extra Light</source><translation>Veľmi svetlé</translation></message>
    <message><source>Medium</source><comment>The Medium font weight</comment><translation>Stredné</translation></message>
    <message><source>Extra Bold</source><translation>Extra tučné</translation></message>
    <message><source>Extra</source><translation>Extra</translation></message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message><source>Displays version information.</source><translation>Zobrazí informácie o verzii.</translation></message>
    <message><source>Displays help on commandline options.</source><translation>Zobrazí pomocníka k voľbám príkazového riadka.</translation></message>
    <message><source>Displays help, including generic Qt options.</source><translation>Zobrazí pomocníka aj so všeobecnými voľbami Qt.</translation></message>
    <message><source>Displays help including Qt specific options.</source><translation>Zobrazí pomocníka aj s voľbami Qt.</translation></message>
    <message><source>Unknown option &apos;%1&apos;.</source><translation>Neznáma voľba &apos;%1&apos;.</translation></message>
    <message><source>Unknown options: %1.</source><translation>Neznáme voľby: %1.</translation></message>
    <message><source>Missing value after &apos;%1&apos;.</source><translation>Za &apos;%1&apos; chýba hodnota.</translation></message>
    <message><source>Unexpected value after &apos;%1&apos;.</source><translation>Za &apos;%1&apos; nemá byť hodnota.</translation></message>
    <message><source>[options]</source><translation>[voľby]</translation></message>
    <message><source>Usage: %1</source><translation>Použitie: %1</translation></message>
    <message><source>Options:</source><translation>Voľby:</translation></message>
    <message><source>Arguments:</source><translation>Argumenty:</translation></message>
</context>
</TS>
