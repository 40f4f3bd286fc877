#!/usr/bin/env python3
"""Archives with damaged, cut, encrypted, oversized, unsafely named and duplicate
members, made by Python's zipfile and Info-ZIP's zip (with -P for encryption) and then
altered byte by byte where a tool would not make the fault itself.

Two families: small archives for the unpacking tests ("member_<case>.zip": one faulty
member "bad.bin" beside an intact "good.txt"), and product payloads for the placement
and installer tests ("payload_<case>.zip": the product's layout, the engine program
being the faulty member). The product's programs are the arguments after the output
folder (engine, watchdog, sleeper); without them small stand-in bytes are used."""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

out = sys.argv[1]
programs = sys.argv[2:5]
os.makedirs(out, exist_ok=True)

GOOD = b"intact member\r\n" * 40
BAD = bytes(range(256)) * 64  # 16 KiB that deflate does not shrink to nothing


def members_of(path):
    """(name, local header offset, central header offset) of each member."""
    data = open(path, "rb").read()
    found = []
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        local = struct.unpack_from("<I", data, at + 42)[0]
        found.append((data[at + 46 : at + 46 + name_len].decode("cp437"), local, at))
        at = data.find(b"PK\x01\x02", at + 46 + name_len + extra_len + comment_len)
    return found


def patch(path, name, flip=False, compressed=None, uncompressed=None, crc=None, occurrence=0):
    """Alters the first (or given) member of that name in both headers."""
    data = bytearray(open(path, "rb").read())
    hits = [m for m in members_of(path) if m[0] == name]
    _, local, central = hits[occurrence]
    name_len, extra_len = struct.unpack_from("<HH", data, local + 26)
    start = local + 30 + name_len + extra_len
    size = struct.unpack_from("<I", data, central + 20)[0]
    if flip:
        for k in (size // 3, size // 2, 2 * size // 3):
            data[start + k] ^= 0x5A
    for value, local_at, central_at in ((crc, 14, 16), (compressed, 18, 20), (uncompressed, 22, 24)):
        if value is not None:
            struct.pack_into("<I", data, local + local_at, value)
            struct.pack_into("<I", data, central + central_at, value)
    open(path, "wb").write(bytes(data))


def write(path, entries, method=zipfile.ZIP_DEFLATED):
    """entries: (name, bytes) in archive order; duplicates allowed."""
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns about duplicate names, which are wanted here
        with zipfile.ZipFile(path, "w", method) as z:
            for name, data in entries:
                info = zipfile.ZipInfo(name, date_time=(2024, 3, 1, 12, 0, 0))
                info.compress_type = method
                z.writestr(info, data)


def product(engine_bytes=None):
    def read(i, fallback):
        return open(programs[i], "rb").read() if len(programs) > i else fallback
    engine = read(0, b"new engine")
    return [
        ("ormvex.exe", engine_bytes if engine_bytes is not None else engine),
        ("ormvexd.exe", read(1, b"new watchdog")),
        ("OrmVexPanel.exe", read(2, b"new panel")),
        ("update.exe", read(2, b"new updater")),
        ("http/index.html", b"<html>new</html>"),
        ("config/config.db", b"fresh database"),
        ("ReadMe.txt", b"new readme"),
        ("sqlite3.dll", b"new sqlite"),
        ("recycle/", b""),
    ]


def with_faulty(family, case, bad_name, rest):
    """Writes <family>_<case>.zip with the faulty member bad_name among rest."""
    path = os.path.join(out, "%s_%s.zip" % (family, case))
    method = zipfile.ZIP_STORED if case == "stored_crc" else zipfile.ZIP_DEFLATED
    if case in ("encrypted", "encrypted_stored"):
        # Info-ZIP encrypts what it adds with -P; the rest is added without a password.
        with tempfile.TemporaryDirectory() as tmp:
            bad_data = dict(rest)[bad_name]
            plain = [(n, d) for n, d in rest if n != bad_name]
            os.makedirs(os.path.dirname(os.path.join(tmp, bad_name)) or tmp, exist_ok=True)
            open(os.path.join(tmp, bad_name), "wb").write(bad_data)
            if os.path.exists(path):
                os.remove(path)
            level = ["-0"] if case == "encrypted_stored" else []
            subprocess.run(["zip", "-q"] + level + ["-P", "secret", path, bad_name], cwd=tmp, check=True)
            for n, d in plain:
                full = os.path.join(tmp, n)
                if n.endswith("/"):
                    os.makedirs(full, exist_ok=True)
                else:
                    os.makedirs(os.path.dirname(full) or tmp, exist_ok=True)
                    open(full, "wb").write(d)
                subprocess.run(["zip", "-q", path, n.rstrip("/") if n.endswith("/") else n], cwd=tmp, check=True)
        return
    write(path, rest, method)
    size = len(dict(rest)[bad_name])
    if case in ("stored_crc", "deflated_crc"):
        patch(path, bad_name, flip=True)
    elif case == "truncated":
        compressed = [i for i in zipfile.ZipFile(path).infolist() if i.filename == bad_name][0].compress_size
        patch(path, bad_name, compressed=compressed // 2)
    elif case == "longer_than_declared":
        # The data inflates to twice what the headers declare.
        patch(path, bad_name, uncompressed=size // 2)
    elif case == "longer_than_declared_same_crc":
        # Declared size and CRC describe the first half: the member is intact as declared.
        patch(path, bad_name, uncompressed=size // 2, crc=zlib.crc32(dict(rest)[bad_name][: size // 2]))
    elif case == "shorter_than_declared":
        patch(path, bad_name, uncompressed=size * 2)


FAULTS = ("stored_crc", "deflated_crc", "truncated", "encrypted", "encrypted_stored", "longer_than_declared",
          "shorter_than_declared")
for case in FAULTS + ("longer_than_declared_same_crc",):
    with_faulty("member", case, "bad.bin", [("good.txt", GOOD), ("bad.bin", BAD)])
for case in FAULTS:
    with_faulty("payload", case, "ormvex.exe", product())

# Names Windows takes for devices or streams, beside ordinary look-alikes.
write(os.path.join(out, "member_names.zip"), [
    ("CON", b"1"), ("nul.txt", b"2"), ("Aux.Log", b"3"), ("com1", b"4"), ("LPT9.dat", b"5"),
    ("http/con/page.html", b"6"), ("prn .txt", b"7"), ("good.txt:hidden", b"8"), ("dir/b.txt:$DATA", b"9"),
    ("trailing.", b"10"), ("conx.txt", b"ok1"), ("com10.txt", b"ok2"), ("console.log", b"ok3"),
    ("nul/", b""), ("good.txt", GOOD),
])
write(os.path.join(out, "payload_device_name.zip"), product() + [("tools/aux.txt", b"device"), ("x:y", b"stream")])

# Duplicates: the first member of a name wins, whatever letter case the later ones use.
write(os.path.join(out, "member_duplicates.zip"), [
    ("dup.txt", b"first"), ("DUP.TXT", b"second"), ("dir/", b""), ("dir/", b""), ("dup.txt", b"third"),
    ("good.txt", GOOD),
])
entries = product()
write(os.path.join(out, "payload_duplicate_engine.zip"), entries + [("ORMVEX.EXE", b"a later engine")])

# Declared far beyond a 32 MiB volume, but only a few kilobytes to carry.
write(os.path.join(out, "payload_too_large.zip"), product() + [("data/blob.bin", bytes(40 * 1024 * 1024))])
# The good payload, for the runs that repair.
write(os.path.join(out, "payload_good.zip"), product())

# Only stored and deflated members are checked by the library: one claiming bzip2
# (method 12) keeps its deflated bytes and would be handed out raw.
path = os.path.join(out, "member_method12.zip")
write(path, [("good.txt", GOOD), ("bad.bin", BAD)])
data = bytearray(open(path, "rb").read())
for name, local, central in members_of(path):
    if name == "bad.bin":
        struct.pack_into("<H", data, local + 8, 12)
        struct.pack_into("<H", data, central + 10, 12)
open(path, "wb").write(bytes(data))

# Another letter case of an earlier name beyond ASCII: one file for Windows.
write(os.path.join(out, "member_case_alias.zip"),
      [("\u0416.txt", b"first"), ("\u0436.txt", b"second"), ("good.txt", GOOD)])

# Declared sizes whose sum wraps to zero (zip64 records: 2^64-1 and 1 byte).
with zipfile.ZipFile(os.path.join(out, "member_wrapping_sizes.zip"), "w", zipfile.ZIP_STORED) as z:
    z.writestr(zipfile.ZipInfo("huge.bin", date_time=(2024, 3, 1, 12, 0, 0)), b"x")
    z.writestr(zipfile.ZipInfo("one.bin", date_time=(2024, 3, 1, 12, 0, 0)), b"1")
    z.infolist()[0].file_size = 2**64 - 1  # the central directory is written at close

# One member more than any payload of ours may have.
with zipfile.ZipFile(os.path.join(out, "member_too_many.zip"), "w", zipfile.ZIP_STORED) as z:
    for i in range(65536):
        z.writestr(zipfile.ZipInfo("m%d" % i, date_time=(2024, 3, 1, 12, 0, 0)), b"")

# Many members unpacked side by side, two of them damaged in the middle of the
# archive: a small one (inflated whole in memory) and one beyond the in-memory limit
# (streamed, so that much of it is written before the fault shows).
parallel = [("data/part%02d.bin" % i, (b"part %02d of the payload\r\n" % i) * 20000) for i in range(24)]
parallel.insert(12, ("data/huge_bad.bin", bytes(70 * 1024 * 1024)))
parallel.insert(8, ("data/small_bad.bin", BAD * 8))
path = os.path.join(out, "payload_parallel_fault.zip")
write(path, product() + parallel)
patch(path, "data/small_bad.bin", flip=True)
patch(path, "data/huge_bad.bin", flip=True)

# A file, then a member below a folder of the same name: the folder cannot be made.
write(os.path.join(out, "member_file_then_folder.zip"), [("a", b"file"), ("a/b.txt", b"below"), ("good.txt", GOOD)])

# The product whose engine never ends its set-up (the fourth program argument).
if len(sys.argv) > 5:
    write(os.path.join(out, "payload_hanging_engine.zip"), product(open(sys.argv[5], "rb").read()))
