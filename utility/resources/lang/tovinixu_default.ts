<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CTouch</name>
    <message>
        <source>Tovinix</source>
        <translation>Tovinix</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>Edge</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>Misc</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warning!</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Error Occured!</source>
        <translation>Error Occured!</translation>
    </message>
</context>
<context>
    <name>CGeneralTab</name>
    <message>
        <source>Touch Controller List</source>
        <translation>Touch Controller List</translation>
    </message>
    <message>
        <source>Hardware information</source>
        <translation>Hardware information</translation>
    </message>
    <message>
        <source>Device Node:</source>
        <translation>Device Node:</translation>
    </message>
    <message>
        <source>Device Type:</source>
        <translation>Device Type:</translation>
    </message>
    <message>
        <source>Device Model:</source>
        <translation>Device Model:</translation>
    </message>
    <message>
        <source>Device Version:</source>
        <translation>Device Version:</translation>
    </message>
    <message>
        <source>USB Controller</source>
        <translation>USB Controller</translation>
    </message>
    <message>
        <source>Serial Controller</source>
        <translation>Serial Controller</translation>
    </message>
</context>
<context>
    <name>CAboutTab</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Touch Screen Utility</source>
        <translation>Touch Screen Utility</translation>
    </message>
    <message>
        <source>Tovinix</source>
        <translation>Tovinix</translation>
    </message>
    <message>
        <source>Daemon Version:</source>
        <translation>Daemon Version:</translation>
    </message>
    <message>
        <source>Utility Version:</source>
        <translation>Utility Version:</translation>
    </message>
</context>
</TS>
