// Test-side control of a headless GNOME Shell: the shell has no input
// devices there, so tests list and activate windows through this object
// (org.gnome.Shell, /org/velmora/TestShell) and read the mouse settings as
// the shell itself sees them, and click through a virtual pointer. Focus
// changes are announced as a signal.
const { Clutter, Gio, GLib } = imports.gi;
const Main = imports.ui.main;

const kInterface = `<node><interface name="org.velmora.TestShell">
  <method name="Windows"><arg name="json" type="s" direction="out"/></method>
  <method name="Activate"><arg name="wmClass" type="s" direction="in"/><arg name="found" type="b" direction="out"/></method>
  <method name="ActivateTitled"><arg name="title" type="s" direction="in"/><arg name="found" type="b" direction="out"/></method>
  <method name="Click"><arg name="x" type="d" direction="in"/><arg name="y" type="d" direction="in"/></method>
  <method name="MouseSpeed"><arg name="speed" type="d" direction="out"/></method>
  <method name="XDisplay"><arg name="display" type="s" direction="out"/><arg name="xauthority" type="s" direction="out"/></method>
  <signal name="FocusChanged"><arg name="wmClass" type="s"/><arg name="title" type="s"/><arg name="pid" type="i"/></signal>
</interface></node>`;

function windowWhere(test) {
    const actor = global.get_window_actors().find(a => test(a.meta_window));
    return actor ? actor.meta_window : null;
}

class Control {
    enable() {
        // The shell's screenshot interface answers only its own callers
        // (the portal, the screenshot tool) unless the shell runs in unsafe
        // mode; a test's gdbus is neither.
        global.context.unsafe_mode = true;
        this._object = Gio.DBusExportedObject.wrapJSObject(kInterface, this);
        this._object.export(Gio.DBus.session, '/org/velmora/TestShell');
        this._mouse = new Gio.Settings({ schema_id: 'org.gnome.desktop.peripherals.mouse' });
        this._focusId = global.display.connect('notify::focus-window', () => {
            const w = global.display.focus_window;
            this._object.emit_signal('FocusChanged', new GLib.Variant('(ssi)', [
                w ? (w.get_wm_class() || '') : '', w ? (w.get_title() || '') : '', w ? w.get_pid() : -1]));
        });
    }

    disable() {
        global.display.disconnect(this._focusId);
        this._object.unexport();
        this._mouse = null;
        this._pointer = null;
    }

    Windows() {
        return JSON.stringify({
            overview: Main.overview.visible,
            windows: global.get_window_actors().map(a => {
                const w = a.meta_window;
                const r = w.get_frame_rect();
                return {
                    x: r.x, y: r.y, width: r.width, height: r.height,
                    wmClass: w.get_wm_class() || '',
                    title: w.get_title() || '',
                    pid: w.get_pid(),
                    focus: w.has_focus(),
                    minimized: w.minimized,
                    showing: a.visible && !w.minimized,
                };
            }),
        });
    }

    Activate(wmClass) {
        return this._activate(windowWhere(w => w.get_wm_class() === wmClass));
    }

    // One program's windows share their class: this one is told by its title.
    ActivateTitled(title) {
        return this._activate(windowWhere(w => w.get_title() === title));
    }

    _activate(w) {
        if (!w)
            return false;
        Main.activateWindow(w);
        return true;
    }

    // A left click at a point of the screen through a virtual pointer of
    // the shell's own seat: what a user's mouse would do.
    Click(x, y) {
        if (!this._pointer) {
            this._pointer = Clutter.get_default_backend().get_default_seat()
                .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        }
        // Apart in time, as a hand moves and clicks: the client sees the
        // pointer enter before the press.
        const pointer = this._pointer;
        pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 100, () => {
            pointer.notify_button(GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
            return GLib.SOURCE_REMOVE;
        });
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 200, () => {
            pointer.notify_button(GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
            return GLib.SOURCE_REMOVE;
        });
    }

    // The shell's XWayland, as mutter exports it to the programs it starts;
    // empty without XWayland.
    XDisplay() {
        return [GLib.getenv('DISPLAY') || '', GLib.getenv('XAUTHORITY') || ''];
    }

    MouseSpeed() {
        return this._mouse.get_double('speed');
    }
}

function init() {
    return new Control();
}
