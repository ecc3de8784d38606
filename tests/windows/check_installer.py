#!/usr/bin/env python3
"""Installs the NSIS installer silently under wine64 in a fresh prefix, once for
all users and once for the current user, and once by hand through its pages on
the X server in DISPLAY; checks what a player gets (the
program's folder, the Start-menu entry, the entry in the list of installed
programs, with its numbers as DWORDs and the installed size), uninstalls, and
checks that nothing is left: no file, no shortcut, no registry key.

check_installer.py SETUP_EXE PREFIX VERSION VENDOR
"""
import os
import pathlib
import shutil
import subprocess
import sys
import time

from xscreen import Screen

HERE = pathlib.Path(__file__).resolve().parent
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallimo"
VENDOR_KEY = None  # Software\VENDOR, from the command line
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
    """The values of a registry key as a dict of name: (type, data), or None when
    there is no such key."""
    result = subprocess.run([WINE, "reg", "query", key], env=environment, capture_output=True,
                            text=True, errors="replace")
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2])
    return values


def leftovers(drive):
    return sorted(str(p.relative_to(drive)) for p in drive.rglob("*")
                  if "tallimo" in p.name.lower())


def windows_folder(environment, drive, variable):
    """A folder that Wine's cmd names by an environment variable, on the Linux side."""
    value = subprocess.run([WINE, "cmd", "/c", "echo %" + variable + "%"], env=environment,
                           capture_output=True, text=True).stdout.strip()
    return drive / value[3:].replace("\\", "/")  # past "C:\\"


def check_numbers(entry, folder, mode):
    """The entry's numbers are DWORDs, as Windows reads them (a string NoModify or
    NoRepair offers Modify and Repair), and its size is what was installed."""
    for name in ("NoModify", "NoRepair", "EstimatedSize"):
        kind, data = entry.get(name, (None, None))
        if kind != "REG_DWORD":
            fail("%s: installed programs: %s is %s %r, not a REG_DWORD" % (mode, name, kind, data))
    numbers = {name: int(data, 16) for name, (kind, data) in entry.items() if kind == "REG_DWORD"}
    for name in ("NoModify", "NoRepair"):
        if numbers.get(name, 1) != 1:
            fail("%s: installed programs: %s is %d, not 1" % (mode, name, numbers[name]))
    installed = sum(path.stat().st_size for path in folder.rglob("*") if path.is_file()) // 1024
    size = numbers.get("EstimatedSize", installed)
    if not installed * 0.98 <= size <= installed * 1.02 + 4:
        fail("%s: installed programs: EstimatedSize %d KiB for %d KiB installed"
             % (mode, size, installed))


def shown_windows(screen):
    """The game's and the installer's windows on the screen, by title."""
    shown = {}
    for window in screen.top_windows():
        title = screen.viewable(window) and screen.name(window)
        if title and title.startswith("Tallimo"):
            shown[title] = window
    return shown


def click_through(environment, setup):
    """The installer as a player takes it, with Return on every page: each page is
    titled "Tallimo Setup", nothing more, and the Finish page's "Run Tallimo",
    checked, starts the game, which is then closed."""
    screen, before = Screen(), len(failures)
    installer = subprocess.Popen([WINE, str(setup)], env=environment,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 120
    while True:
        time.sleep(3)  # a page, or the files being installed
        shown = shown_windows(screen)
        others = sorted(set(shown) - {"Tallimo Setup", "Tallimo"})
        if others:
            fail("by hand: a window is titled %r" % others[0])
            break
        if "Tallimo" in shown:
            screen.request_close(shown["Tallimo"])
            break
        if time.monotonic() > deadline:
            fail("by hand: the Finish page did not start the game")
            break
        if "Tallimo Setup" in shown:
            screen.key("Return")
    passed = len(failures) == before
    if passed:
        try:
            installer.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("by hand: the installer did not end")
    subprocess.run([WINESERVER, "--wait" if passed else "--kill"], env=environment, check=False)
    installer.wait()
    return passed


def install_and_remove(environment, drive, setup, version, mode, by_hand=False):
    """One install in MODE (AllUsers or CurrentUser), silent or BY_HAND (where Wine
    makes every user an administrator, so for all users), and its uninstall."""
    if mode == "AllUsers":
        folder, programs, root = (windows_folder(environment, drive, "ProgramW6432") / "Tallimo",
                                  windows_folder(environment, drive, "ProgramData"), "HKLM")
    else:
        folder = windows_folder(environment, drive, "LOCALAPPDATA") / "Programs" / "Tallimo"
        programs, root = windows_folder(environment, drive, "APPDATA"), "HKCU"
    windows_path = "C:\\" + str(folder.relative_to(drive)).replace("/", "\\")
    if by_hand:
        if not click_through(environment, setup):
            return
    elif run(environment, str(setup), "/S", "/" + mode) != 0:
        fail("%s: the silent install did not end with exit code 0" % mode)
    for name in SHIPPED:
        if not (folder / name).is_file():
            fail("%s: the install has no %s in %s" % (mode, name, windows_path))
    if not (programs / "Microsoft/Windows/Start Menu/Programs/Tallimo/Tallimo.lnk").is_file():
        fail("%s: no Start-menu entry Tallimo" % mode)
    entry = registry(environment, root + "\\" + UNINSTALL_KEY) or {}
    expected = {"DisplayName": "Tallimo", "DisplayVersion": version,
                "DisplayIcon": windows_path + "\\tallimo.exe",
                "UninstallString": '"%s\\Uninstall.exe"' % windows_path}
    for name, value in expected.items():
        if entry.get(name) != ("REG_SZ", value):
            fail("%s: installed programs: %s is %r, not %r" % (mode, name, entry.get(name), value))
    check_numbers(entry, folder, mode)

    # The uninstaller copies itself away and runs from there; run() waits for it.
    if run(environment, windows_path + "\\Uninstall.exe", "/S") != 0:
        fail("%s: the silent uninstall did not end with exit code 0" % mode)
    for path in leftovers(drive):
        fail("%s: left behind: C:\\%s" % (mode, path.replace("/", "\\")))
    for key in (UNINSTALL_KEY, VENDOR_KEY):
        for hive in ("HKLM", "HKCU"):
            if registry(environment, hive + "\\" + key) is not None:
                fail("%s: left behind: registry key %s\\%s" % (mode, hive, key))


def main():
    global VENDOR_KEY
    setup, prefix, version = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    VENDOR_KEY = "Software\\" + sys.argv[4]
    if not setup.is_file():
        print("FAIL: %s is missing; scripts/build-windows makes it" % setup)
        return 1
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run([str(HERE / "wine-prefix"), prefix], check=True)
    environment = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    environment.pop("WINEPATH", None)
    drive = pathlib.Path(prefix) / "drive_c"

    for mode in ("AllUsers", "CurrentUser"):
        install_and_remove(environment, drive, setup, version, mode)
    install_and_remove(environment, drive, setup, version, "AllUsers", by_hand=True)
    subprocess.run([WINESERVER, "--kill"], env=environment, check=False)

    if failures:
        return 1
    print("PASS: installed for all users and for one, and by hand, with the Start-menu "
          "and installed-programs entries, and uninstalled without a trace")
    return 0


if __name__ == "__main__":
    sys.exit(main())
