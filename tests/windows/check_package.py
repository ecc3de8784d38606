#!/usr/bin/env python3
"""Checks the Windows zip as a player unpacks it: one folder with tallimo.exe, the
plugins and the licence; every DLL that a shipped program or plugin imports is in
that folder or is one of Windows' own, so none is missing at a player's start;
the exe is a GUI program with its icon, version resource and manifest.

check_package.py --zip ZIP --objdump OBJDUMP --wrestool WRESTOOL
                 --system-dlls LIST --version VERSION --app-id ID
                 --company COMPANY --copyright COPYRIGHT
"""
import argparse
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

REQUIRED = ["tallimo.exe", "COPYING.txt", "platforms/qwindows.dll",
            "styles/qwindowsvistastyle.dll"]
ICON_SIZES = {16, 32, 48, 64, 128, 256}
GUI_SUBSYSTEM = 2

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def system_dlls(path):
    names = set()
    for line in pathlib.Path(path).read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            names.add(line.lower())
    return names


def pe_headers(objdump, path):
    return subprocess.run([objdump, "-p", str(path)], check=True, capture_output=True,
                          text=True).stdout


def imports(headers):
    return {m.group(1).lower() for m in re.finditer(r"^\s*DLL Name: (\S+)", headers, re.M)}


def check_dlls(folder, objdump, known_system):
    shipped = {p.name.lower() for p in folder.iterdir() if p.suffix.lower() == ".dll"}
    programs = [p for p in sorted(folder.rglob("*")) if p.suffix.lower() in (".exe", ".dll")]
    imported = {p: imports(pe_headers(objdump, p)) for p in programs}
    # Plugins are loaded into the exe's process, which finds DLLs beside the exe.
    for program, dlls in imported.items():
        for dll in sorted(dlls):
            if dll not in shipped and dll not in known_system and not dll.startswith("api-ms-"):
                fail("%s imports %s, which is neither in the folder nor Windows' own"
                     % (program.relative_to(folder), dll))
    for dll in sorted(shipped - set().union(*imported.values())):
        fail("%s is shipped but nothing imports it" % dll)


def check_exe(exe, objdump, wrestool, args):
    headers = pe_headers(objdump, exe)
    subsystem = re.search(r"^Subsystem\s+([0-9a-f]+)", headers, re.M)
    if not subsystem or int(subsystem.group(1), 16) != GUI_SUBSYSTEM:
        fail("tallimo.exe is not a GUI program (it would open a console window)")
    resources = subprocess.run([wrestool, "--list", str(exe)], check=True, capture_output=True,
                               text=True).stdout
    if "--type=24" not in resources:
        fail("tallimo.exe has no manifest")
    manifest = subprocess.run([wrestool, "--extract", "--raw", "--type=24", str(exe)],
                              check=True, capture_output=True).stdout.decode("utf-8", "replace")
    if "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a" not in manifest:
        fail("the manifest does not name Windows 10 and 11 as supported systems")
    if not re.search(r'<assemblyIdentity [^>]*name="%s"' % re.escape(args.app_id), manifest):
        fail("the manifest's assembly is not named %s" % args.app_id)
    icons = subprocess.run([wrestool, "--extract", "--raw", "--type=14", str(exe)],
                           check=True, capture_output=True).stdout
    if not icons:
        fail("tallimo.exe has no icon")
    # Each entry of the icon directory: width, height (0 means 256), colours, ...
    count = int.from_bytes(icons[4:6], "little")
    sizes = {icons[6 + 14 * i] or 256 for i in range(count)}
    if sizes != ICON_SIZES:
        fail("the icon has the sizes %s, not %s" % (sorted(sizes), sorted(ICON_SIZES)))
    info = subprocess.run([wrestool, "--extract", "--raw", "--type=16", str(exe)],
                          check=True, capture_output=True).stdout.decode("utf-16-le", "replace")
    for key, value in (("ProductName", "Tallimo"), ("ProductVersion", args.version),
                       ("FileVersion", args.version), ("CompanyName", args.company),
                       ("LegalCopyright", args.copyright)):
        if not re.search(key + r"\W+" + re.escape(value) + r"\x00", info):
            fail("the version resource lacks %s %s" % (key, value))


def main():
    parser = argparse.ArgumentParser()
    for option in ("zip", "objdump", "wrestool", "system-dlls", "version", "app-id", "company",
                   "copyright"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    if not pathlib.Path(args.zip).is_file():
        print("FAIL: %s is missing; scripts/build-windows makes it" % args.zip)
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        with zipfile.ZipFile(args.zip) as archive:
            archive.extractall(scratch)
        tops = list(pathlib.Path(scratch).iterdir())
        if len(tops) != 1 or not tops[0].is_dir():
            print("FAIL: the zip holds %s, not one folder" % sorted(p.name for p in tops))
            return 1
        folder = tops[0]
        for name in REQUIRED:
            if not (folder / name).is_file():
                fail("the folder has no " + name)
        if not failures:
            check_dlls(folder, args.objdump, system_dlls(args.system_dlls))
            check_exe(folder / "tallimo.exe", args.objdump, args.wrestool, args)
    if failures:
        return 1
    print("PASS: %s is complete and imports only shipped or system DLLs" % folder.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
