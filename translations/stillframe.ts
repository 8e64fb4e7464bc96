<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows one camera&apos;s live picture, takes snapshots and saves them as JPEG files. With --snap, saves a snapshot without a dialog: through the running window when there is one, else from the remembered camera with no window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save a snapshot of the camera as a JPEG file and print its path: to FILE, or under the next free name in the save folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: stop after N snapshots.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --snap and no window: the camera NAME, as the add dialog lists it, instead of the remembered one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the cameras, one per line, as the add dialog lists them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --snap: the JPEG file to write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--list takes no other option.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--camera needs a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A series takes no FILE: each snapshot gets the next free name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--count goes with --every.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--count needs a whole number above 0, not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--stamp takes its format as --stamp=FORMAT: --stamp=&apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --snap or --every: draw the date and time into the picture&apos;s bottom-right corner before it is saved. --stamp=FORMAT chooses the text: strftime fields (the default is %Y-%m-%d %H:%M:%S), free text, and %{camera} for the camera&apos;s name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make a WebM film (VP8) of the JPEG pictures in DIR, in the order they were taken, and write it to OUT.webm, which must not exist yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --film: the film to write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--film takes only a folder, the film&apos;s file and --fps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--film needs the film&apos;s file: --film DIR OUT.webm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--film needs a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The film is a WebM file: its name ends in .webm, not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--fps goes with --film.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--stamp goes with --snap or --every.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--stamp= needs a text or a field to draw.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serve the camera&apos;s pictures over HTTP on [ADDRESS:]PORT (ADDRESS: 127.0.0.1 unless given): /snapshot, /stream, /state and a page at /, until Ctrl+C. Other addresses than this computer&apos;s own need --serve-password-file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --serve: ask clients for the user and password in FILE (one line USER:PASSWORD, readable by you only).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --serve and --serve-key: serve HTTPS with the PEM certificate in FILE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --serve and --serve-cert: the certificate&apos;s PEM private key in FILE (readable by you only).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--serve goes with --camera and the --serve- options only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--serve-cert and --serve-key go together.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--serve-password-file, --serve-cert and --serve-key go with --serve.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A series, one snapshot every DURATION (90, 0.5, 5min, 1h, 1d), on the clock: at the multiples of DURATION from local midnight. Until --count, --for, Ctrl+C or SIGTERM.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: snapshots only between these local times, HH:MM-HH:MM (across midnight too: 22:00-06:00).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: end the series after DURATION (30min, 3d).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: write the snapshots into DIR instead of the save folder; DIR must exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: name each snapshot by PATTERN, with strftime fields of its time (garden-%Y%m%d-%H%M%S.jpg, %Y/%m/%d/%H%M.jpg); folders inside DIR are made as needed, an existing file is never replaced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: keep the newest N pictures of this series, deleting its older ones (only files it wrote).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: delete this series&apos; pictures older than DURATION (14d).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: the free space to leave on the disk (2GiB, 5%; default 1GiB or 5%, whichever is less). Below it the series deletes its oldest pictures when --keep or --keep-for is given, else pauses until space returns.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --every: run PROGRAM with each picture&apos;s path as its argument (no shell); it never delays a shot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read more options from FILE, one per line: &quot;every = 10min&quot;, &quot;camera = USB Camera&quot; (the systemd unit stillframe-series@NAME reads ~/.config/stillframe/series/NAME.conf).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An options file cannot name another options file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--camera, --count and a series&apos; rules go with --snap or --every.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--every needs a length of time of 1 ms or more (90, 0.5, 5min, 1h), not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--between, --for, --into, --name, --keep, --keep-for, --min-free and --exec go with --every.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--between needs two different local times, HH:MM-HH:MM, not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--for needs a length of time (30min, 3d), not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--into needs a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--name &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--keep needs a whole number above 0, not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--keep-for needs a length of time (14d), not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--min-free needs an amount of space (2GiB, 500MB, 5%), not &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--exec needs a program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qt&apos;s window options, passed on to the window:
  -platform NAME, -platformpluginpath PATH, -platformtheme NAME,
  -plugin NAME, -qwindowgeometry GEOMETRY, -qwindowicon FILE,
  -qwindowtitle TITLE, -style NAME, -stylesheet FILE,
  -display DISPLAY, -geometry GEOMETRY, -title TITLE,
  -visual TrueColor, -session ID, -reverse, -nograb, -dograb,
  -sync, -widgetcount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --film: pictures per second, %1 to %2 (25 if not given).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--fps needs a whole number from %1 to %2, not &quot;%3&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap+Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The live picture of the running camera.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes a snapshot into the Snapshot pane.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes a snapshot into the Snapshot pane and saves it as a JPEG file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save capture to disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JPEG Photographs (*.jpg)|*.jpg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cameras</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure capture properties on start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure camera properties...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add new camera...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove camera list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Cameras → Add new camera...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Stillframe window is taking a snapshot; try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera is running in the Stillframe window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The window does not share its camera.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The window shares its camera already, at %1; stop that first with --serve off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - camera shared at %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview (shared)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera&apos;s picture is shared at %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Form2</name>
    <message>
        <source>Add new camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Available cameras</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cameras present now. Choose one with the arrow keys, then press Enter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>The camera is in use by another program (a video call, a browser tab, another camera program). Close that program, then start the camera again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera is not connected: it was unplugged or switched off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have no permission to use the camera. Add yourself to the video group (sudo adduser $USER video), then log out and in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera sends no picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The USB connection cannot carry this picture format. Choose a smaller size or MJPEG (Configure capture properties on start), or plug the camera into another USB port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera stopped sending pictures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The desktop&apos;s media service (PipeWire) did not connect the camera. Is WirePlumber running? (systemctl --user status wireplumber)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera offers no picture format Stillframe can show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera reported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Is already in the menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot be added: its name holds a double-quote character, which the settings file cannot store.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera may not be connected or not a valid webcam:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BuildGraph error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected camera failed, may not be connected:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap+Save failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap+Save could not write the file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file could not be read:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No camera was started. The file will be kept as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings could not be saved:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera settings could not be saved:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The camera keeps them only until it is started again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some GStreamer parts that Stillframe needs are not installed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install the packages named above; until then cameras may not start.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>This camera has no controls.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video format the camera sends:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SnapshotPane</name>
    <message>
        <source>Snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last snapshot. Ctrl+C copies it; the context menu copies it or saves it as a JPEG file; dragging it out gives a JPEG file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qtplatform::SaveFileDialog</name>
    <message>
        <source>%1
The folder does not exist.
Check the path and try again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
