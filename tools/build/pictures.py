"""Drawing helpers shared by the picture scripts of the panel and the installer, so
that both programs share one look. Pictures are described as ImageMagick convert
drawing commands; bitmaps are written as 24-bit BMP (BMP3), icons as 32-bit ICO with
alpha. A script sets OUT to its output folder before drawing.
"""
import os
import subprocess

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
GREEN = "#52C41A"        # the product green, also the tray menu's selection colour
DARK_GREEN = "#389E0D"
ORANGE = "#FA8C16"
RED = "#F5222D"
GREY = "#8C8C8C"
LINK_BLUE = "#233CFF"

OUT = ""


def run(args):
    subprocess.run(["convert"] + args, check=True)


def out(name):
    return os.path.join(OUT, name)


def text(x, y, size, colour, words, gravity="NorthWest"):
    return ["-gravity", gravity, "-font", FONT, "-pointsize", str(size), "-fill", colour, "-stroke", "none",
            "-annotate", "+%d+%d" % (x, y), words, "-gravity", "NorthWest"]


def shield(size, colour, mark=None, mark_colour="white"):
    """A shield emblem of `size` pixels on a transparent square, as drawing arguments."""
    s = size
    points = "%f,%f %f,%f %f,%f %f,%f %f,%f" % (
        s * 0.5, s * 0.04, s * 0.92, s * 0.2, s * 0.85, s * 0.62, s * 0.5, s * 0.96, s * 0.15, s * 0.62)
    points2 = "%f,%f %f,%f %f,%f %f,%f" % (s * 0.15, s * 0.62, s * 0.08, s * 0.2, s * 0.5, s * 0.04, s * 0.5, s * 0.96)
    args = ["-size", "%dx%d" % (s, s), "xc:none", "-fill", colour, "-stroke", "none",
            "-draw", "polygon " + points, "-draw", "polygon " + points2]
    if mark:
        args += ["-fill", mark_colour, "-stroke", "none"] + mark(s)
    return args


def check_mark(s):
    w = max(1.0, s / 9.0)
    return ["-fill", "none", "-stroke", "white", "-strokewidth", "%f" % w,
            "-draw", "polyline %f,%f %f,%f %f,%f" % (s * 0.3, s * 0.5, s * 0.45, s * 0.66, s * 0.72, s * 0.34)]


def bang(s):
    return ["-draw", "rectangle %f,%f %f,%f" % (s * 0.44, s * 0.22, s * 0.56, s * 0.6),
            "-draw", "rectangle %f,%f %f,%f" % (s * 0.44, s * 0.68, s * 0.56, s * 0.8)]


def bar(s):
    return ["-draw", "rectangle %f,%f %f,%f" % (s * 0.3, s * 0.44, s * 0.7, s * 0.56)]


def icon(name, sizes, build):
    """An ICO holding one image per size; build(w, h) gives the convert arguments."""
    parts = []
    for w, h in sizes:
        part = out("%s_%dx%d.png" % (name, w, h))
        run(build(w, h) + ["-depth", "8", "PNG32:" + part])
        parts.append(part)
    run(parts + [out(name + ".ico")])
    for part in parts:
        os.remove(part)


def bitmap(name, args):
    run(args + ["-alpha", "off", "-type", "TrueColor", "BMP3:" + out(name + ".bmp")])


def small_icon(name, draw):
    icon(name, [(16, 16)], lambda w, h: ["-size", "16x16", "xc:none", "-stroke", "none"] + draw)


def button_icon(name, width, label, face, edge):
    def build(w, h):
        return (["-size", "%dx%d" % (w, h), "xc:none", "-fill", face, "-stroke", edge, "-strokewidth", "1",
                 "-draw", "roundrectangle 1,1 %d,%d 6,6" % (w - 2, h - 2)]
                + text(0, 0, 13, "white", label, "Center"))
    icon(name, [(width, 34)], build)


def round_kind(name, colour, mark):
    bitmap(name, ["-size", "24x24", "xc:white", "-fill", colour, "-stroke", "none",
                  "-draw", "circle 11.5,11.5 11.5,0.5", "-fill", "white"] + mark)
