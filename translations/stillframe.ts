<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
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
