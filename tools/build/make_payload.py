#!/usr/bin/env python3
"""Assembles the installer's payload: a deflated zip of the product's files.

Usage: make_payload.py OUTPUT_ZIP TIME_FILE PANEL_EXE WATCHDOG_EXE ENGINE_EXE UPDATE_EXE [PRODUCT_FOLDER]

With a PRODUCT_FOLDER (a packager's copy of the real product), its whole tree is
packed as it is. Otherwise the development payload is made from the programs built
here, the engine stand-in and small placeholders for the files the real product
carries. Member names use forward slashes, as the zip format asks.

The same inputs give the same bytes: members sorted by name, every member dated with
the build's time (TIME_FILE holds it in seconds since 1970, UTC: the commit's time),
and fixed attributes instead of those of the files on this disk.
"""
import os
import sys
import time
import zipfile

PLACEHOLDERS = {
    "http/index.html": "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>OrmVex</title></head>"
                        "<body>OrmVex</body></html>\r\n",
    "config/config.db": "placeholder database\r\n",
    "sqlite3.dll": "placeholder library\r\n",
    "ReadMe.txt": "Orm OrmVex 1.1.0\r\n",
    "tools/readme.txt": "tools\r\n",
    "OrmVex.url": "[InternetShortcut]\r\nURL=http://localhost:6689/\r\n",
}
EMPTY_FOLDERS = ["recycle/"]

# A zip's member time has no zone and counts from 1980; the installer reads it as
# local time, as every unzip does.
EARLIEST_ZIP_TIME = (1980, 1, 1, 0, 0, 0)
FILE_ATTRIBUTES = 0o100644 << 16
FOLDER_ATTRIBUTES = (0o040755 << 16) | 0x10  # the Unix mode and the MS-DOS folder bit


def member_time(seconds):
    return max(EARLIEST_ZIP_TIME, tuple(time.gmtime(seconds))[:6])


def product_members(product):
    """(member name, path or None for an empty folder) of every file and empty folder."""
    members = []
    for root, folders, files in os.walk(product):
        relative = os.path.relpath(root, product)
        prefix = "" if relative == "." else relative.replace(os.sep, "/") + "/"
        if prefix and not files and not folders:
            members.append((prefix, None))
        members += [(prefix + name, os.path.join(root, name)) for name in files]
    return members


def development_members(panel, watchdog, engine, update):
    members = [("OrmVexPanel.exe", panel), ("ormvexd.exe", watchdog), ("ormvex.exe", engine), ("update.exe", update)]
    members += [(name, text.encode("utf-8")) for name, text in PLACEHOLDERS.items()]
    members += [(folder, None) for folder in EMPTY_FOLDERS]
    return members


def write_member(archive, name, source, date_time):
    """source: a file's path, the member's bytes, or None for an empty folder."""
    info = zipfile.ZipInfo(name, date_time=date_time)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = FOLDER_ATTRIBUTES if source is None else FILE_ATTRIBUTES
    if isinstance(source, str):
        with open(source, "rb") as f:
            source = f.read()
    archive.writestr(info, source or b"")


def main():
    output, time_file, panel, watchdog, engine, update = sys.argv[1:7]
    product = sys.argv[7] if len(sys.argv) > 7 and sys.argv[7] else ""
    with open(time_file) as f:
        date_time = member_time(int(f.read().strip()))
    members = product_members(product) if product else development_members(panel, watchdog, engine, update)
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, source in sorted(members, key=lambda member: member[0].encode("utf-8")):
            write_member(archive, name, source, date_time)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
