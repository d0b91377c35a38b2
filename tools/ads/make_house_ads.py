#!/usr/bin/env python3
"""Draws the house ads that timberhaul-server serves (promotions of the maker's other games) and writes
their metadata.

    python3 tools/ads/make_house_ads.py

writes assets/ads/*.png and assets/ads/house_ads.json. Full-screen creatives are 1280 x 720 (the game's
landscape screen), banners 640 x 100 (the 320 x 50 point banner at two pixels a point). Only the standard
library is used: the pictures are drawn pixel by pixel with a small block font and stored as PNG.

To add a house ad, add an entry to ADS below and run the script again. Each entry: id, title, the formats it
serves ("interstitial", "rewarded", "banner"), its creative's size and colours, the store address it opens
on a click, and for full-screen ads the duration and skip offset in seconds.
"""

import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "ads")
STORE = "https://play.google.com/store/apps/details?id="

ADS = [
    {"id": "sawmill-tycoon", "title": "Sawmill Tycoon", "formats": ["interstitial", "rewarded"],
     "size": (1280, 720), "sky": ((250, 186, 92), (214, 96, 46)), "ground": (74, 52, 34), "art": "saw",
     "tagline": "CUT. STACK. SELL.", "clickThrough": STORE + "com.quillmar.sawmilltycoon",
     "duration": 15, "skipOffset": 5},
    {"id": "river-ferry", "title": "River Ferry", "formats": ["interstitial", "rewarded"],
     "size": (1280, 720), "sky": ((150, 210, 240), (60, 130, 190)), "ground": (40, 92, 140), "art": "ferry",
     "tagline": "CROSS THE WILD RIVER", "clickThrough": STORE + "com.quillmar.riverferry",
     "duration": 15, "skipOffset": 5},
    {"id": "sawmill-tycoon-banner", "title": "Sawmill Tycoon", "formats": ["banner"],
     "size": (640, 100), "sky": ((250, 186, 92), (214, 96, 46)), "ground": (74, 52, 34), "art": "saw",
     "tagline": "PLAY FREE", "clickThrough": STORE + "com.quillmar.sawmilltycoon"},
    {"id": "river-ferry-banner", "title": "River Ferry", "formats": ["banner"],
     "size": (640, 100), "sky": ((150, 210, 240), (60, 130, 190)), "ground": (40, 92, 140), "art": "ferry",
     "tagline": "PLAY FREE", "clickThrough": STORE + "com.quillmar.riverferry"},
]

# 5 x 7 block letters, one string of five 0/1 per row.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "00000", "00100"],
    " ": ["00000"] * 7,
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 3)

    def put(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            if a >= 1.0:
                self.px[i:i + 3] = bytes(c)
            else:
                for k in range(3):
                    self.px[i + k] = int(self.px[i + k] * (1 - a) + c[k] * a)

    def gradient(self, top, bottom, y0=0, y1=None):
        y1 = self.h if y1 is None else y1
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = bytes(int(top[k] + (bottom[k] - top[k]) * t) for k in range(3))
            row = c * self.w
            self.px[y * self.w * 3:(y + 1) * self.w * 3] = row

    def rect(self, x0, y0, x1, y1, c, a=1.0):
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        y0, y1 = max(0, int(y0)), min(self.h, int(y1))
        if a >= 1.0:
            row = bytes(c) * (x1 - x0)
            for y in range(y0, y1):
                i = (y * self.w + x0) * 3
                self.px[i:i + len(row)] = row
        else:
            for y in range(y0, y1):
                for x in range(x0, x1):
                    self.put(x, y, c, a)

    def disc(self, cx, cy, r, c, inner=0.0):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x - cx, y - cy)
                if inner <= d <= r:
                    self.put(x, y, c, min(1.0, r - d + 0.5, d - inner + 0.5 if inner else 1.0))

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            xs = []
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                if (ay <= y < by) or (by <= y < ay):
                    xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                self.rect(a, y, b + 1, y + 1, c)

    def text(self, s, x, y, scale, c, shadow=None):
        for n, ch in enumerate(s.upper()):
            glyph = FONT.get(ch, FONT[" "])
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        px, py = x + (n * 6 + gx) * scale, y + gy * scale
                        if shadow:
                            self.rect(px + scale // 4 + 1, py + scale // 4 + 1, px + scale + scale // 4 + 1,
                                      py + scale + scale // 4 + 1, shadow)
                        self.rect(px, py, px + scale, py + scale, c)

    def png(self):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def text_width(s, scale):
    return (len(s) * 6 - 1) * scale


def draw_saw(cv, cx, cy, r):
    teeth = 24
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.86
        pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
    cv.polygon(pts, (200, 204, 210))
    cv.disc(cx, cy, r * 0.7, (168, 172, 180))
    cv.disc(cx, cy, r * 0.16, (60, 60, 66))
    # logs waiting on the table
    for k in range(3):
        lx = cx - r * 2.6 + k * r * 0.1
        ly = cy + r * 0.55 - k * r * 0.42
        cv.rect(lx, ly, lx + r * 1.6, ly + r * 0.38, (136, 88, 46))
        cv.disc(lx + r * 1.6, ly + r * 0.19, r * 0.19, (222, 180, 120))


def draw_ferry(cv, cx, cy, r):
    cv.polygon([(cx - r * 1.6, cy), (cx + r * 1.6, cy), (cx + r * 1.2, cy + r * 0.5), (cx - r * 1.2, cy + r * 0.5)],
               (226, 70, 50))
    cv.rect(cx - r * 0.9, cy - r * 0.55, cx + r * 0.7, cy, (245, 245, 240))
    for k in range(4):
        wx = cx - r * 0.75 + k * r * 0.38
        cv.rect(wx, cy - r * 0.42, wx + r * 0.22, cy - r * 0.2, (70, 120, 170))
    cv.rect(cx + r * 0.2, cy - r * 1.0, cx + r * 0.45, cy - r * 0.55, (40, 40, 44))
    for k in range(5):
        wy = cy + r * 0.62 + k * r * 0.16
        for x in range(0, cv.w, int(r * 0.5) + 1):
            cv.rect(x + (k % 2) * r * 0.25, wy, x + (k % 2) * r * 0.25 + r * 0.3, wy + max(2, r * 0.04), (200, 230, 250))


def draw(ad):
    w, h = ad["size"]
    cv = Canvas(w, h)
    banner = h < 200
    horizon = int(h * (0.62 if not banner else 0.7))
    cv.gradient(ad["sky"][0], ad["sky"][1], 0, horizon)
    cv.gradient(ad["ground"], tuple(max(0, c - 30) for c in ad["ground"]), horizon, h)
    art = draw_saw if ad["art"] == "saw" else draw_ferry
    if banner:
        art(cv, w - h * 0.6, h * 0.5, h * 0.34)
        scale = 5
        cv.text(ad["title"], 18, 12, scale, (255, 255, 255), shadow=(40, 30, 20))
        bx0, by0 = 18, 12 + 8 * scale + 6
        cv.rect(bx0, by0, bx0 + text_width(ad["tagline"], 3) + 20, by0 + 7 * 3 + 10, (40, 160, 60))
        cv.text(ad["tagline"], bx0 + 10, by0 + 5, 3, (255, 255, 255))
        return cv
    art(cv, w * 0.72, h * 0.6, h * 0.2)
    scale = 14
    cv.text(ad["title"], int((w - text_width(ad["title"], scale)) / 2), int(h * 0.1), scale, (255, 255, 255),
            shadow=(50, 35, 25))
    cv.text(ad["tagline"], int((w - text_width(ad["tagline"], 5)) / 2), int(h * 0.1) + 8 * scale + 10, 5,
            (255, 250, 230), shadow=(50, 35, 25))
    label = "PLAY NOW"
    bw, bh = text_width(label, 7) + 80, 7 * 7 + 40
    bx, by = int(w * 0.12), int(h * 0.72)
    cv.rect(bx + 6, by + 6, bx + bw + 6, by + bh + 6, (20, 60, 25))
    cv.rect(bx, by, bx + bw, by + bh, (52, 190, 74))
    cv.text(label, bx + 40, by + 20, 7, (255, 255, 255))
    cv.text("FREE ON YOUR PHONE", bx, by + bh + 24, 3, (255, 255, 255))
    return cv


def main():
    os.makedirs(OUT, exist_ok=True)
    meta = {"comment": "House ads served by timberhaul-server. Written by tools/ads/make_house_ads.py.", "ads": []}
    for ad in ADS:
        w, h = ad["size"]
        name = "%s_%dx%d.png" % (ad["id"].replace("-", "_"), w, h)
        data = draw(ad).png()
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        entry = {"id": ad["id"], "title": ad["title"], "formats": ad["formats"], "creative": name,
                 "width": w, "height": h, "clickThrough": ad["clickThrough"]}
        if "duration" in ad:
            entry["duration"] = ad["duration"]
            entry["skipOffset"] = ad["skipOffset"]
        meta["ads"].append(entry)
        print("%s: %d bytes" % (name, len(data)))
    with open(os.path.join(OUT, "house_ads.json"), "w") as f:
        f.write(json.dumps(meta, indent=1) + "\n")


if __name__ == "__main__":
    sys.exit(main())
