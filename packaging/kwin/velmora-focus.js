// Velmora's focus reporter for KWin: the window in front, for the mouse's
// application slots. The driver loads it through org.kde.kwin.Scripting when
// it starts and unloads it when it ends.
//
// Every value goes as a string: callDBus sends a JavaScript number as a
// double, and the driver's Report method takes (ssss).
// Plasma 5 names the signal clientActivated and the property activeClient;
// Plasma 6 windowActivated and activeWindow.

var watched = null;

function report(window) {
    callDBus("org.velmora.Driver1", "/org/velmora/Driver1/Focus", "org.velmora.FocusReport1", "Report",
             window ? String(window.resourceClass) : "",
             window ? String(window.resourceName) : "",
             window ? String(window.caption) : "",
             window && window.pid > 0 ? String(window.pid) : "0");
}

function reportWatched() {
    report(watched);
}

function activated(window) {
    if (watched) {
        try {
            watched.captionChanged.disconnect(reportWatched);
        } catch (e) {
            // The window is gone already, and its connection with it.
        }
    }
    watched = window;
    if (watched) {
        watched.captionChanged.connect(reportWatched);
    }
    report(window);
}

if (workspace.windowActivated) {
    workspace.windowActivated.connect(activated);
    activated(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(activated);
    activated(workspace.activeClient);
}
