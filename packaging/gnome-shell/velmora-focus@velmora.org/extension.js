// Velmora's focus reporter for GNOME Shell: the window in front (its
// wm_class, instance, title and pid), for the mouse's application slots.
// Reports go to the running driver (org.velmora.Driver1) on each focus and
// title change, and whenever the driver appears on the bus; while no driver
// runs, nothing is sent. The driver asks for the current window again
// through Resend once it listens.
const { Gio, GLib, Meta } = imports.gi;

const DRIVER = 'org.velmora.Driver1';
const REPORT_PATH = '/org/velmora/Driver1/Focus';
const REPORT_INTERFACE = 'org.velmora.FocusReport1';
const REPORTER_PATH = '/org/velmora/FocusReporter';
const REPORTER_XML = `<node>
  <interface name="org.velmora.FocusReporter1">
    <method name="Resend"/>
  </interface>
</node>`;

class Extension {
    enable() {
        this._window = null;
        this._titleId = 0;
        this._driverPresent = false;
        this._focusId = global.display.connect('notify::focus-window', () => this._follow());
        this._reporter = Gio.DBusExportedObject.wrapJSObject(REPORTER_XML, this);
        this._reporter.export(Gio.DBus.session, REPORTER_PATH);
        this._watchId = Gio.bus_watch_name(Gio.BusType.SESSION, DRIVER, Gio.BusNameWatcherFlags.NONE,
            () => {
                this._driverPresent = true;
                this._report();
            },
            () => {
                this._driverPresent = false;
            });
        this._follow();
    }

    disable() {
        Gio.bus_unwatch_name(this._watchId);
        this._reporter.unexport();
        global.display.disconnect(this._focusId);
        this._unfollowTitle();
        this._window = null;
    }

    Resend() {
        this._report();
    }

    _follow() {
        this._unfollowTitle();
        this._window = global.display.focus_window;
        if (this._window)
            this._titleId = this._window.connect('notify::title', () => this._report());
        this._report();
    }

    _unfollowTitle() {
        if (this._window && this._titleId)
            this._window.disconnect(this._titleId);
        this._titleId = 0;
    }

    _report() {
        if (!this._driverPresent)
            return;
        const w = this._window;
        const pid = w ? w.get_pid() : 0;
        // Mutter repeats a Wayland client's app_id as its "instance": only
        // an X11 window has an instance name of its own.
        const x11 = w && w.get_client_type() === Meta.WindowClientType.X11;
        const values = [
            w ? (w.get_wm_class() || '') : '',
            x11 ? (w.get_wm_class_instance() || '') : '',
            w ? (w.get_title() || '') : '',
            String(pid > 0 ? pid : 0),
        ];
        Gio.DBus.session.call(DRIVER, REPORT_PATH, REPORT_INTERFACE, 'Report',
            new GLib.Variant('(ssss)', values), null, Gio.DBusCallFlags.NO_AUTO_START, -1, null,
            (connection, result) => {
                try {
                    connection.call_finish(result);
                } catch (e) {
                    // A driver that does not follow the focus (application
                    // slots off) has no receiver: that is no fault.
                    if (!e.matches(Gio.DBusError, Gio.DBusError.UNKNOWN_METHOD) &&
                        !e.matches(Gio.DBusError, Gio.DBusError.UNKNOWN_OBJECT))
                        log(`velmora-focus: ${e.message}`);
                }
            });
    }
}

function init() {
    return new Extension();
}
