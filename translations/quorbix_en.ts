<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FileListModel</name>
    <message>
        <source>一致</source>
        <translation>Match</translation>
    </message>
    <message>
        <source>不一致</source>
        <translation>Mismatch</translation>
    </message>
    <message>
        <source>缺失</source>
        <translation>Missing</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>Cannot read</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>Cannot read: %1</translation>
    </message>
    <message>
        <source>无法读取：不是普通文件</source>
        <translation>Cannot read: not a regular file</translation>
    </message>
    <message>
        <source>已修改</source>
        <translation>Changed</translation>
    </message>
    <message>
        <source>不在清单所在文件夹内，未读取</source>
        <translation>Outside the list&apos;s folder, not read</translation>
    </message>
    <message>
        <source>清单：%1</source>
        <translation>List: %1</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>%1 一致</source>
        <translation>%1 match</translation>
    </message>
    <message>
        <source>%1 不一致</source>
        <translation>%1 mismatch</translation>
    </message>
    <message>
        <source>%1 缺失</source>
        <translation>%1 missing</translation>
    </message>
    <message>
        <source>%1 无法读取</source>
        <translation>%1 unreadable</translation>
    </message>
    <message>
        <source>%1 已修改</source>
        <translation>%1 changed</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>无法校验：不支持 %1</source>
        <translation>Cannot check: %1 is not supported</translation>
    </message>
    <message>
        <source>%1 无法校验</source>
        <translation>%1 cannot be checked</translation>
    </message>
    <message>
        <source>清单中的值不一</source>
        <translation>The lists disagree</translation>
    </message>
    <message>
        <source>%1 清单不一</source>
        <translation>%1 disputed</translation>
    </message>
    <message>
        <source>算法：%1</source>
        <translation>Algorithm: %1</translation>
    </message>
    <message>
        <source>一致；%1</source>
        <translation>Match; %1</translation>
    </message>
    <message>
        <source>%1 签名无效</source>
        <translation>%1 bad signature</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>新增</source>
        <translation>New</translation>
    </message>
    <message>
        <source>已移动，原为 %1</source>
        <translation>Moved, was %1</translation>
    </message>
    <message>
        <source>已移动，现为 %1</source>
        <translation>Moved, now %1</translation>
    </message>
    <message>
        <source>%1 新增</source>
        <translation>%1 new</translation>
    </message>
    <message>
        <source>%1 已移动</source>
        <translation>%1 moved</translation>
    </message>
    <message>
        <source>%1 个文件签名有效</source>
        <translation>%1 file signatures good</translation>
    </message>
    <message>
        <source>%1 个文件签名未能验证</source>
        <translation>%1 file signatures not verified</translation>
    </message>
</context>
<context>
    <name>ProgressBand</name>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>计算%1</source>
        <translation>%1...</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>完成，未及读取校验清单</source>
        <translation>Done; the checksum lists could not be read in time</translation>
    </message>
    <message>
        <source>完成，无法校验：不支持 %1</source>
        <translation>Done; cannot check: %1 is not supported</translation>
    </message>
    <message>
        <source>完成，%1</source>
        <translation>Done; %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>ProgressBar</name>
    <message>
        <source>按 Esc 停止</source>
        <translation>Press Esc to stop</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>ReadFailureText</name>
    <message>
        <source>文件在读取时被修改</source>
        <translation>The file changed while it was read</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <source>无法读取文件：%1</source>
        <translation>Cannot read the file: %1</translation>
    </message>
    <message>
        <source>权限不足</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>文件已不存在</source>
        <translation>it no longer exists</translation>
    </message>
    <message>
        <source>文件被其他程序占用</source>
        <translation>another program is holding it</translation>
    </message>
    <message>
        <source>读写错误</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>系统资源不足</source>
        <translation>the system is out of resources</translation>
    </message>
    <message>
        <source>设备不可用</source>
        <translation>the device is not available</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>it is too large</translation>
    </message>
    <message>
        <source>路径过长</source>
        <translation>the path is too long</translation>
    </message>
    <message>
        <source>符号链接过多</source>
        <translation>too many symbolic links</translation>
    </message>
    <message>
        <source>错误代码 %1</source>
        <translation>error code %1</translation>
    </message>
</context>
<context>
    <name>ReadSpeedText</name>
    <message>
        <source>%1/s，剩余 %2</source>
        <translation>%1/s, %2 left</translation>
    </message>
</context>
<context>
    <name>ResultField</name>
    <message>
        <source>。</source>
        <translation>. </translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>SignatureText</name>
    <message>
        <source>签名文件格式不对</source>
        <translation>the signature file is malformed</translation>
    </message>
    <message>
        <source>签名或清单过大</source>
        <translation>the signature or the list is too large</translation>
    </message>
    <message>
        <source>无法读取签名或所签的文件</source>
        <translation>the signature or the signed file cannot be read</translation>
    </message>
    <message>
        <source>不支持该签名算法</source>
        <translation>the signature&apos;s algorithm is not supported</translation>
    </message>
    <message>
        <source>没有安装 GnuPG（gpg）</source>
        <translation>GnuPG (gpg) is not installed</translation>
    </message>
    <message>
        <source>gpg 未及时应答</source>
        <translation>gpg did not answer in time</translation>
    </message>
    <message>
        <source>无法读取密钥环或密钥文件</source>
        <translation>a keyring or key file cannot be read</translation>
    </message>
    <message>
        <source>签名已过期</source>
        <translation>the signature has expired</translation>
    </message>
    <message>
        <source>gpg 出错</source>
        <translation>gpg failed</translation>
    </message>
    <message>
        <source>原因不明</source>
        <translation>no reason given</translation>
    </message>
    <message>
        <source>%1（指纹 %2）</source>
        <translation>%1 (fingerprint %2)</translation>
    </message>
    <message>
        <source>%1（密钥 ID %2）</source>
        <translation>%1 (key ID %2)</translation>
    </message>
    <message>
        <source>签名有效：%1</source>
        <translation>Good signature: %1</translation>
    </message>
    <message>
        <source>签名无效：文件已被改动</source>
        <translation>Bad signature: the file was changed</translation>
    </message>
    <message>
        <source>签名无效：清单已被改动</source>
        <translation>Bad signature: the list was changed</translation>
    </message>
    <message>
        <source>签名未验证：没有公钥 %1</source>
        <translation>Signature not checked: no public key %1</translation>
    </message>
    <message>
        <source>签名有效，但密钥已过期：%1</source>
        <translation>Good signature, but the key has expired: %1</translation>
    </message>
    <message>
        <source>签名不可信：密钥已被吊销：%1</source>
        <translation>Signature not trusted: the key was revoked: %1</translation>
    </message>
    <message>
        <source>签名不可信：签名晚于密钥到期：%1</source>
        <translation>Signature not trusted: made after the key expired: %1</translation>
    </message>
    <message>
        <source>签名未能验证：%1</source>
        <translation>Signature could not be checked: %1</translation>
    </message>
    <message>
        <source>需要公钥文件 %1，放在 %2</source>
        <translation>Needs the public key file %1, in %2</translation>
    </message>
    <message>
        <source>要查找的指纹：%1</source>
        <translation>Fingerprint to look up: %1</translation>
    </message>
    <message>
        <source>该密钥未经你认证</source>
        <translation>This key is not certified by you</translation>
    </message>
    <message>
        <source>你已设定不信任该密钥</source>
        <translation>You set this key as never to be trusted</translation>
    </message>
    <message>
        <source>该密钥仅经部分认证</source>
        <translation>This key is only marginally certified</translation>
    </message>
    <message>
        <source>该密钥已经认证</source>
        <translation>This key is certified</translation>
    </message>
    <message>
        <source>这是你自己的密钥</source>
        <translation>This is one of your own keys</translation>
    </message>
    <message>
        <source>密钥来自系统密钥环</source>
        <translation>The key comes from the system&apos;s keyrings</translation>
    </message>
    <message>
        <source>签名文件：%1</source>
        <translation>Signature file: %1</translation>
    </message>
    <message>
        <source>%1 签名有效（%2）</source>
        <translation>%1: good signature (%2)</translation>
    </message>
    <message>
        <source>%1 签名无效</source>
        <translation>%1: bad signature</translation>
    </message>
    <message>
        <source>%1 签名未验证：没有公钥</source>
        <translation>%1: signature not checked: no public key</translation>
    </message>
    <message>
        <source>%1 签名有效，但密钥已过期</source>
        <translation>%1: good signature, but the key has expired</translation>
    </message>
    <message>
        <source>%1 签名不可信：密钥已被吊销</source>
        <translation>%1: signature not trusted: the key was revoked</translation>
    </message>
    <message>
        <source>%1 签名不可信：签名晚于密钥到期</source>
        <translation>%1: signature not trusted: made after the key expired</translation>
    </message>
    <message>
        <source>%1 签名未能验证</source>
        <translation>%1: signature could not be checked</translation>
    </message>
</context>
<context>
    <name>TextPageValues</name>
    <message>
        <source>计算字符串哈希 [%1,%2]</source>
        <translation>Text hash [%1, %2]</translation>
    </message>
    <message numerus="yes">
        <source>%1字节</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1字</source>
        <translation>
            <numerusform>%1 character</numerusform>
            <numerusform>%1 characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UiSeams</name>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
</context>
<context>
    <name>VerdictMarks</name>
    <message>
        <source>与剪贴板一致</source>
        <translation>Matches the clipboard</translation>
    </message>
    <message>
        <source>与剪贴板不一致</source>
        <translation>Does not match the clipboard</translation>
    </message>
    <message>
        <source>与 %1 一致</source>
        <translation>Matches %1</translation>
    </message>
    <message>
        <source>与 %1 不一致</source>
        <translation>Does not match %1</translation>
    </message>
    <message>
        <source>清单中另有不同的值</source>
        <translation>The list also gives a different value</translation>
    </message>
    <message>
        <source>未注明算法，已试：%1</source>
        <translation>The algorithm was not named; tried %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>清单：%1</source>
        <translation>List: %1</translation>
    </message>
</context>
<context>
    <name>frm_About</name>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>版本号: %1.%2.%3</source>
        <translation>Version: %1.%2.%3</translation>
    </message>
    <message>
        <source>版本信息</source>
        <translation>Version information</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>主页:</source>
        <translation>Home page:</translation>
    </message>
</context>
<context>
    <name>frm_Comp</name>
    <message>
        <source>比较哈希值</source>
        <translation>Compare Hashes</translation>
    </message>
    <message>
        <source>对比值:</source>
        <translation>&amp;Value:</translation>
    </message>
    <message>
        <source>对比值</source>
        <translation>Value to compare</translation>
    </message>
    <message>
        <source>类型:</source>
        <translation>T&amp;ype:</translation>
    </message>
    <message>
        <source>比较</source>
        <translation>&amp;Compare</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>C&amp;lear</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Cl&amp;ose</translation>
    </message>
    <message>
        <source>请先输入对比哈希值</source>
        <translation>Enter a value to compare first.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>ok，哈希值相同</source>
        <translation>OK, the values match.</translation>
    </message>
    <message>
        <source>哈希值不同</source>
        <translation>The values differ.</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
</context>
<context>
    <name>frm_List</name>
    <message>
        <source>文件列表</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>总进度</source>
        <translation>Total progress</translation>
    </message>
    <message>
        <source>校验清单…</source>
        <translation>C&amp;heck list…</translation>
    </message>
    <message>
        <source>GNU 格式</source>
        <translation>GNU format</translation>
    </message>
    <message>
        <source>BSD 格式</source>
        <translation>BSD format</translation>
    </message>
    <message>
        <source>保存为…</source>
        <translation>&amp;Save as…</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>文件列表 - %1</source>
        <translation>File list - %1</translation>
    </message>
    <message>
        <source>校验清单 - %1</source>
        <translation>Check list - %1</translation>
    </message>
    <message>
        <source>无法读取清单：%1</source>
        <translation>Cannot read the list: %1</translation>
    </message>
    <message>
        <source>清单中没有可用的校验值</source>
        <translation>The list holds no usable checksum</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>%1/%2 个文件</source>
        <translation>%1/%2 files</translation>
    </message>
    <message>
        <source>%1，已停止</source>
        <translation>%1, stopped</translation>
    </message>
    <message>
        <source>保存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>无法保存清单</source>
        <translation>Cannot save the list</translation>
    </message>
    <message>
        <source>无法保存清单：%1</source>
        <translation>Cannot save the list: %1</translation>
    </message>
    <message>
        <source>已保存 %1</source>
        <translation>Saved %1</translation>
    </message>
    <message>
        <source>校验清单</source>
        <translation>Check list</translation>
    </message>
    <message>
        <source>无法读取：不是普通文件</source>
        <translation>Cannot read: not a regular file</translation>
    </message>
    <message>
        <source>%1，正在列出文件…</source>
        <translation>%1, still listing files…</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1，完成，用时 %2</source>
        <translation>%1, done in %2</translation>
    </message>
    <message>
        <source>%1 不一致</source>
        <translation>%1 mismatch</translation>
    </message>
    <message>
        <source>%1 缺失</source>
        <translation>%1 missing</translation>
    </message>
    <message>
        <source>%1 无法读取</source>
        <translation>%1 unreadable</translation>
    </message>
    <message>
        <source>%1 已修改</source>
        <translation>%1 changed</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件未通过校验（%1）。
保存的清单中，这些文件写入清单中原有的值，还是读取到的值？没有读取到值的文件不写入。</source>
        <translation>
            <numerusform>%n file did not pass the check (%1).
For it, should the saved list hold the value as listed, or the value as read? A file without a value read is left out.</numerusform>
            <numerusform>%n files did not pass the check (%1).
For these, should the saved list hold the values as listed, or the values as read? Files without a value read are left out.</numerusform>
        </translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>原有的值</source>
        <translation>Values as listed</translation>
    </message>
    <message>
        <source>读取的值</source>
        <translation>Values as read</translation>
    </message>
    <message>
        <source>只看问题</source>
        <translation>&amp;Problems only</translation>
    </message>
    <message>
        <source>单击转到第一个问题</source>
        <translation>Click to go to the first problem</translation>
    </message>
    <message numerus="yes">
        <source>读取已停止，%n 个文件未读取：保存的清单不含这些文件。</source>
        <translation>
            <numerusform>Reading was stopped; %n file was not read: the saved list leaves it out.</numerusform>
            <numerusform>Reading was stopped; %n files were not read: the saved list leaves them out.</numerusform>
        </translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件不在清单所在的文件夹中，清单将写入它们的完整路径；本程序校验这样的清单时不接受这些路径。
保存到它们所在的文件夹 %1 吗？</source>
        <translation>
            <numerusform>%n file is not in the list&apos;s folder: the list will give its full path, which this program does not accept when it checks the list.
Save in the folder that holds the files, %1?</numerusform>
            <numerusform>%n files are not in the list&apos;s folder: the list will give their full paths, which this program does not accept when it checks the list.
Save in the folder that holds the files, %1?</numerusform>
        </translation>
    </message>
    <message>
        <source>换到该文件夹</source>
        <translation>Use that folder</translation>
    </message>
    <message>
        <source>仍然保存</source>
        <translation>Save anyway</translation>
    </message>
    <message numerus="yes">
        <source>，读取已停止，%n 个文件未读取</source>
        <translation>
            <numerusform>; reading was stopped, %n file not read</numerusform>
            <numerusform>; reading was stopped, %n files not read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，%n 个文件名含控制字符，未写入</source>
        <translation>
            <numerusform>; %n file name holds control characters, not written</numerusform>
            <numerusform>; %n file names hold control characters, not written</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，%n 个文件未写入</source>
        <translation>
            <numerusform>; %n file not written</numerusform>
            <numerusform>; %n files not written</numerusform>
        </translation>
    </message>
    <message>
        <source>保存的算法</source>
        <translation>&amp;Algorithm to save</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>&amp;Format</translation>
    </message>
    <message>
        <source>查找文件名</source>
        <translation>Find a file name</translation>
    </message>
    <message>
        <source>未找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>算法…</source>
        <translation>Al&amp;gorithms…</translation>
    </message>
    <message>
        <source>算法</source>
        <translation>Algorithms</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 签名无效</source>
        <translation>%1 bad signature</translation>
    </message>
    <message numerus="yes">
        <source>正在读取清单以外的文件：%n 个</source>
        <translation>
            <numerusform>Reading the files the list does not name: %n</numerusform>
            <numerusform>Reading the files the list does not name: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>两个文件相同</source>
        <translation>The two files are identical</translation>
    </message>
    <message>
        <source>两个文件不同</source>
        <translation>The two files differ</translation>
    </message>
    <message>
        <source>无法比较：%1 %2</source>
        <translation>Cannot compare %1: %2</translation>
    </message>
    <message>
        <source>无法比较：未能计算全部校验值</source>
        <translation>Cannot compare: not every checksum could be computed</translation>
    </message>
    <message>
        <source>比较的算法：%1</source>
        <translation>Compared by %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 新增</source>
        <translation>%1 new</translation>
    </message>
    <message>
        <source>%1 已移动</source>
        <translation>%1 moved</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件不在清单中（%1），写入读取到的值。</source>
        <translation>
            <numerusform>%n file is not in the list (%1): its value as read is written.</numerusform>
            <numerusform>%n files are not in the list (%1): their values as read are written.</numerusform>
        </translation>
    </message>
    <message>
        <source>这是一个文件夹，不是校验清单</source>
        <translation>This is a folder, not a checksum list</translation>
    </message>
    <message>
        <source>这不是普通文件，不能作为校验清单读取</source>
        <translation>This is not a regular file and cannot be read as a checksum list</translation>
    </message>
    <message>
        <source>清单大于 %1 MB，不能读取</source>
        <translation>The list is larger than %1 MB and cannot be read</translation>
    </message>
    <message>
        <source>%1，正在停止…</source>
        <translation>%1, stopping…</translation>
    </message>
    <message numerus="yes">
        <source>；清单中 %n 行无法读取，未采用</source>
        <translation>
            <numerusform>; %n line of the list could not be read and was left out</numerusform>
            <numerusform>; %n lines of the list could not be read and were left out</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>；清单中 %n 行不在签名的部分内，未采用</source>
        <translation>
            <numerusform>; %n line of the list is outside its signed part and was left out</numerusform>
            <numerusform>; %n lines of the list are outside its signed part and were left out</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>frm_Main</name>
    <message>
        <source>哈希值</source>
        <translation>Hashes</translation>
    </message>
    <message>
        <source>选择MD算法</source>
        <translation>Choose MD algorithm</translation>
    </message>
    <message>
        <source>选择SHA算法</source>
        <translation>Choose SHA algorithm</translation>
    </message>
    <message>
        <source>MD哈希值</source>
        <translation>MD value</translation>
    </message>
    <message>
        <source>SHA哈希值</source>
        <translation>SHA value</translation>
    </message>
    <message>
        <source>CRC32值</source>
        <translation>CRC32 value</translation>
    </message>
    <message>
        <source>复制%1</source>
        <translation>Copy %1</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>计算文件哈希</source>
        <translation>File hash</translation>
    </message>
    <message>
        <source>文    件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>计算字符串哈希</source>
        <translation>Text hash</translation>
    </message>
    <message>
        <source>要计算哈希的字符串</source>
        <translation>Text to hash</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>C&amp;lear</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Pa&amp;ste</translation>
    </message>
    <message>
        <source>打开...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>比较</source>
        <translation>Co&amp;mpare</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>O&amp;ptions</translation>
    </message>
    <message>
        <source>计算字符串&gt;</source>
        <translation>&amp;Text &gt;</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>计算文件&gt;</source>
        <translation>&amp;File &gt;</translation>
    </message>
    <message>
        <source>计算文件哈希 %1</source>
        <translation>File hash %1</translation>
    </message>
    <message>
        <source>[None字节]</source>
        <translation>[None]</translation>
    </message>
    <message numerus="yes">
        <source>[%1字节]</source>
        <translation>
            <numerusform>[%1 byte]</numerusform>
            <numerusform>[%1 bytes]</numerusform>
        </translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>请先计算哈希值</source>
        <translation>Compute a hash first.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>%1哈希值</source>
        <translation>%1 hash value</translation>
    </message>
    <message>
        <source>复制</source>
        <comment>tool tip</comment>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>frm_Set</name>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>总在最前</source>
        <translation>&amp;Always on top</translation>
    </message>
    <message>
        <source>添加到右键菜单</source>
        <translation>&amp;Context menu</translation>
    </message>
    <message>
        <source>默认为计算字符串</source>
        <translation>&amp;Text page first</translation>
    </message>
    <message>
        <source>小写哈希值格式</source>
        <translation>&amp;Lower-case hex</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Wayland 桌面不允许程序让窗口总在最前</source>
        <translation>Wayland desktops do not let a program keep its window on top</translation>
    </message>
    <message>
        <source>无法添加到右键菜单</source>
        <translation>Could not add the entry to the file manager&apos;s context menu.</translation>
    </message>
</context>
</TS>
