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
<context>
    <name>CSettingTab</name>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Enable Press and Hold</source>
        <translation>启用按住</translation>
    </message>
    <message>
        <source>Enable Auto-right Click</source>
        <translation>启用自动右键</translation>
    </message>
    <message>
        <source>Press and Hold</source>
        <translation>按住</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>范围：</translation>
    </message>
    <message>
        <source>Auto-right Click</source>
        <translation>自动右键</translation>
    </message>
    <message>
        <source>Time: ( ms )</source>
        <translation>时间：（毫秒）</translation>
    </message>
</context>
<context>
    <name>CEdgeTab</name>
    <message>
        <source>Parameter</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Top:</source>
        <translation>上：</translation>
    </message>
    <message>
        <source>Bottom:</source>
        <translation>下：</translation>
    </message>
    <message>
        <source>Left:</source>
        <translation>左：</translation>
    </message>
    <message>
        <source>Right:</source>
        <translation>右：</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Enable Edge Compensation</source>
        <translation>启用边缘补偿</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认值</translation>
    </message>
</context>
<context>
    <name>CMiscTab</name>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Beep from System Beep</source>
        <translation>系统蜂鸣器发声</translation>
    </message>
    <message>
        <source>Beep from Sound Card</source>
        <translation>声卡发声</translation>
    </message>
    <message>
        <source>Beep on Release</source>
        <translation>抬起时发声</translation>
    </message>
    <message>
        <source>Beep on Touch</source>
        <translation>触摸时发声</translation>
    </message>
    <message>
        <source>System Beep</source>
        <translation>系统蜂鸣器</translation>
    </message>
    <message>
        <source>Frequency: ( Hz )</source>
        <translation>频率：（赫兹）</translation>
    </message>
    <message>
        <source>Duration: ( ms )</source>
        <translation>时长：（毫秒）</translation>
    </message>
    <message>
        <source>Mouse Mode</source>
        <translation>鼠标模式</translation>
    </message>
    <message>
        <source>Current Mode:</source>
        <translation>当前模式：</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>切换</translation>
    </message>
    <message>
        <source>Click on Touch</source>
        <translation>触摸时点击</translation>
    </message>
    <message>
        <source>Click on Release</source>
        <translation>抬起时点击</translation>
    </message>
    <message>
        <source>Touch Mode</source>
        <translation>触摸模式</translation>
    </message>
</context>
<context>
    <name>CDisplayTab</name>
    <message>
        <source>Operation Mode</source>
        <translation>操作模式</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Quarter 1</source>
        <translation>第一象限</translation>
    </message>
    <message>
        <source>Quarter 2</source>
        <translation>第二象限</translation>
    </message>
    <message>
        <source>Quarter 3</source>
        <translation>第三象限</translation>
    </message>
    <message>
        <source>Quarter 4</source>
        <translation>第四象限</translation>
    </message>
    <message>
        <source>Upper Screen</source>
        <translation>上半屏</translation>
    </message>
    <message>
        <source>Lower Screen</source>
        <translation>下半屏</translation>
    </message>
    <message>
        <source>Right Screen</source>
        <translation>右半屏</translation>
    </message>
    <message>
        <source>Left Screen</source>
        <translation>左半屏</translation>
    </message>
    <message>
        <source>Customized</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Customized Area</source>
        <translation>自定义区域</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>分辨率：</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>Note that the input range is from 0 to 2047 and
the Right-Bottom must be bigger than the Left-Top.</source>
        <translation>注意：输入范围为 0 到 2047，
且右下角必须大于左上角。</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>警告！</translation>
    </message>
    <message>
        <source>
Input Range: [0 ~ 2047]</source>
        <translation>
输入范围：[0 ~ 2047]</translation>
    </message>
    <message>
        <source>
Failed to convert string to integer.
Please contact your supplier.</source>
        <translation>
无法将字符串转换为整数。
请联系您的供应商。</translation>
    </message>
    <message>
        <source>Right-Bottom must be bigger than the Left-Top!!</source>
        <translation>右下角必须大于左上角！！</translation>
    </message>
</context>
<context>
    <name>CToolTab</name>
    <message>
        <source>Linearization Curve</source>
        <translation>线性化曲线</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>4Pts Cal</source>
        <translation>四点校准</translation>
    </message>
    <message>
        <source>Linearization</source>
        <translation>线性化</translation>
    </message>
    <message>
        <source>Clear Parameter</source>
        <translation>清除参数</translation>
    </message>
    <message>
        <source>Draw Test</source>
        <translation>绘图测试</translation>
    </message>
    <message>
        <source>Do 4 points alignment
to match display.</source>
        <translation>进行四点校准
以匹配显示。</translation>
    </message>
    <message>
        <source>Do 9 or 25 points linearization
for better touch linearity.</source>
        <translation>进行 9 点或 25 点线性化
以改善触摸线性。</translation>
    </message>
    <message>
        <source>Clear linearization parameter
and do 4 points alignment.</source>
        <translation>清除线性化参数
并进行四点校准。</translation>
    </message>
    <message>
        <source>Do draw test to verify
the touch accuracy.</source>
        <translation>进行绘图测试
以验证触摸精度。</translation>
    </message>
    <message>
        <source>4Pts Calibration</source>
        <translation>四点校准</translation>
    </message>
    <message>
        <source>9 Points</source>
        <translation>9 点</translation>
    </message>
    <message>
        <source>25 Points</source>
        <translation>25 点</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>警告！</translation>
    </message>
</context>
<context>
    <name>LCDRange</name>
    <message>
        <source>Smaller</source>
        <translation>减小</translation>
    </message>
    <message>
        <source>Larger</source>
        <translation>增大</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>警告！</translation>
    </message>
    <message>
        <source>
setRange is failure.</source>
        <translation>
范围设置失败。</translation>
    </message>
</context>
</TS>
