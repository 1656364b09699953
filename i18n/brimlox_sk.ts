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
</TS>
