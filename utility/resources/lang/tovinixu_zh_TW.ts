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
<context>
    <name>CSettingTab</name>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Enable Press and Hold</source>
        <translation>啟用按住</translation>
    </message>
    <message>
        <source>Enable Auto-right Click</source>
        <translation>啟用自動右鍵</translation>
    </message>
    <message>
        <source>Press and Hold</source>
        <translation>按住</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>範圍：</translation>
    </message>
    <message>
        <source>Auto-right Click</source>
        <translation>自動右鍵</translation>
    </message>
    <message>
        <source>Time: ( ms )</source>
        <translation>時間：（毫秒）</translation>
    </message>
</context>
<context>
    <name>CEdgeTab</name>
    <message>
        <source>Parameter</source>
        <translation>參數</translation>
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
        <translation>啟用邊緣補償</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>預設值</translation>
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
        <translation>系統蜂鳴器發聲</translation>
    </message>
    <message>
        <source>Beep from Sound Card</source>
        <translation>音效卡發聲</translation>
    </message>
    <message>
        <source>Beep on Release</source>
        <translation>放開時發聲</translation>
    </message>
    <message>
        <source>Beep on Touch</source>
        <translation>觸控時發聲</translation>
    </message>
    <message>
        <source>System Beep</source>
        <translation>系統蜂鳴器</translation>
    </message>
    <message>
        <source>Frequency: ( Hz )</source>
        <translation>頻率：（赫茲）</translation>
    </message>
    <message>
        <source>Duration: ( ms )</source>
        <translation>時長：（毫秒）</translation>
    </message>
    <message>
        <source>Mouse Mode</source>
        <translation>滑鼠模式</translation>
    </message>
    <message>
        <source>Current Mode:</source>
        <translation>目前模式：</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>切換</translation>
    </message>
    <message>
        <source>Click on Touch</source>
        <translation>觸控時點擊</translation>
    </message>
    <message>
        <source>Click on Release</source>
        <translation>放開時點擊</translation>
    </message>
    <message>
        <source>Touch Mode</source>
        <translation>觸控模式</translation>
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
        <translation>全螢幕</translation>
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
        <translation>上半螢幕</translation>
    </message>
    <message>
        <source>Lower Screen</source>
        <translation>下半螢幕</translation>
    </message>
    <message>
        <source>Right Screen</source>
        <translation>右半螢幕</translation>
    </message>
    <message>
        <source>Left Screen</source>
        <translation>左半螢幕</translation>
    </message>
    <message>
        <source>Customized</source>
        <translation>自訂</translation>
    </message>
    <message>
        <source>Customized Area</source>
        <translation>自訂區域</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>解析度：</translation>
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
        <translation>注意：輸入範圍為 0 到 2047，
且右下角必須大於左上角。</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>警告！</translation>
    </message>
    <message>
        <source>
Input Range: [0 ~ 2047]</source>
        <translation>
輸入範圍：[0 ~ 2047]</translation>
    </message>
    <message>
        <source>
Failed to convert string to integer.
Please contact your supplier.</source>
        <translation>
無法將字串轉換為整數。
請聯絡您的供應商。</translation>
    </message>
    <message>
        <source>Right-Bottom must be bigger than the Left-Top!!</source>
        <translation>右下角必須大於左上角！！</translation>
    </message>
</context>
<context>
    <name>CToolTab</name>
    <message>
        <source>Linearization Curve</source>
        <translation>線性化曲線</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>4Pts Cal</source>
        <translation>四點校正</translation>
    </message>
    <message>
        <source>Linearization</source>
        <translation>線性化</translation>
    </message>
    <message>
        <source>Clear Parameter</source>
        <translation>清除參數</translation>
    </message>
    <message>
        <source>Draw Test</source>
        <translation>繪圖測試</translation>
    </message>
    <message>
        <source>Do 4 points alignment
to match display.</source>
        <translation>進行四點校正
以符合顯示。</translation>
    </message>
    <message>
        <source>Do 9 or 25 points linearization
for better touch linearity.</source>
        <translation>進行 9 點或 25 點線性化
以改善觸控線性。</translation>
    </message>
    <message>
        <source>Clear linearization parameter
and do 4 points alignment.</source>
        <translation>清除線性化參數
並進行四點校正。</translation>
    </message>
    <message>
        <source>Do draw test to verify
the touch accuracy.</source>
        <translation>進行繪圖測試
以驗證觸控精度。</translation>
    </message>
    <message>
        <source>4Pts Calibration</source>
        <translation>四點校正</translation>
    </message>
    <message>
        <source>9 Points</source>
        <translation>9 點</translation>
    </message>
    <message>
        <source>25 Points</source>
        <translation>25 點</translation>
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
        <translation>減小</translation>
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
範圍設定失敗。</translation>
    </message>
</context>
</TS>
