<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LocalizedWindow</name>
    <message>
        <source>Tarvik POS Registration</source>
        <translation>Tarvik POS Registrierung</translation>
    </message>
</context>
<context>
    <name>TfrmConfigTools</name>
    <message>
        <source>Database Server</source>
        <translation>Datenbankserver</translation>
    </message>
    <message>
        <source>Re-Register GDB To Original Database When Software Start</source>
        <translation>GDB beim Programmstart wieder auf die ursprüngliche Datenbank registrieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Vorgang abbrechen</translation>
    </message>
</context>
</TS>
