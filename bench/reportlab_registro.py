#!/usr/bin/python3
"""The pH register drawn by ReportLab from its page model, for comparison with r10's own PDF.

Reads the page-model dump that `bench_ph_register_run run ... --dump model.txt` writes (every
text line already placed and broken, every frame and rule) and draws the same pages with
ReportLab's canvas (C accelerator when python3-reportlab-accel is installed), Liberation Sans
standing in for Arial as on r10's side. ReportLab here does no layout, no text measuring for
breaks and no SQL: the figure is its cost of writing the same PDF, a floor for a register built
on it. Medians of several rounds of process CPU time.

  /usr/bin/python3 bench/reportlab_registro.py model.txt [--rounds 5] [-o out.pdf]
"""
import argparse
import re
import statistics
import sys
import time

from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.lib.utils import ImageReader

FONTS = {
    (False, False): "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    (True, False): "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    (False, True): "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf",
    (True, True): "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf",
}

LINE = re.compile(r'"((?:[^"\\]|\\.)*)"')


def parse(path):
    """Pages as lists of primitives, from the dump's one-line-per-primitive text."""
    pages = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("page "):
                w, h = line.split()[2].split("x")
                pages.append((float(w), float(h), []))
                continue
            kind = line.split(" ", 1)[0]
            if kind == "text":
                quoted = LINE.findall(line)
                font, text = quoted[0], quoted[-1].replace('\\"', '"').replace("\\\\", "\\")
                head = line.split('"', 1)[0].split()
                x, y, w, h = map(float, head[1:5])
                rest = line.split('"')[2].split()
                align, color = rest[0], rest[1]
                parts = font.split()
                size = float(parts[1])
                flags = parts[2] if len(parts) > 2 else ""
                pages[-1][2].append(("text", x, y, w, h, ("b" in flags, "i" in flags), size, align, color, text))
            elif kind == "rect":
                p = line.split()
                x, y, w, h = map(float, p[1:5])
                fill = p[p.index("fill") + 1] if "fill" in p else None
                pen = (float(p[p.index("pen") + 1]), p[p.index("pen") + 2]) if "pen" in p else None
                pages[-1][2].append(("rect", x, y, w, h, fill, pen))
            elif kind == "line":
                p = line.split()
                x1, y1, x2, y2 = map(float, p[1:5])
                pages[-1][2].append(("line", x1, y1, x2, y2, float(p[6]), p[7]))
            elif kind == "image":
                p = line.split()
                x, y, w, h = map(float, p[1:5])
                pages[-1][2].append(("image", x, y, w, h))
    return pages


def rgb(hexcolor):
    v = int(hexcolor[1:], 16)
    return ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0


def draw(pages, out):
    names = {}
    for key, file in FONTS.items():
        name = "LiberationSans-%d%d" % key
        if name not in pdfmetrics.getRegisteredFontNames():
            pdfmetrics.registerFont(TTFont(name, file))
        names[key] = name
    logo = None
    c = canvas.Canvas(out, pageCompression=1)
    for width, height, prims in pages:
        c.setPageSize((width * mm, height * mm))
        H = height * mm
        for p in prims:
            if p[0] == "text":
                _, x, y, w, h, style, size, align, color, text = p
                font = names[style]
                c.setFont(font, size)
                c.setFillColorRGB(*rgb(color))
                base = H - y * mm - pdfmetrics.getAscent(font, size)
                if align == "right":
                    c.drawRightString((x + w) * mm, base, text)
                elif align == "center":
                    c.drawCentredString((x + w / 2) * mm, base, text)
                else:
                    c.drawString(x * mm, base, text)
            elif p[0] == "rect":
                _, x, y, w, h, fill, pen = p
                if fill:
                    c.setFillColorRGB(*rgb(fill))
                if pen:
                    c.setLineWidth(pen[0] * mm)
                    c.setStrokeColorRGB(*rgb(pen[1]))
                c.rect(x * mm, H - (y + h) * mm, w * mm, h * mm, stroke=1 if pen else 0, fill=1 if fill else 0)
            elif p[0] == "line":
                _, x1, y1, x2, y2, pw, color = p
                c.setLineWidth(pw * mm)
                c.setStrokeColorRGB(*rgb(color))
                c.line(x1 * mm, H - y1 * mm, x2 * mm, H - y2 * mm)
            elif p[0] == "image":
                _, x, y, w, h = p
                if logo is None:
                    from PIL import Image

                    logo = ImageReader(Image.new("RGB", (160, 64), (200, 200, 200)))
                c.drawImage(logo, x * mm, H - (y + h) * mm, w * mm, h * mm)
        c.showPage()
    c.save()


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("dump")
    a.add_argument("--rounds", type=int, default=5)
    a.add_argument("-o", default="/tmp/reportlab_registro.pdf")
    args = a.parse_args()
    pages = parse(args.dump)
    try:
        from reportlab.lib import _rl_accel  # noqa: F401

        accel = "yes"
    except ImportError:
        accel = "no"
    times = []
    for _ in range(args.rounds):
        t0 = time.process_time()
        draw(pages, args.o)
        times.append((time.process_time() - t0) * 1000)
    print("pages=%d accel=%s cpu_ms_median=%.0f cpu_ms_min=%.0f rounds=%d"
          % (len(pages), accel, statistics.median(times), min(times), len(times)))


if __name__ == "__main__":
    sys.exit(main())
