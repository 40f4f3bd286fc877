#!/usr/bin/env python3
"""Takes the payload out of an installer program: the resource of type "ZIP", id 130.

Usage: installer_payload.py INSTALLER_EXE OUTPUT_ZIP

Reads the PE file's resource tree itself (type, then id, then the first language),
so that what is checked is what the installer carries, not the build's payload.zip.
"""
import struct
import sys

PAYLOAD_TYPE = "ZIP"
PAYLOAD_ID = 130


def sections(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise SystemExit("not a PE file")
    count, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    table = pe + 24 + optional_size
    for i in range(count):
        name, _, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", image, table + 40 * i)
        yield name.rstrip(b"\0"), rva, raw_size, raw_offset


def entries(image, base, directory):
    """(name or id, offset of the data or subdirectory, is a subdirectory) of one level."""
    named, numbered = struct.unpack_from("<HH", image, base + directory + 12)
    for i in range(named + numbered):
        key, target = struct.unpack_from("<II", image, base + directory + 16 + 8 * i)
        if key & 0x80000000:
            at = base + (key & 0x7FFFFFFF)
            length = struct.unpack_from("<H", image, at)[0]
            key = image[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        yield key, target & 0x7FFFFFFF, bool(target & 0x80000000)


def find(image, base, directory, key):
    for name, target, is_directory in entries(image, base, directory):
        if name == key:
            return target, is_directory
    raise SystemExit("no resource %r" % (key,))


def payload(image):
    for name, rva, _, raw_offset in sections(image):
        if name == b".rsrc":
            base = raw_offset
            by_id, _ = find(image, base, 0, PAYLOAD_TYPE)
            by_language, _ = find(image, base, by_id, PAYLOAD_ID)
            _, data, _ = next(entries(image, base, by_language))
            data_rva, size = struct.unpack_from("<II", image, base + data)
            start = data_rva - rva + raw_offset
            return image[start:start + size]
    raise SystemExit("no resource section")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        zip_bytes = payload(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(zip_bytes)
