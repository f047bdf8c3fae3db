<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>TdlgArchiveGDB</name>
    <message>
        <source>Archive GDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmConfigTools</name>
    <message>
        <source>GDB Database Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- GDB Application File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- GDB History File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- GDB Stock File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>- GDB System File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monthly Purge To Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvik POS Registration v</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvik POS Registration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Progressing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archive GDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Directories/Conditional</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module Controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interbase Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local  Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interbase GDB Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvik GDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Training GDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interbase GDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re-Register GDB To Original Database When Software Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GDB Zero Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GDB Temporary File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows OS Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linux OS Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report Directories</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stock Analysis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Document Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stock Journals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report Listing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sales Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photo Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stock Picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Book</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extension</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvik POS Office</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvik POS Stock Inventory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvik POS Office Reporter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Language </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English (Default)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Master Setup.ini File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup Ini Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup Ini Files (*.ini)|Setup.ini</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable/Disable Standard Modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Initiation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mobile Messager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch Master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polling Module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>House Keeper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database Server Security</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install Security Databases</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copies isc4.gdb, Security.fdb and Security2.fdb from the current folder to the database servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmStartLoad</name>
    <message>
        <source>Tarvik POS Registration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please Wait...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
