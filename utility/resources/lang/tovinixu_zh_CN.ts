<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CTouch</name>
    <message>
        <source>Tovinix</source>
        <translation>Tovinix</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Edge</source>
        <translation>边缘</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>警告！</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>Error Occured!</source>
        <translation>发生错误！</translation>
    </message>
</context>
<context>
    <name>CGeneralTab</name>
    <message>
        <source>Touch Controller List</source>
        <translation>触摸控制器列表</translation>
    </message>
    <message>
        <source>Hardware information</source>
        <translation>硬件信息</translation>
    </message>
    <message>
        <source>Device Node:</source>
        <translation>设备节点：</translation>
    </message>
    <message>
        <source>Device Type:</source>
        <translation>设备类型：</translation>
    </message>
    <message>
        <source>Device Model:</source>
        <translation>设备型号：</translation>
    </message>
    <message>
        <source>Device Version:</source>
        <translation>设备版本：</translation>
    </message>
    <message>
        <source>USB Controller</source>
        <translation>USB 控制器</translation>
    </message>
    <message>
        <source>Serial Controller</source>
        <translation>串口控制器</translation>
    </message>
</context>
<context>
    <name>CAboutTab</name>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Touch Screen Utility</source>
        <translation>触摸屏工具</translation>
    </message>
    <message>
        <source>Tovinix</source>
        <translation>Tovinix</translation>
    </message>
    <message>
        <source>Daemon Version:</source>
        <translation>守护进程版本：</translation>
    </message>
    <message>
        <source>Utility Version:</source>
        <translation>工具版本：</translation>
    </message>
</context>
</TS>
