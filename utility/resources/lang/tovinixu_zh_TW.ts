<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CTouch</name>
    <message>
        <source>Tovinix</source>
        <translation>Tovinix</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>顯示</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>邊緣</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>警告！</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>訊息</translation>
    </message>
    <message>
        <source>Error Occured!</source>
        <translation>發生錯誤！</translation>
    </message>
</context>
<context>
    <name>CGeneralTab</name>
    <message>
        <source>Touch Controller List</source>
        <translation>觸控控制器清單</translation>
    </message>
    <message>
        <source>Hardware information</source>
        <translation>硬體資訊</translation>
    </message>
    <message>
        <source>Device Node:</source>
        <translation>裝置節點：</translation>
    </message>
    <message>
        <source>Device Type:</source>
        <translation>裝置類型：</translation>
    </message>
    <message>
        <source>Device Model:</source>
        <translation>裝置型號：</translation>
    </message>
    <message>
        <source>Device Version:</source>
        <translation>裝置版本：</translation>
    </message>
    <message>
        <source>USB Controller</source>
        <translation>USB 控制器</translation>
    </message>
    <message>
        <source>Serial Controller</source>
        <translation>序列埠控制器</translation>
    </message>
</context>
<context>
    <name>CAboutTab</name>
    <message>
        <source>Information</source>
        <translation>資訊</translation>
    </message>
    <message>
        <source>Touch Screen Utility</source>
        <translation>觸控螢幕工具</translation>
    </message>
    <message>
        <source>Tovinix</source>
        <translation>Tovinix</translation>
    </message>
    <message>
        <source>Daemon Version:</source>
        <translation>常駐程式版本：</translation>
    </message>
    <message>
        <source>Utility Version:</source>
        <translation>工具版本：</translation>
    </message>
</context>
</TS>
