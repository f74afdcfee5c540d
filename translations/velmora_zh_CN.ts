<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>velmora::About</name>
    <message>
        <source>About Velmora</source>
        <translation>About Velmora</translation>
    </message>
    <message>
        <source>Velmora Version 1.0</source>
        <translation type="vanished">Velmora Version 1.0</translation>
    </message>
    <message>
        <source>Velmora Version %1</source>
        <translation>Velmora Version %1</translation>
    </message>
</context>
<context>
    <name>velmora::AppSlotsDialog</name>
    <message>
        <source>Application id</source>
        <translation>应用程序标识</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Window title contains</source>
        <translation>窗口标题包含</translation>
    </message>
    <message>
        <source>KDE Plasma&apos;s window manager (the driver&apos;s KWin script)</source>
        <translation>KDE Plasma 的窗口管理器（驱动的 KWin 脚本）</translation>
    </message>
    <message>
        <source>GNOME Shell (the driver&apos;s extension)</source>
        <translation>GNOME Shell（驱动的扩展）</translation>
    </message>
    <message>
        <source>the compositor&apos;s list of windows (wlroots)</source>
        <translation>合成器的窗口列表 (wlroots)</translation>
    </message>
    <message>
        <source>the X server&apos;s active window</source>
        <translation>X 服务器的活动窗口</translation>
    </message>
    <message>
        <source>Application slots</source>
        <translation>应用程序配置</translation>
    </message>
    <message>
        <source>Switch the slot by the application in front</source>
        <translation>按前台的应用程序切换配置</translation>
    </message>
    <message>
        <source>The first rule that is on and matches the window in front chooses the slot. When none does, the slot you chose yourself is in effect.</source>
        <translation>第一条已启用且与前台窗口相符的规则决定配置。没有相符的规则时，使用您自己选择的配置。</translation>
    </message>
    <message>
        <source>On</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>应用程序</translation>
    </message>
    <message>
        <source>Matches by</source>
        <translation>匹配方式</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>New rule:</source>
        <translation>新规则：</translation>
    </message>
    <message>
        <source>An application in front lately, or type an application id, a program or a title</source>
        <translation>最近在前台的应用程序，或输入应用程序标识、程序或标题</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Rule %1 names no application: type one, or remove the rule.</source>
        <translation>规则 %1 没有指定应用程序：请输入一个，或删除该规则。</translation>
    </message>
    <message>
        <source>The rules were not stored: %1</source>
        <translation>规则未能保存：%1</translation>
    </message>
    <message>
        <source>Nothing on this desktop tells the driver which window is in front, so the rules switch nothing. A script can tell it over D-Bus (SetActiveApplication).</source>
        <translation>此桌面无法告诉驱动哪个窗口在前台，因此规则不会切换任何配置。脚本可以通过 D-Bus (SetActiveApplication) 告诉驱动。</translation>
    </message>
    <message>
        <source>The window in front is seen through %1, which does not run yet. Enable it with:
%2</source>
        <translation>前台窗口通过%1获知，但它尚未运行。启用命令：
%2</translation>
    </message>
    <message>
        <source>The window in front is seen through %1.</source>
        <translation>前台窗口通过%1获知。</translation>
    </message>
    <message>
        <source>In front now: %1. Slot in effect: %2; when no rule matches: %3.</source>
        <translation>当前前台：%1。当前配置：%2；没有相符的规则时：%3。</translation>
    </message>
    <message>
        <source>no application</source>
        <translation>无应用程序</translation>
    </message>
    <message>
        <source>The rules file could not be read, so no rule is in effect. Mend or remove the file and start the driver again:
%1</source>
        <translation>规则文件无法读取，因此没有规则生效。请修复或删除该文件，然后重新启动驱动：
%1</translation>
    </message>
</context>
<context>
    <name>velmora::CommandLine</name>
    <message>
        <source>load slot N (1 to 5) and apply it to the mouse</source>
        <translation>载入配置 N（1 到 5）并应用到鼠标</translation>
    </message>
    <message>
        <source>switch to the next slot (after 5 comes 1) and apply it</source>
        <translation>切换到下一个配置（5 之后是 1）并应用</translation>
    </message>
    <message>
        <source>apply the current settings to the mouse</source>
        <translation>将当前设置应用到鼠标</translation>
    </message>
    <message>
        <source>save the current settings to FILE</source>
        <translation>将当前设置保存到 FILE</translation>
    </message>
    <message>
        <source>load the settings of FILE into the window (--apply sends them)</source>
        <translation>将 FILE 中的设置载入界面（--apply 再将其发送到鼠标）</translation>
    </message>
    <message>
        <source>restore every slot&apos;s factory settings and apply them</source>
        <translation>将所有配置恢复为出厂设置并应用</translation>
    </message>
    <message>
        <source>show the driver&apos;s window</source>
        <translation>显示驱动界面</translation>
    </message>
    <message>
        <source>close the driver (the mouse gets its closing report)</source>
        <translation type="vanished">退出驱动（并向鼠标发送关闭报告）</translation>
    </message>
    <message>
        <source>print the slot, DPI level and steps, LED mode and connection</source>
        <translation>显示当前配置、DPI 档位与级别、灯光模式和连接状态</translation>
    </message>
    <message>
        <source>the same as one JSON object</source>
        <translation type="vanished">以一个 JSON 对象输出上述信息</translation>
    </message>
    <message>
        <source>print this help and exit</source>
        <translation>显示此帮助并退出</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>显示版本并退出</translation>
    </message>
    <message>
        <source>Try &apos;velmora --help&apos; for the options.</source>
        <translation>运行 &apos;velmora --help&apos; 查看可用选项。</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>未知选项 %1</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 不接受参数值</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 需要 %2</translation>
    </message>
    <message>
        <source>%1 and %2 cannot be combined</source>
        <translation>%1 和 %2 不能同时使用</translation>
    </message>
    <message>
        <source>--slot needs a number from 1 to 5, not &quot;%1&quot;</source>
        <translation>--slot 需要 1 到 5 之间的数字，而不是“%1”</translation>
    </message>
    <message>
        <source>%1 needs a FILE</source>
        <translation>%1 需要 FILE</translation>
    </message>
    <message>
        <source>--json goes with --status</source>
        <translation type="vanished">--json 只能与 --status 一起使用</translation>
    </message>
    <message>
        <source>Usage: velmora [OPTION]
The ZarvokRT-537 mouse driver. Without an option it starts the driver, or
shows the window of the driver already running.

Options that control the running driver:
</source>
        <translation>用法：velmora [选项]
ZarvokRT-537 鼠标驱动。不带选项时启动驱动，
或显示已在运行的驱动的界面。

控制运行中驱动的选项：
</translation>
    </message>
    <message>
        <source>
Other options:
</source>
        <translation>
其他选项：
</translation>
    </message>
    <message>
        <source>
Exit status: 0 done; 1 the driver refused (its message is on standard
error); 2 a usage error, or no driver is running.
</source>
        <translation>
退出状态：0 完成；1 驱动拒绝了请求（原因见标准错误输出）；
2 用法错误，或没有正在运行的驱动。
</translation>
    </message>
    <message>
        <source>start into the tray, no window; without the mouse, end quietly</source>
        <translation>启动到托盘，不显示界面；找不到鼠标时静默退出</translation>
    </message>
    <message>
        <source>--hidden starts the driver; it goes with no other option</source>
        <translation>--hidden 用于启动驱动，不能与其他选项一起使用</translation>
    </message>
    <message>
        <source>show (on) or stop (off) the short on-screen notices of DPI, light and slot changes</source>
        <translation>显示（on）或关闭（off）DPI、灯光和配置切换的屏幕提示</translation>
    </message>
    <message>
        <source>--osd needs on or off, not &quot;%1&quot;</source>
        <translation>--osd 需要 on 或 off，而不是“%1”</translation>
    </message>
    <message>
        <source>slow colour cycle</source>
        <translation>慢速循环变色</translation>
    </message>
    <message>
        <source>fast colour cycle</source>
        <translation>快速循环变色</translation>
    </message>
    <message>
        <source>steady</source>
        <translation>常亮</translation>
    </message>
    <message>
        <source>off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>mode %1</source>
        <translation>模式 %1</translation>
    </message>
    <message>
        <source>slot: %1
</source>
        <translation>配置：%1
</translation>
    </message>
    <message>
        <source>slot being edited: %1 (not applied)
</source>
        <translation>正在编辑的配置：%1（未应用）
</translation>
    </message>
    <message>
        <source>the window has changes not saved
</source>
        <translation>界面中有未保存的更改
</translation>
    </message>
    <message>
        <source>DPI level: %1 of 4, %2 DPI (levels: %3)
</source>
        <translation>DPI 档位：%1/4，%2 DPI（各档位：%3）
</translation>
    </message>
    <message>
        <source>light: %1
</source>
        <translation>灯光：%1
</translation>
    </message>
    <message>
        <source>mouse: connected
</source>
        <translation>鼠标：已连接
</translation>
    </message>
    <message>
        <source>mouse: not connected
</source>
        <translation>鼠标：未连接
</translation>
    </message>
    <message>
        <source>driver version: %1
</source>
        <translation>驱动版本：%1
</translation>
    </message>
    <message>
        <source>The driver has ended; the changes not saved in its window were not saved.
</source>
        <translation>驱动已退出；界面中未保存的更改没有保存。
</translation>
    </message>
    <message>
        <source>Every slot and the macros are back to the factory settings, and applied.
</source>
        <translation>所有配置和宏已恢复为出厂设置并已应用。
</translation>
    </message>
    <message>
        <source>let the slot follow the program in front by the application slot rules (on), or not (off)</source>
        <translation>按应用程序配置规则让配置跟随前台程序切换（on），或不跟随（off）</translation>
    </message>
    <message>
        <source>--auto-switch needs on or off, not &quot;%1&quot;</source>
        <translation>--auto-switch 需要 on 或 off，而不是“%1”</translation>
    </message>
    <message>
        <source>program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>title has</source>
        <translation>标题包含</translation>
    </message>
    <message>
        <source>application</source>
        <translation>应用程序</translation>
    </message>
    <message>
        <source>slot %1 while %2 %3 is in front</source>
        <translation>%2 %3 在前台时使用配置 %1</translation>
    </message>
    <message>
        <source>application slots: on
</source>
        <translation>应用程序配置：开
</translation>
    </message>
    <message>
        <source>application slots: off (--auto-switch on starts them)
</source>
        <translation>应用程序配置：关（--auto-switch on 可开启）
</translation>
    </message>
    <message>
        <source>slot when no rule matches: %1
</source>
        <translation>没有相符规则时的配置：%1
</translation>
    </message>
    <message>
        <source>in front: %1
</source>
        <translation>前台：%1
</translation>
    </message>
    <message>
        <source>no rules (--add-rule APP SLOT adds one)
</source>
        <translation>没有规则（--add-rule APP SLOT 可添加）
</translation>
    </message>
    <message>
        <source>rules, the first that matches winning:
</source>
        <translation>规则（第一条相符的规则生效）：
</translation>
    </message>
    <message>
        <source>on</source>
        <translation>开</translation>
    </message>
    <message>
        <source>Rule %1 added: %2.
</source>
        <translation>已添加规则 %1：%2。
</translation>
    </message>
    <message>
        <source>velmora: there is no rule %1 (there are %2; --rules lists them)
</source>
        <translation>velmora：没有规则 %1（共有 %2 条；--rules 可列出）
</translation>
    </message>
    <message>
        <source>Rule %1 removed: %2.
</source>
        <translation>已删除规则 %1：%2。
</translation>
    </message>
    <message>
        <source>list the application slot rules, numbered, the first that matches winning</source>
        <translation>列出应用程序配置规则（带编号，第一条相符的规则生效）</translation>
    </message>
    <message>
        <source>add a rule after the others: slot SLOT while APP is in front (APP is an application id, exe:PROGRAM or title:TEXT)</source>
        <translation>在末尾添加规则：APP 在前台时使用配置 SLOT（APP 为应用程序标识、exe:程序 或 title:文字）</translation>
    </message>
    <message>
        <source>remove rule N of the list --rules prints</source>
        <translation>删除 --rules 列表中的第 N 条规则</translation>
    </message>
    <message>
        <source>close the driver without asking (changes not saved in its window stay unsaved)</source>
        <translation>不经询问关闭驱动（窗口中未保存的更改不会保存）</translation>
    </message>
    <message>
        <source>the same as one JSON object (--rules --json too)</source>
        <translation>以一个 JSON 对象输出（--rules --json 亦可）</translation>
    </message>
    <message>
        <source>--add-rule needs an application, not &quot;%1&quot;</source>
        <translation>--add-rule 需要一个应用程序，而不是“%1”</translation>
    </message>
    <message>
        <source>--add-rule needs a slot number from 1 to 5 after the application, not &quot;%1&quot;</source>
        <translation>--add-rule 需要在应用程序之后给出 1 到 5 的配置编号，而不是“%1”</translation>
    </message>
    <message>
        <source>--remove-rule needs a rule&apos;s number (see --rules), not &quot;%1&quot;</source>
        <translation>--remove-rule 需要规则编号（见 --rules），而不是“%1”</translation>
    </message>
    <message>
        <source>--json goes with --status or --rules</source>
        <translation>--json 只能与 --status 或 --rules 一起使用</translation>
    </message>
</context>
<context>
    <name>velmora::CoreText</name>
    <message>
        <source>File not found</source>
        <translation>找不到配置文件</translation>
    </message>
    <message>
        <source>File too large to read</source>
        <translation>文件太大，未读取</translation>
    </message>
    <message>
        <source>Cannot read the file</source>
        <translation>无法读取文件</translation>
    </message>
    <message>
        <source>Could not save</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <source>Invalid value in a skin file</source>
        <translation>加载ini错误！</translation>
    </message>
    <message>
        <source>This macro is full: no more events fit in it.</source>
        <translation>Overflow!!!</translation>
    </message>
    <message>
        <source>Not recordable</source>
        <translation>不可录制</translation>
    </message>
    <message>
        <source>This is not a settings file exported by the driver</source>
        <translation>不是导出的设置文件</translation>
    </message>
    <message>
        <source>A setting is missing from this settings file</source>
        <translation>设置文件缺少一项设置</translation>
    </message>
    <message>
        <source>A setting in this file has a value that is not a number</source>
        <translation>设置文件中有一项设置的值不是数字</translation>
    </message>
</context>
<context>
    <name>velmora::Feedback</name>
    <message>
        <source>Light: colour cycle</source>
        <translation>灯光：循环变色</translation>
    </message>
    <message>
        <source>Light: fast colour cycle</source>
        <translation>灯光：快速循环变色</translation>
    </message>
    <message>
        <source>Light: steady</source>
        <translation>灯光：常亮</translation>
    </message>
    <message>
        <source>Light: off</source>
        <translation>灯光：关闭</translation>
    </message>
    <message>
        <source>DPI level %1 of %2: %3 DPI</source>
        <translation>DPI 档位 %1/%2：%3 DPI</translation>
    </message>
    <message>
        <source>Slot %1</source>
        <translation>配置 %1</translation>
    </message>
    <message>
        <source>%1 connected</source>
        <translation>%1 已连接</translation>
    </message>
    <message>
        <source>On-screen notices</source>
        <translation>屏幕提示</translation>
    </message>
</context>
<context>
    <name>velmora::InputProblem</name>
    <message>
        <source>Velmora: macros and shortcuts unavailable</source>
        <translation>Velmora：宏和快捷功能不可用</translation>
    </message>
    <message>
        <source>Velmora may not open /dev/uinput, so on this Wayland desktop its macros, shortcuts and mute key do nothing. Install the Velmora package, or its udev rule alone:
%1
then start Velmora again.</source>
        <translation>Velmora 无法打开 /dev/uinput，因此在此 Wayland 桌面上，它的宏、快捷功能和静音键都不起作用。请安装 Velmora 软件包，或单独安装其 udev 规则：
%1
然后重新启动 Velmora。</translation>
    </message>
    <message>
        <source>This system has no /dev/uinput, so on this Wayland desktop Velmora&apos;s macros, shortcuts and mute key do nothing. Load the kernel&apos;s uinput module:
%1
(the Velmora package loads it at every start of the system), then start Velmora again.</source>
        <translation>此系统没有 /dev/uinput，因此在此 Wayland 桌面上，Velmora 的宏、快捷功能和静音键都不起作用。请加载内核的 uinput 模块：
%1
（Velmora 软件包会在每次系统启动时加载它），然后重新启动 Velmora。</translation>
    </message>
</context>
<context>
    <name>velmora::MacroFeatures</name>
    <message>
        <source>Recording the keys you type into this window. This desktop (Wayland) lets no program record keys typed into other windows. Click Record again to stop.</source>
        <translation>正在录制在此窗口中输入的按键。此桌面（Wayland）不允许任何程序录制在其他窗口中输入的按键。再次点击“录制”即可停止。</translation>
    </message>
</context>
<context>
    <name>velmora::MainPage</name>
    <message>
        <source>Button %1 keeps the left click.</source>
        <translation>鼠标第[%1]键保留左键</translation>
    </message>
    <message>
        <source>Button %1 now has the left click.</source>
        <translation>左键已移至鼠标第[%1]键</translation>
    </message>
</context>
<context>
    <name>velmora::Menus</name>
    <message>
        <source>Left button</source>
        <translation>左键   </translation>
    </message>
    <message>
        <source>Right button</source>
        <translation>右键</translation>
    </message>
    <message>
        <source>Middle button</source>
        <translation>中键</translation>
    </message>
    <message>
        <source>Press</source>
        <translation>按下  </translation>
    </message>
    <message>
        <source>Release</source>
        <translation>释放</translation>
    </message>
    <message>
        <source>Insert before</source>
        <translation>选项前添加    </translation>
    </message>
    <message>
        <source>Insert after</source>
        <translation>选项后添加 </translation>
    </message>
    <message>
        <source>Change delay</source>
        <translation>修改延迟</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除此项</translation>
    </message>
    <message>
        <source>Show window</source>
        <translation>显示界面   </translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出驱动</translation>
    </message>
    <message>
        <source>Mi&amp;nimise</source>
        <translation>最小化(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;About Velmora...</source>
        <translation>关于 Velmora(&amp;A)...</translation>
    </message>
    <message>
        <source>Application slots...</source>
        <translation>应用程序配置...</translation>
    </message>
</context>
<context>
    <name>velmora::Pages</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Driver running</source>
        <translation>驱动运行中...</translation>
    </message>
    <message>
        <source>Applied. Click mouse button [%1] to start the driver.</source>
        <translation>配置完成，请点击鼠标第[%1]键运行驱动</translation>
    </message>
    <message>
        <source>Driver running - changes not saved</source>
        <translation>驱动运行中... 有未保存的更改</translation>
    </message>
</context>
<context>
    <name>velmora::Warning</name>
    <message>
        <source>Button %1 keeps the left click whatever is chosen.</source>
        <translation>鼠标第[%1]键将保留左键，其他功能不会生效</translation>
    </message>
    <message>
        <source>Another function moves the left click to button %1.</source>
        <translation>选择其他功能时，左键将移至鼠标第[%1]键</translation>
    </message>
</context>
<context>
    <name>velmora::Window</name>
    <message>
        <source>%1 gaming mouse driver</source>
        <translation>%1游戏鼠标驱动</translation>
    </message>
    <message>
        <source>Please connect the %1 USB mouse.</source>
        <translation>请插入【%1】USB鼠标</translation>
    </message>
    <message>
        <source>The %1 USB mouse is connected, but the driver may not open it.
Install the udev rule packaging/70-velmora.rules:
%2
then unplug the mouse and plug it in again.</source>
        <translation>已找到【%1】USB鼠标，但没有权限打开它。
请安装 udev 规则 packaging/70-velmora.rules：
%2
然后重新插入鼠标。</translation>
    </message>
    <message>
        <source>The session could not be locked: no screen locker answered. Lock the screen another way.</source>
        <translation>无法锁定会话：没有屏幕锁定程序响应。请用其他方式锁定屏幕。</translation>
    </message>
    <message>
        <source>Settings files (*.ini)</source>
        <translation>All Files(*.ini)</translation>
    </message>
    <message>
        <source>Macro files (*.dat)</source>
        <translation>All Files(*.dat)</translation>
    </message>
    <message>
        <source>The %1 driver is running. This desktop has no notification area to show it in: open it from the applications menu or with “velmora --show”.</source>
        <translation>%1 驱动正在运行。此桌面没有可显示它的通知区域：请从应用程序菜单打开，或运行“velmora --show”。</translation>
    </message>
    <message>
        <source>%1
Slot %2, DPI level %3: %4 DPI</source>
        <translation>%1
配置 %2，DPI 档位 %3：%4 DPI</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Slot %1 and the macros have changes that are not saved.</source>
        <translation>配置 %1 和宏有未保存的更改。</translation>
    </message>
    <message>
        <source>Slot %1 has changes that are not saved.</source>
        <translation>配置 %1 有未保存的更改。</translation>
    </message>
    <message>
        <source>The macros have changes that are not saved.</source>
        <translation>宏有未保存的更改。</translation>
    </message>
    <message>
        <source>Save them before going on?</source>
        <translation>继续之前是否保存？</translation>
    </message>
    <message>
        <source>Restore the factory settings?</source>
        <translation>恢复出厂设置？</translation>
    </message>
    <message>
        <source>All five slots and the macros are replaced; this cannot be undone.</source>
        <translation>全部五个配置和宏都将被替换，且无法撤销。</translation>
    </message>
    <message>
        <source>Delete the macro “%1”?</source>
        <translation>删除宏“%1”？</translation>
    </message>
    <message>
        <source>Buttons given this macro lose it when it is saved.</source>
        <translation>保存后，使用此宏的按键将失去它。</translation>
    </message>
</context>
</TS>
