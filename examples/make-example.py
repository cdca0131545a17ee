#!/usr/bin/env python3
"""Makes examples/hello.jar, the small MIDlet suite the run command converts by default.

The class file is a placeholder (a class-file magic number and a note), which is all a
descriptor needs: Tarnex reads only the archive's size and its manifest.
"""
import pathlib
import zipfile

MANIFEST = (
    "Manifest-Version: 1.0\r\n"
    "MIDlet-Name: Hello Tarnex\r\n"
    "MIDlet-Vendor: Tarnex Examples\r\n"
    "MIDlet-Version: 1.0.0\r\n"
    "MIDlet-1: Hello, /icons/hello.png, hello.HelloMIDlet\r\n"
    "MicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n"
)

here = pathlib.Path(__file__).resolve().parent
with zipfile.ZipFile(here / "hello.jar", "w", zipfile.ZIP_DEFLATED) as jar:
    fixed = (2026, 1, 1, 12, 0, 0)
    jar.writestr(zipfile.ZipInfo("META-INF/MANIFEST.MF", fixed), MANIFEST)
    jar.writestr(zipfile.ZipInfo("hello/HelloMIDlet.class", fixed),
                 b"\xca\xfe\xba\xbe placeholder class for the example suite\n")
    # The icon the manifest names: Tarnex's own, drawn by res/images/draw-images.py.
    icon = here.parent / "res" / "images" / "icons" / "tarnex-16.png"
    jar.writestr(zipfile.ZipInfo("icons/hello.png", fixed), icon.read_bytes())
