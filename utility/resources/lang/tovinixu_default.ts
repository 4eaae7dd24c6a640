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
<context>
    <name>CSettingTab</name>
    <message>
        <source>Function</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>Enable Press and Hold</source>
        <translation>Enable Press and Hold</translation>
    </message>
    <message>
        <source>Enable Auto-right Click</source>
        <translation>Enable Auto-right Click</translation>
    </message>
    <message>
        <source>Press and Hold</source>
        <translation>Press and Hold</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>Auto-right Click</source>
        <translation>Auto-right Click</translation>
    </message>
    <message>
        <source>Time: ( ms )</source>
        <translation>Time: (ms)</translation>
    </message>
</context>
<context>
    <name>CEdgeTab</name>
    <message>
        <source>Parameter</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Top:</source>
        <translation>Top:</translation>
    </message>
    <message>
        <source>Bottom:</source>
        <translation>Bottom:</translation>
    </message>
    <message>
        <source>Left:</source>
        <translation>Left:</translation>
    </message>
    <message>
        <source>Right:</source>
        <translation>Right:</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>Enable Edge Compensation</source>
        <translation>Enable Edge Compensation</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>CMiscTab</name>
    <message>
        <source>Function</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>Beep from System Beep</source>
        <translation>Beep from System Beep</translation>
    </message>
    <message>
        <source>Beep from Sound Card</source>
        <translation>Beep from Sound Card</translation>
    </message>
    <message>
        <source>Beep on Release</source>
        <translation>Beep on Release</translation>
    </message>
    <message>
        <source>Beep on Touch</source>
        <translation>Beep on Touch</translation>
    </message>
    <message>
        <source>System Beep</source>
        <translation>System Beep</translation>
    </message>
    <message>
        <source>Frequency: ( Hz )</source>
        <translation>Frequency: (Hz)</translation>
    </message>
    <message>
        <source>Duration: ( ms )</source>
        <translation>Duration: (ms)</translation>
    </message>
    <message>
        <source>Mouse Mode</source>
        <translation>Mouse Mode</translation>
    </message>
    <message>
        <source>Current Mode:</source>
        <translation>Current Mode:</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Click on Touch</source>
        <translation>Click on Touch</translation>
    </message>
    <message>
        <source>Click on Release</source>
        <translation>Click on Release</translation>
    </message>
    <message>
        <source>Touch Mode</source>
        <translation>Touch Mode</translation>
    </message>
</context>
<context>
    <name>CDisplayTab</name>
    <message>
        <source>Operation Mode</source>
        <translation>Operation Mode</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Quarter 1</source>
        <translation>Quarter 1</translation>
    </message>
    <message>
        <source>Quarter 2</source>
        <translation>Quarter 2</translation>
    </message>
    <message>
        <source>Quarter 3</source>
        <translation>Quarter 3</translation>
    </message>
    <message>
        <source>Quarter 4</source>
        <translation>Quarter 4</translation>
    </message>
    <message>
        <source>Upper Screen</source>
        <translation>Upper Screen</translation>
    </message>
    <message>
        <source>Lower Screen</source>
        <translation>Lower Screen</translation>
    </message>
    <message>
        <source>Right Screen</source>
        <translation>Right Screen</translation>
    </message>
    <message>
        <source>Left Screen</source>
        <translation>Left Screen</translation>
    </message>
    <message>
        <source>Customized</source>
        <translation>Customized</translation>
    </message>
    <message>
        <source>Customized Area</source>
        <translation>Customized Area</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>Note that the input range is from 0 to 2047 and
the Right-Bottom must be bigger than the Left-Top.</source>
        <translation>Note that the input range is from 0 to 2047 and
the Right-Bottom must be bigger than the Left-Top.</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warning!</translation>
    </message>
    <message>
        <source>
Input Range: [0 ~ 2047]</source>
        <translation>
Input Range: [0 ~ 2047]</translation>
    </message>
    <message>
        <source>
Failed to convert string to integer.
Please contact your supplier.</source>
        <translation>
Failed to convert string to integer.
Please contact your supplier.</translation>
    </message>
    <message>
        <source>Right-Bottom must be bigger than the Left-Top!!</source>
        <translation>Right-Bottom must be bigger than the Left-Top!!</translation>
    </message>
</context>
<context>
    <name>CToolTab</name>
    <message>
        <source>Linearization Curve</source>
        <translation>Linearization Curve</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>4Pts Cal</source>
        <translation>4Pts Cal</translation>
    </message>
    <message>
        <source>Linearization</source>
        <translation>Linearization</translation>
    </message>
    <message>
        <source>Clear Parameter</source>
        <translation>Clear Parameter</translation>
    </message>
    <message>
        <source>Draw Test</source>
        <translation>Draw Test</translation>
    </message>
    <message>
        <source>Do 4 points alignment
to match display.</source>
        <translation>Do 4 points alignment
to match display.</translation>
    </message>
    <message>
        <source>Do 9 or 25 points linearization
for better touch linearity.</source>
        <translation>Do 9 or 25 points linearization
for better touch linearity.</translation>
    </message>
    <message>
        <source>Clear linearization parameter
and do 4 points alignment.</source>
        <translation>Clear linearization parameter
and do 4 points alignment.</translation>
    </message>
    <message>
        <source>Do draw test to verify
the touch accuracy.</source>
        <translation>Do draw test to verify
the touch accuracy.</translation>
    </message>
    <message>
        <source>4Pts Calibration</source>
        <translation>4Pts Calibration</translation>
    </message>
    <message>
        <source>9 Points</source>
        <translation>9 Points</translation>
    </message>
    <message>
        <source>25 Points</source>
        <translation>25 Points</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warning!</translation>
    </message>
</context>
<context>
    <name>LCDRange</name>
    <message>
        <source>Smaller</source>
        <translation>Smaller</translation>
    </message>
    <message>
        <source>Larger</source>
        <translation>Larger</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warning!</translation>
    </message>
    <message>
        <source>
setRange is failure.</source>
        <translation>
setRange is failure.</translation>
    </message>
</context>
</TS>
