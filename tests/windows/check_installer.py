#!/usr/bin/env python3
"""Installs the NSIS installer silently under wine64 in a fresh prefix, checks
what a player gets (the program's folder, the Start-menu entry, the entry in the
list of installed programs), uninstalls, and checks that nothing is left: no
file, no shortcut, no registry key. Wine's user is an administrator, so this is
the install for all users.

check_installer.py SETUP_EXE PREFIX VERSION
"""
import os
import pathlib
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallimo"
VENDOR_KEY = r"HKLM\Software\The Tallimo developers"
SHIPPED = ["tallimo.exe", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll",
           "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "COPYING.txt",
           "Uninstall.exe"]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(environment, *command):
    """Runs a Windows program and waits for every process it started."""
    code = subprocess.run([WINE, *command], env=environment, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode
    subprocess.run([WINESERVER, "--wait"], env=environment, check=False)
    return code


def registry(environment, key):
    """The values of a registry key as a dict, or None when there is no such key."""
    result = subprocess.run([WINE, "reg", "query", key], env=environment, capture_output=True,
                            text=True, errors="replace")
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def leftovers(drive):
    return sorted(str(p.relative_to(drive)) for p in drive.rglob("*")
                  if "tallimo" in p.name.lower())


def main():
    setup, prefix, version = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    if not setup.is_file():
        print("FAIL: %s is missing; scripts/build-windows makes it" % setup)
        return 1
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run([str(HERE / "wine-prefix"), prefix], check=True)
    environment = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    environment.pop("WINEPATH", None)
    drive = pathlib.Path(prefix) / "drive_c"

    if run(environment, str(setup), "/S") != 0:
        fail("the silent install did not end with exit code 0")
    folder = drive / "Program Files" / "Tallimo"
    for name in SHIPPED:
        if not (folder / name).is_file():
            fail("the install has no %s in C:\\Program Files\\Tallimo" % name)
    shortcut = drive / "ProgramData/Microsoft/Windows/Start Menu/Programs/Tallimo/Tallimo.lnk"
    if not shortcut.is_file():
        fail("no Start-menu entry Tallimo")
    entry = registry(environment, UNINSTALL_KEY) or {}
    expected = {"DisplayName": "Tallimo", "DisplayVersion": version,
                "DisplayIcon": r"C:\Program Files\Tallimo\tallimo.exe",
                "UninstallString": r'"C:\Program Files\Tallimo\Uninstall.exe"'}
    for name, value in expected.items():
        if entry.get(name) != value:
            fail("installed programs: %s is %r, not %r" % (name, entry.get(name), value))

    # The uninstaller copies itself away and runs from there; run() waits for it.
    if run(environment, r"C:\Program Files\Tallimo\Uninstall.exe", "/S") != 0:
        fail("the silent uninstall did not end with exit code 0")
    for path in leftovers(drive):
        fail("left behind: C:\\" + path.replace("/", "\\"))
    for key in (UNINSTALL_KEY, VENDOR_KEY):
        if registry(environment, key) is not None:
            fail("left behind: registry key " + key)
    subprocess.run([WINESERVER, "--kill"], env=environment, check=False)

    if failures:
        return 1
    print("PASS: installed with its Start-menu and installed-programs entries, "
          "and uninstalled without a trace")
    return 0


if __name__ == "__main__":
    sys.exit(main())
