#!/usr/bin/env python3
"""Writes the mission scenes (assets/scenes/missionN.json) and their heightmaps (assets/terrain/missionN.pgm).

Each mission is laid out here as a handful of numbers: the control points of its route, its water zones, its
weather, the countdown and the fuel use. From these the script builds the terrain (hills, the road's
corridor levelled to a gentle grade, pads at the start and at the delivery zone, hollows under the water),
the road pieces along the route, the trees around it, and the whole scene with its HUD. The output is plain
scene data: a level designer may edit it by hand, or change the table below and run the script again
(python3 tools/missions/make_missions.py from the repository root). The same table gives the same files.
"""

import json
import math
import os
import random
import re
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

TERRAIN_SIZE = (500.0, 60.0, 500.0)  # x, height of a full sample, z (metres)
RESOLUTION = 257
ROAD_HALF_WIDTH = 4.0       # drawn road
CORRIDOR_FLAT = 7.0         # levelled to the road's height on either side of its centre line
CORRIDOR_BLEND = 22.0       # from there the terrain blends back into the hills
MAX_GRADE = 0.07            # rise per metre along the road, unless a mission sets its own "max_grade"
PAD_RADIUS = 20.0           # levelled yard at the start and at the delivery zone
EDGE_RIDGE_WIDTH = 45.0     # the ridge that closes the map at its edge
EDGE_RIDGE_HEIGHT = 16.0
ROAD_PIECE = 12.0           # length of one drawn road piece
ROUTE_STEP = 6.0            # spacing of the autopilot's waypoints

TRUCKS = ["Ranger", "Hauler", "Bison", "Titan"]  # in the order of their CarIndexNum

TREES = 1200                # trees of a mission's terrain unless its entry says otherwise
FREE_ROAM = "scenes/freeroam.json"  # the free-roam scene, after the missions in the build table

MISSIONS = [
    {
        "title": "Forest road",
        "seed": 11,
        "route": [(120, 40), (120, 110), (150, 170), (210, 220), (250, 290), (262, 360), (262, 425)],
        "water": [{"name": "Pond", "at": (170, 232), "size": (26, 18), "yaw": 30}],
        "rain": False,
        "dusk": False,
        "StartTime": 100,
        "FuelSpeed": 0.8,
        "cruise": 11,
    },
    {
        "title": "River valley",
        "seed": 23,
        "route": [(80, 40), (80, 110), (110, 180), (180, 230), (260, 242), (330, 282), (368, 350), (376, 425)],
        "water": [
            {"name": "River", "at": (230, 268), "size": (90, 14), "yaw": -8},
            {"name": "Pond", "at": (58, 160), "size": (20, 26), "yaw": 0},
        ],
        "rain": True,
        "dusk": False,
        "StartTime": 115,
        "FuelSpeed": 1.0,
        "cruise": 11,
    },
    {
        "title": "Hill climb",
        "seed": 37,
        "hill": (262, 258, 95, 34),
        "max_grade": 0.15,
        "route": [(250, 40), (250, 95), (300, 135), (318, 185), (262, 212), (205, 240), (192, 292), (250, 332),
                  (312, 360), (322, 425)],
        "water": [{"name": "Lake", "at": (345, 80), "size": (50, 34), "yaw": 15}],
        "rain": True,
        "dusk": False,
        "StartTime": 135,
        "FuelSpeed": 0.8,
        "cruise": 10,
    },
    {
        "title": "Lake loop",
        "seed": 41,
        "route": [(140, 40), (140, 120), (112, 190), (120, 270), (170, 330), (250, 352), (330, 322), (370, 252),
                  (382, 182), (392, 105)],
        "water": [{"name": "Lake", "at": (250, 225), "size": (120, 100), "yaw": 0}],
        "rain": False,
        "dusk": True,
        "StartTime": 130,
        "FuelSpeed": 0.75,
        "cruise": 12,
    },
    {
        "title": "Long haul",
        "seed": 53,
        "hill": (180, 330, 70, 20),
        "max_grade": 0.12,
        "route": [(60, 40), (60, 100), (100, 160), (92, 240), (140, 300), (220, 312), (280, 262), (340, 250),
                  (400, 300), (420, 370), (382, 428), (315, 452)],
        "water": [
            {"name": "Pond", "at": (125, 210), "size": (22, 30), "yaw": 10},
            {"name": "Marsh", "at": (310, 215), "size": (40, 22), "yaw": -12},
        ],
        "rain": True,
        "dusk": True,
        "StartTime": 160,
        "FuelSpeed": 0.7,
        "cruise": 12,
    },
    {
        # A route through a forest, with trees standing on the road at the "blocked" places (shares of the
        # route's length): the truck carries a blaster that fells the trees round it, and the trunks are
        # pushed off the road. Rocks are scattered by SpawnInArea over a density map; signposts stand on the
        # ground by PlaceOnSurfaceAtStart.
        "title": "Clearing",
        "seed": 67,
        "route": [(90, 40), (92, 110), (130, 175), (195, 205), (262, 238), (300, 300), (322, 372), (330, 440)],
        "water": [{"name": "Pond", "at": (390, 200), "size": (30, 24), "yaw": 20}],
        "rain": False,
        "dusk": False,
        "StartTime": 170,
        "FuelSpeed": 0.75,
        "cruise": 9,
        "forest": {"trees": 3200, "near": 11.0, "blocked": [0.2, 0.42, 0.63, 0.82], "rocks": 36,
                   "signs": [(0.05, 9), (0.5, -9), (0.93, 9)], "blast_range": 18},
    },
]


# The sky, fog and light of each time of day and weather: the zenith and horizon of the sky (the fog takes the
# horizon's colour), the sun's direction, colour and strength, and the light from the sky and the ground.
SKIES = {
    ("day", "clear"): {"zenith": [0.42, 0.6, 0.88, 1], "horizon": [0.78, 0.84, 0.9, 1], "fog": 0.0022,
                       "sun": [1.0, 0.95, 0.85, 1], "sun_intensity": 1.0, "sun_rotation": [50, -30, 0],
                       "ambient_sky": [0.42, 0.47, 0.55, 1], "ambient_ground": [0.25, 0.22, 0.18, 1]},
    ("day", "rain"): {"zenith": [0.36, 0.39, 0.43, 1], "horizon": [0.56, 0.59, 0.62, 1], "fog": 0.0075,
                      "sun": [0.75, 0.78, 0.82, 1], "sun_intensity": 0.42, "sun_rotation": [62, -30, 0],
                      "ambient_sky": [0.4, 0.42, 0.46, 1], "ambient_ground": [0.2, 0.19, 0.17, 1]},
    ("dusk", "clear"): {"zenith": [0.14, 0.18, 0.36, 1], "horizon": [0.86, 0.5, 0.32, 1], "fog": 0.0035,
                        "sun": [1.0, 0.55, 0.3, 1], "sun_intensity": 0.5, "sun_rotation": [7, 235, 0],
                        "ambient_sky": [0.16, 0.17, 0.27, 1], "ambient_ground": [0.09, 0.07, 0.07, 1]},
    ("dusk", "rain"): {"zenith": [0.12, 0.13, 0.18, 1], "horizon": [0.38, 0.34, 0.36, 1], "fog": 0.008,
                       "sun": [0.7, 0.5, 0.42, 1], "sun_intensity": 0.22, "sun_rotation": [9, 235, 0],
                       "ambient_sky": [0.14, 0.15, 0.19, 1], "ambient_ground": [0.07, 0.07, 0.07, 1]},
}


# ---------------------------------------------------------------------------------------------- geometry

def catmull_rom(points, step):
    """A smooth line through the control points (centripetal Catmull-Rom), sampled about every `step` metres."""
    pts = [points[0]] + list(points) + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        if p0 == p1:
            p0 = (2 * p1[0] - p2[0], 2 * p1[1] - p2[1])
        if p3 == p2:
            p3 = (2 * p2[0] - p1[0], 2 * p2[1] - p1[1])

        def tj(ti, a, b):
            return ti + math.hypot(b[0] - a[0], b[1] - a[1]) ** 0.5

        t0 = 0.0
        t1 = tj(t0, p0, p1)
        t2 = tj(t1, p1, p2)
        t3 = tj(t2, p2, p3)
        n = max(2, int(math.ceil(math.hypot(p2[0] - p1[0], p2[1] - p1[1]) / (step * 0.25))))
        for k in range(n):
            t = t1 + (t2 - t1) * k / n

            def lerp(a, b, ta, tb):
                if tb - ta < 1e-9:
                    return a
                return ((tb - t) / (tb - ta) * a[0] + (t - ta) / (tb - ta) * b[0],
                        (tb - t) / (tb - ta) * a[1] + (t - ta) / (tb - ta) * b[1])

            a1 = lerp(p0, p1, t0, t1)
            a2 = lerp(p1, p2, t1, t2)
            a3 = lerp(p2, p3, t2, t3)
            b1 = lerp(a1, a2, t0, t2)
            b2 = lerp(a2, a3, t1, t3)
            out.append(lerp(b1, b2, t1, t2))
    out.append(tuple(points[-1]))
    return resample(out, step)


def resample(line, step):
    """Points every `step` metres along a polyline, the last point included."""
    out = [line[0]]
    carry = 0.0
    for a, b in zip(line, line[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        d = step - carry
        while d <= seg:
            t = d / seg
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
            d += step
        carry = seg - (d - step)
    if math.hypot(out[-1][0] - line[-1][0], out[-1][1] - line[-1][1]) > step * 0.3:
        out.append(line[-1])
    else:
        out[-1] = line[-1]
    return out


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def in_box(x, z, water, margin=0.0):
    """Signed distance-like measure: <= 0 inside the water's rectangle grown by `margin`."""
    cx, cz = water["at"]
    sx, sz = water["size"]
    yaw = math.radians(water["yaw"])
    dx, dz = x - cx, z - cz
    # into the zone's own axes (yaw turns x toward -z, as a left-handed y rotation does)
    lx = dx * math.cos(yaw) - dz * math.sin(yaw)
    lz = dx * math.sin(yaw) + dz * math.cos(yaw)
    ox = abs(lx) - (sx / 2 + margin)
    oz = abs(lz) - (sz / 2 + margin)
    if ox <= 0 and oz <= 0:
        return max(ox, oz)
    return math.hypot(max(ox, 0), max(oz, 0))


# ---------------------------------------------------------------------------------------------- terrain

class Terrain:
    def __init__(self, mission):
        rng = random.Random(mission["seed"])
        self.hills = []
        for _ in range(14):
            r = rng.uniform(30, 90)
            h = rng.uniform(4, 16) * (-0.5 if rng.random() < 0.2 else 1)
            self.hills.append((rng.uniform(0, 500), rng.uniform(0, 500), r, h))
        if "hill" in mission:
            self.hills.append(mission["hill"])
        self.base = 12.0

    def natural(self, x, z):
        h = self.base
        for hx, hz, r, hh in self.hills:
            h += hh * math.exp(-((x - hx) ** 2 + (z - hz) ** 2) / (2 * (r * 0.5) ** 2))
        return h


def road_profile(terrain, line, max_grade):
    """Heights along the road: the hills seen along it, smoothed, then held to the maximum grade."""
    raw = [terrain.natural(x, z) for x, z in line]
    step = math.hypot(line[1][0] - line[0][0], line[1][1] - line[0][1])
    half = max(1, int(30 / step))
    smooth = []
    for i in range(len(raw)):
        window = raw[max(0, i - half):i + half + 1]
        smooth.append(sum(window) / len(window))
    # the start and the end yards are level
    for i in range(len(smooth)):
        s = i * step
        if s < PAD_RADIUS:
            smooth[i] = smooth[int(PAD_RADIUS / step)] if int(PAD_RADIUS / step) < len(smooth) else smooth[i]
    for _ in range(4):
        for i in range(1, len(smooth)):
            smooth[i] = min(max(smooth[i], smooth[i - 1] - max_grade * step), smooth[i - 1] + max_grade * step)
        for i in range(len(smooth) - 2, -1, -1):
            smooth[i] = min(max(smooth[i], smooth[i + 1] - max_grade * step), smooth[i + 1] + max_grade * step)
    end = len(smooth) - 1
    for i in range(len(smooth)):
        if (end - i) * step < PAD_RADIUS * 0.8:
            smooth[i] = smooth[max(0, end - int(PAD_RADIUS * 0.8 / step))]
    return smooth


def raise_edge_ridge(heights):
    """A wooded ridge closes the map at its edge, so the view ends in hills rather than at a cliff into nothing."""
    n = len(heights)
    cell = TERRAIN_SIZE[0] / (n - 1)
    sx_, sz_ = TERRAIN_SIZE[0], TERRAIN_SIZE[2]
    for r in range(n):
        for c in range(n):
            x, z = c * cell, r * cell
            edge = min(x, z, sx_ - x, sz_ - z)
            if edge < EDGE_RIDGE_WIDTH:
                t = smoothstep(EDGE_RIDGE_WIDTH, 0, edge)
                wobble = 0.75 + 0.25 * math.sin(x * 0.031 + z * 0.017) * math.sin(z * 0.043 - x * 0.011)
                heights[r][c] = min(heights[r][c] + EDGE_RIDGE_HEIGHT * t * wobble, TERRAIN_SIZE[1] - 0.2)


def build_heights(mission, terrain, line, profile):
    n = RESOLUTION
    sx, sy, sz = TERRAIN_SIZE
    cell = sx / (n - 1)
    heights = [[terrain.natural(c * cell, r * cell) for c in range(n)] for r in range(n)]

    # hollows under the water: the surface half a metre below the lowest bank, the bed 2.5 m below that
    for w in mission["water"]:
        cx, cz = w["at"]
        reach = max(w["size"]) / 2 + 14
        banks = []
        for r in range(n):
            for c in range(n):
                x, z = c * cell, r * cell
                if abs(x - cx) > reach or abs(z - cz) > reach:
                    continue
                d = in_box(x, z, w)
                if 0 < d < 6:
                    banks.append(heights[r][c])
        level = (min(banks) if banks else terrain.natural(cx, cz)) - 0.5
        w["level"] = level
        bed = level - 2.5
        for r in range(n):
            for c in range(n):
                x, z = c * cell, r * cell
                if abs(x - cx) > reach or abs(z - cz) > reach:
                    continue
                d = in_box(x, z, w)
                if d <= 0:
                    heights[r][c] = bed
                elif d < 8:
                    t = smoothstep(0, 8, d)
                    heights[r][c] = min(heights[r][c], bed + (heights[r][c] - bed) * t)

    raise_edge_ridge(heights)

    # the road's corridor, levelled to the road's profile
    best = {}
    reach = CORRIDOR_BLEND
    span = int(math.ceil(reach / cell)) + 1
    # each cell takes the road's height where the road passes closest, interpolated along the segment, so that
    # the ground under the road climbs as evenly as the profile does
    for i in range(len(line) - 1):
        (ax, az), (bx, bz) = line[i], line[i + 1]
        ha, hb = profile[i], profile[i + 1]
        vx, vz = bx - ax, bz - az
        l2 = max(vx * vx + vz * vz, 1e-9)
        c0, r0 = int(round(ax / cell)), int(round(az / cell))
        for r in range(max(0, r0 - span), min(n, r0 + span + 1)):
            for c in range(max(0, c0 - span), min(n, c0 + span + 1)):
                px, pz = c * cell, r * cell
                t = min(1.0, max(0.0, ((px - ax) * vx + (pz - az) * vz) / l2))
                d = math.hypot(ax + vx * t - px, az + vz * t - pz)
                if d < reach and ((r, c) not in best or d < best[(r, c)][0]):
                    best[(r, c)] = (d, ha + (hb - ha) * t)
    pads = [(line[0], profile[0]), (line[-1], profile[-1])]
    for (px, pz), h in pads:
        span_p = int(math.ceil((PAD_RADIUS + 10) / cell))
        c0, r0 = int(round(px / cell)), int(round(pz / cell))
        for r in range(max(0, r0 - span_p), min(n, r0 + span_p + 1)):
            for c in range(max(0, c0 - span_p), min(n, c0 + span_p + 1)):
                d = math.hypot(c * cell - px, r * cell - pz) - (PAD_RADIUS - CORRIDOR_FLAT)
                d = max(0.0, d)
                if (r, c) not in best or d < best[(r, c)][0]:
                    best[(r, c)] = (d, h)
    for (r, c), (d, h) in best.items():
        t = smoothstep(CORRIDOR_FLAT, CORRIDOR_BLEND, d)
        heights[r][c] = h + (heights[r][c] - h) * t
    for r in range(n):
        for c in range(n):
            heights[r][c] = min(max(heights[r][c], 0.2), sy - 0.2)
    return heights


def distance_field(line, n, cell, reach):
    """Distance from every grid sample to the road's centre line, up to `reach` (beyond: reach)."""
    d = [[reach] * n for _ in range(n)]
    span = int(math.ceil(reach / cell)) + 1
    for (ax, az), (bx, bz) in zip(line, line[1:]):
        vx, vz = bx - ax, bz - az
        l2 = max(vx * vx + vz * vz, 1e-9)
        c0, r0 = int(round(ax / cell)), int(round(az / cell))
        for r in range(max(0, r0 - span), min(n, r0 + span + 1)):
            for c in range(max(0, c0 - span), min(n, c0 + span + 1)):
                px, pz = c * cell, r * cell
                t = min(1.0, max(0.0, ((px - ax) * vx + (pz - az) * vz) / l2))
                dd = math.hypot(ax + vx * t - px, az + vz * t - pz)
                if dd < d[r][c]:
                    d[r][c] = dd
    return d


def broad(x, z):
    """The ground's colour variation at the scale of tens of metres (as the renderer's own)."""
    return 0.5 + 0.25 * math.sin(x * 0.043 + math.cos(z * 0.021) * 2.0) + 0.25 * math.sin(z * 0.037 + x * 0.011)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


GRASS = (0.28, 0.44, 0.17)
DIRT = (0.42, 0.33, 0.22)
VERGE = (0.46, 0.37, 0.26)
GRAVEL = (0.42, 0.38, 0.32)
SAND = (0.7, 0.63, 0.46)
MUD = (0.34, 0.3, 0.22)
DEEP = (0.09, 0.15, 0.16)


def ground_maps(mission, heights, line):
    """The ground's colours and where grass grows: bare dirt along the road (`line`, or none) and in the yards,
    sand on the shores, beds that darken with the water's depth, grass everywhere else."""
    n = len(heights)
    cell = TERRAIN_SIZE[0] / (n - 1)
    # a scene without a road (free roam) is grass and dirt and its water's shores
    road = distance_field(line, n, cell, 30.0) if line else [[1e9] * n for _ in range(n)]
    pads = (line[0], line[-1]) if line else ()
    colours, grass = [], []
    for r in range(n):
        crow, grow = [], []
        for c in range(n):
            x, z = c * cell, r * cell
            h = heights[r][c]
            col = mix(GRASS, DIRT, smoothstep(0.58, 0.75, broad(x, z)) * 0.8)
            g = 1.0
            verge = smoothstep(ROAD_HALF_WIDTH + 3.0, ROAD_HALF_WIDTH + 6.0, road[r][c])
            col = mix(VERGE, col, verge)
            g = min(g, smoothstep(ROAD_HALF_WIDTH + 1.5, ROAD_HALF_WIDTH + 5.0, road[r][c]))
            for px, pz in pads:
                yard = smoothstep(PAD_RADIUS - 6, PAD_RADIUS - 1, math.hypot(x - px, z - pz))
                col = mix(GRAVEL, col, yard)
                g = min(g, yard)
            for w in mission["water"]:
                if in_box(x, z, w, 16) > 0:
                    continue
                level = w["level"]
                if h < level:
                    col = mix(MUD, DEEP, min(1.0, (level - h) / 2.5))
                    g = 0.0
                elif h < level + 1.2:
                    shore = smoothstep(level + 0.5, level + 1.2, h)
                    col = mix(SAND, col, shore)
                    g = min(g, shore)
            crow.append(col)
            grow.append(g)
        colours.append(crow)
        grass.append(grow)
    return colours, grass


def write_ppm(path, colours):
    n = len(colours)
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (n, n))
        for row in colours:
            f.write(bytes(int(round(min(1.0, max(0.0, v)) * 255)) for col in row for v in col))


def write_mask(path, values):
    n = len(values)
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (n, n))
        for row in values:
            f.write(bytes(int(round(min(1.0, max(0.0, v)) * 255)) for v in row))


def write_pgm(path, heights):
    n = len(heights)
    top = TERRAIN_SIZE[1]
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n65535\n" % (n, n))
        for row in heights:
            f.write(b"".join(struct.pack(">H", int(round(h / top * 65535))) for h in row))


def sample(heights, x, z):
    """Height of the terrain's triangles at (x, z), bilinear (close enough for placing props)."""
    n = len(heights)
    cell = TERRAIN_SIZE[0] / (n - 1)
    fx, fz = min(max(x / cell, 0), n - 1.001), min(max(z / cell, 0), n - 1.001)
    c, r = int(fx), int(fz)
    tx, tz = fx - c, fz - r
    h00, h10 = heights[r][c], heights[r][c + 1]
    h01, h11 = heights[r + 1][c], heights[r + 1][c + 1]
    return (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz


# ---------------------------------------------------------------------------------------------- scene

def r3(v):
    return [round(float(a), 3) for a in v]


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def dist_to_line(x, z, line):
    best = 1e9
    for a, b in zip(line, line[1:]):
        ax, az, bx, bz = a[0], a[1], b[0], b[1]
        vx, vz = bx - ax, bz - az
        l2 = vx * vx + vz * vz
        t = 0 if l2 < 1e-9 else min(1, max(0, ((x - ax) * vx + (z - az) * vz) / l2))
        best = min(best, math.hypot(ax + vx * t - x, az + vz * t - z))
    return best


def road_pieces(line, heights):
    pieces = []
    dense = resample(line, ROAD_PIECE)
    for i, (a, b) in enumerate(zip(dense, dense[1:])):
        ha, hb = sample(heights, *a), sample(heights, *b)
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        pitch = -math.degrees(math.atan2(hb - ha, length))
        mid = ((a[0] + b[0]) / 2, (ha + hb) / 2 + 0.06, (a[1] + b[1]) / 2)
        pieces.append({"name": "Piece%02d" % i, "position": r3(mid),
                       "rotation": r3([pitch, heading(a, b), 0]), "scale": r3([ROAD_HALF_WIDTH * 2, 0.1, length + 1.2]),
                       "components": [{"type": "MeshRenderer", "mesh": "box", "material": "Materials/Road",
                                       "castShadows": False}]})
    return pieces


def route_marks(line, heights):
    """The route drawn over the road for the minimap only (its layer is left out of the driving view)."""
    marks = []
    dense = resample(line, ROAD_PIECE)
    for i, (a, b) in enumerate(zip(dense, dense[1:])):
        ha, hb = sample(heights, *a), sample(heights, *b)
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        mid = ((a[0] + b[0]) / 2, (ha + hb) / 2 + 0.5, (a[1] + b[1]) / 2)
        marks.append({"name": "Mark%02d" % i, "layer": "Minimap", "position": r3(mid), "rotation": r3([0, heading(a, b), 0]),
                      "components": [{"type": "MeshRenderer", "mesh": "box", "material": "Materials/RouteMark",
                                      "castShadows": False, "size": r3([2.6, 0.1, length + 1.0])}]})
    return marks


def trees(mission, line, heights, ridge=170):
    """The mission's trees away from the road, the yards and the water, and `ridge` more on the ridge at the
    map's edge; then the pines standing on the road, if the mission has any."""
    forest = mission.get("forest", {})
    count = forest.get("trees", TREES)
    near = forest.get("near", CORRIDOR_FLAT + 9)
    rng = random.Random(mission["seed"] * 7 + 1)
    out = []
    tries = 0
    while len(out) < count + ridge and tries < (count + ridge) * 30:
        tries += 1
        x, z = rng.uniform(5, 495), rng.uniform(5, 495)
        on_ridge = min(x, z, TERRAIN_SIZE[0] - x, TERRAIN_SIZE[2] - z) < EDGE_RIDGE_WIDTH * 0.8
        if len(out) >= count and not on_ridge:
            continue
        if dist_to_line(x, z, line) < near:
            continue
        if any(math.hypot(x - p[0], z - p[1]) < PAD_RADIUS + 8 for p in (line[0], line[-1])):
            continue
        if any(in_box(x, z, w, 5) <= 0 for w in mission["water"]):
            continue
        h = sample(heights, x, z)
        s = rng.uniform(0.8, 1.4)
        out.append({"position": r3([x / TERRAIN_SIZE[0], h / TERRAIN_SIZE[1], z / TERRAIN_SIZE[2]]),
                    "widthScale": round(s * rng.uniform(0.85, 1.15), 3), "heightScale": round(s, 3),
                    "rotation": round(rng.uniform(0, 360), 1),
                    "color": r3([rng.uniform(0.8, 1), rng.uniform(0.85, 1), rng.uniform(0.8, 1), 1])})
    out += blocking_trees(mission, line, heights, rng)
    return out


def blocking_trees(mission, line, heights, rng):
    """Solid pines (tree kind 1) standing on the road at the mission's blocked places: a stand of five across
    the road and a few metres along it."""
    out = []
    for share in mission.get("forest", {}).get("blocked", []):
        i = min(len(line) - 2, max(1, int(share * (len(line) - 1))))
        (ax, az), (bx, bz) = line[i - 1], line[i + 1]
        length = math.hypot(bx - ax, bz - az)
        fx, fz = (bx - ax) / length, (bz - az) / length
        for k, side in enumerate((-3.6, -1.8, 0.0, 1.8, 3.6)):
            along = rng.uniform(-2.5, 2.5) + (k % 2) * 3
            x = line[i][0] + fx * along + fz * side
            z = line[i][1] + fz * along - fx * side
            h = sample(heights, x, z)
            s = rng.uniform(0.9, 1.15)
            out.append({"position": r3([x / TERRAIN_SIZE[0], h / TERRAIN_SIZE[1], z / TERRAIN_SIZE[2]]),
                        "widthScale": round(s, 3), "heightScale": round(s, 3), "rotation": round(rng.uniform(0, 360), 1),
                        "color": [0.9, 0.95, 0.9, 1], "prototypeIndex": 1})
    return out


def rect(ax, ay, w, h, x=0, y=0, bx=None, by=None):
    bx = ax if bx is None else bx
    by = ay if by is None else by
    return {"type": "RectTransform", "anchorMin": [ax, ay], "anchorMax": [bx, by],
            "offsetMin": [x - w / 2, y - h / 2], "offsetMax": [x + w / 2, y + h / 2]}


FULL = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]}


def call(op):
    return [{"target": "HUD", "call": "CanvasControl." + op}]


# The panels that end a run ask the pacing controller for an interstitial as they leave: the truck is no
# longer being driven, and the ad covers the next scene's loading.
INTERSTITIAL = {"target": "Ads", "call": "AdsManager.ShowInterstitial"}


def ads():
    """The mission's ad pacing controller and its units; the bottom banner (inactive until the controller
    starts it) sits at the bottom centre, between the steering controls and the pedals, below the park
    button."""
    return {"name": "Ads", "components": [
        {"type": "AdsManager", "adsGecis": "Ads/Gecis", "odulluReklam": "Ads/Odul", "bannerReklam": "Ads/Banner"}],
        "children": [
            {"name": "Gecis", "components": [{"type": "AdsGecis"}]},
            {"name": "Odul", "components": [{"type": "odulluReklam"}]},
            {"name": "Banner", "active": False, "components": [{"type": "BannerReklam", "adPos": "Bottom"}]}]}


def text(name, content, ax, ay, w, h, x=0, y=0, size=28, color=(1, 1, 1, 1), align="MiddleCenter"):
    return {"name": name, "components": [rect(ax, ay, w, h, x, y),
                                         {"type": "Text", "text": content, "fontSize": size, "color": list(color),
                                          "alignment": align}]}


def button(name, caption, op, ax, ay, w, h, x=0, y=0, color=(0.95, 0.65, 0.15, 1), active=True, arg=None, target=None,
           then=None):
    binding = call(op) if target is None else [{"target": target, "call": op}]
    if arg is not None:
        binding[0]["arg"] = arg
    if then is not None:
        binding.append(then)
    e = {"name": name, "components": [rect(ax, ay, w, h, x, y), {"type": "Image", "color": list(color)},
                                      {"type": "Button", "onClick": binding}],
         "children": []}
    if caption:
        label = text("Caption", caption, 0, 0, 0, 0, 0, 0, 26, (0.1, 0.1, 0.1, 1))
        label["components"][0] = dict(FULL)
        e["children"].append(label)
    if not active:
        e["active"] = False
    return e


def panel(name, title, rows, buttons, tint):
    children = [text("Title", title, 0.5, 0.5, 600, 70, 0, 170, 46, tint)]
    children += rows
    children += buttons
    return {"name": name, "active": False, "components": [FULL, {"type": "Image", "color": [0, 0, 0, 0.55]}],
            "children": [{"name": "Box", "components": [rect(0.5, 0.5, 640, 460), {"type": "Image",
                                                                                     "color": [0.12, 0.14, 0.12, 0.92]}],
                          "children": children}]}


def touch_controls():
    """The driving controls of VehicleTouchInput: the steering wheel (or the left and right buttons, by the saved
    steering mode), the gas and brake pedals and the handbrake."""
    def pedal(name, caption, ax, ay, w, h, x, y, color, active=True):
        e = {"name": name, "components": [rect(ax, ay, w, h, x, y), {"type": "Image", "color": list(color)},
                                          {"type": "PedalButton"}],
             "children": [text("Caption", caption, 0.5, 0.5, w, 40, 0, 0, 22, (0.1, 0.1, 0.1, 1))]}
        if not active:
            e["active"] = False
        return e
    base = "HUD/ControlPanel/"
    return [
        {"name": "TouchInput", "components": [{"type": "VehicleTouchInput",
                                               "wheelGroup": base + "WheelGroup", "buttonGroup": base + "SteerButtons",
                                               "steeringWheel": base + "WheelGroup/Wheel",
                                               "leftButton": base + "SteerButtons/Left",
                                               "rightButton": base + "SteerButtons/Right",
                                               "gasPedal": base + "Gas", "brakePedal": base + "Brake",
                                               "handbrakeButton": base + "Handbrake"}]},
        {"name": "WheelGroup", "components": [FULL], "children": [
            {"name": "Wheel", "components": [rect(0, 0, 230, 230, 170, 170), {"type": "Image", "color": [0.15, 0.15, 0.15, 0.75]},
                                             {"type": "SteeringWheelControl"}],
             "children": [{"name": "Spoke", "components": [rect(0.5, 0.5, 200, 26), {"type": "Image", "color": [0.8, 0.8, 0.8, 0.9],
                                                                                        "raycastTarget": False}]},
                          {"name": "Top", "components": [rect(0.5, 1, 26, 40, 0, -20), {"type": "Image", "color": [0.95, 0.65, 0.15, 1],
                                                                                          "raycastTarget": False}]}]}]},
        {"name": "SteerButtons", "active": False, "components": [FULL], "children": [
            pedal("Left", "<", 0, 0, 140, 140, 100, 110, (0.85, 0.85, 0.85, 0.8)),
            pedal("Right", ">", 0, 0, 140, 140, 260, 110, (0.85, 0.85, 0.85, 0.8))]},
        pedal("Gas", "GAS", 1, 0, 130, 200, -90, 130, (0.3, 0.85, 0.35, 0.85)),
        pedal("Brake", "BRAKE", 1, 0, 130, 140, -240, 100, (0.9, 0.3, 0.25, 0.85)),
        pedal("Handbrake", "P", 1, 0, 90, 90, -240, 240, (0.9, 0.75, 0.2, 0.85)),
    ]


def blast_button():
    """The on-screen "Fire1": held while a finger is on it, as left Ctrl or the gamepad's left shoulder is."""
    return {"name": "Blast", "components": [rect(1, 0, 130, 90, -90, 300), {"type": "Image", "color": [0.9, 0.35, 0.1, 0.9]},
                                            {"type": "InputButton", "button": "Fire1"}],
            "children": [text("Caption", "BLAST", 0.5, 0.5, 130, 40, 0, 6, 24, (0.1, 0.05, 0.0, 1)),
                         text("Keys", "Ctrl \u00b7 LB", 0.5, 0, 120, 20, 0, 14, 14, (0.15, 0.08, 0.0, 1))]}


def hud(mission):
    cc = {"type": "CanvasControl", "StartTime": mission["StartTime"], "FuelSpeed": mission["FuelSpeed"],
          "WoodPrice": "HUD/FinishPanel/Box/WoodPrice", "TimePrice": "HUD/FinishPanel/Box/TimePrice",
          "ToplamDolar": "HUD/FinishPanel/Box/ToplamDolar",
          "GameOverWoodPrice": "HUD/GameOverPanel/Box/WoodPrice",
          "GameOverDamagePrice": "HUD/GameOverPanel/Box/DamagePrice",
          "GameOverToplamDolar": "HUD/GameOverPanel/Box/ToplamDolar",
          "ControlPanel": "HUD/ControlPanel", "StopPanel": "HUD/StopPanel", "FinishPanel": "HUD/FinishPanel",
          "GameOverPanel": "HUD/GameOverPanel", "ParkButton": "HUD/ParkButton", "TimeText": "HUD/Clock/TimeText",
          "FuelBar": "HUD/Fuel/FuelBar", "OpenLightImage": "HUD/ControlPanel/LightButton/OpenLightImage",
          "CloseLightImage": "HUD/ControlPanel/LightButton/CloseLightImage"}

    def row(name, caption, y):
        return [text(name + "Caption", caption, 0.5, 0.5, 280, 50, -130, y, 30, (0.85, 0.85, 0.85, 1), "MiddleLeft"),
                text(name, "", 0.5, 0.5, 240, 50, 150, y, 34, (1, 1, 1, 1), "MiddleRight")]

    light = {"name": "LightButton", "components": [rect(1, 1, 90, 90, -170, -60), {"type": "Image", "color": [0, 0, 0, 0.35]}],
             "children": [
                 {"name": "OpenLightImage", "active": False, "components": [
                     rect(0.5, 0.5, 80, 80), {"type": "Image", "color": [1, 0.9, 0.35, 1]},
                     {"type": "Button", "onClick": call("CloseLight")}],
                  "children": [text("Caption", "LIGHTS", 0.5, 0.5, 80, 30, 0, 6, 18, (0.1, 0.1, 0.1, 1)),
                               text("Keys", "L \u00b7 X", 0.5, 0, 80, 20, 0, 14, 14, (0.2, 0.2, 0.2, 1))]},
                 {"name": "CloseLightImage", "components": [
                     rect(0.5, 0.5, 80, 80), {"type": "Image", "color": [0.45, 0.45, 0.5, 1]},
                     {"type": "Button", "onClick": call("OpenLight")}],
                  "children": [text("Caption", "LIGHTS", 0.5, 0.5, 80, 30, 0, 6, 18, (0.9, 0.9, 0.9, 1)),
                               text("Keys", "L \u00b7 X", 0.5, 0, 80, 20, 0, 14, 14, (0.8, 0.8, 0.8, 1))]},
             ]}
    pause = {"name": "PauseButton", "components": [rect(1, 1, 90, 90, -60, -60), {"type": "Image", "color": [0, 0, 0, 0.35]},
                                                   {"type": "Button", "onClick": call("StopButton")}],
             "children": [text("Caption", "II", 0.5, 0.5, 80, 60, 0, 8, 40),
                          text("Keys", "Esc \u00b7 Start", 0.5, 0, 90, 20, 0, 14, 14, (0.85, 0.85, 0.85, 1))]}
    views = {"name": "Views", "components": [rect(1, 1, 90, 210, -60, -215)], "children": [
        button("Chase", "CAM", "CameraViewControl.ChangeCamera", 0.5, 1, 80, 60, 0, -35, (0.8, 0.8, 0.8, 0.8), arg=0,
               target="HUD"),
        button("Hood", "HOOD", "CameraViewControl.ChangeCamera", 0.5, 1, 80, 60, 0, -105, (0.8, 0.8, 0.8, 0.8), arg=1,
               target="HUD"),
        button("Top", "TOP", "CameraViewControl.ChangeCamera", 0.5, 1, 80, 60, 0, -175, (0.8, 0.8, 0.8, 0.8), arg=5,
               target="HUD"),
        text("Keys", "C \u00b7 Y", 0.5, 0, 90, 20, 0, -12, 15, (1, 1, 1, 0.9))]}
    # above the bottom banner (50 px) and between the steering pad and the pedals
    keys = text("DrivingKeys", "W S / \u2191 \u2193 drive \u00b7 A D / \u2190 \u2192 steer \u00b7 Space handbrake \u00b7 H horn"
                "     pad: triggers \u00b7 stick \u00b7 B \u00b7 RB", 0.5, 0, 620, 24, 0, 66, 15, (1, 1, 1, 0.75))
    gauges = {"name": "Gauges", "components": [rect(0, 1, 260, 64, 210, -110), {"type": "Image", "color": [0, 0, 0, 0.45],
                                                                           "raycastTarget": False}],
              "children": [text("Speed", "0 km/h", 0, 0.5, 170, 50, 95, 4, 34, (1, 1, 1, 1), "MiddleLeft"),
                           text("GearCaption", "GEAR", 1, 0.5, 70, 20, -40, 14, 14, (0.8, 0.8, 0.8, 1)),
                           text("Gear", "N", 1, 0.5, 70, 34, -40, -8, 30, (1, 0.85, 0.3, 1)),
                           {"name": "Rpm", "components": [
                               {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "offsetMin": [8, 4],
                                "offsetMax": [-8, 10]}, {"type": "Image", "color": [0.2, 0.2, 0.2, 0.8], "raycastTarget": False}],
                            "children": [{"name": "Bar", "components": [dict(FULL), {"type": "Image", "color": [1, 0.6, 0.15, 1],
                                                                                     "fillMethod": "Horizontal",
                                                                                     "raycastTarget": False}]}]}]}
    # over the delivery zone where the picture shows it, or at the screen's edge on the zone's side
    marker = {"name": "ZoneMarker", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0],
         "offsetMin": [-70, 0], "offsetMax": [70, 80]},
        {"type": "DeliveryMarker", "Zone": "DeliveryZone", "DistanceText": "HUD/ControlPanel/ZoneMarker/Distance",
         "ArrowText": "HUD/ControlPanel/ZoneMarker/Arrow",
         # clear of the minimap and the buttons on the right, the pedals and steering below, the gauges above
         "MarginLeft": 60, "MarginRight": 350, "MarginBottom": 190, "MarginTop": 150}], "children": [
        text("Distance", "", 0.5, 1, 140, 30, 0, -15, 24, (1, 1, 1, 1)),
        text("Arrow", "\u25BC", 0.5, 0, 60, 44, 0, 22, 36, (1, 0.85, 0.25, 1))]}
    hint = text("OverturnedHint", "The truck is on its side: press Esc (Start) or II and restart", 0.5, 1, 900, 40,
                0, -130, 26, (1, 0.8, 0.3, 1))
    hint["active"] = False
    control = {"name": "ControlPanel", "components": [FULL], "children": [marker, gauges, hint, keys, pause, light, views] +
                                                                         touch_controls()}
    if "forest" in mission:
        control["children"].append(blast_button())
    # the camera drag pad: first, so that every control lies above it; it draws nothing
    drag_pad = {"name": "DragPad", "components": [rect(0.2, 0.3, 0, 0, bx=0.8, by=0.85), {"type": "PointerArea"},
                                                  {"type": "Halvor_MobileUIDrag2"}]}
    gauges_c = {"type": "RunGauges", "SpeedText": "HUD/ControlPanel/Gauges/Speed", "GearText": "HUD/ControlPanel/Gauges/Gear",
                "RpmBar": "HUD/ControlPanel/Gauges/Rpm/Bar"}
    outcome_c = {"type": "RunOutcome", "LossReasonText": "HUD/GameOverPanel/Box/Reason",
                 "FinishSummaryText": "HUD/FinishPanel/Box/Summary", "OverturnedHint": "HUD/ControlPanel/OverturnedHint"}
    # keys that press the buttons on the screen: the first of each list that can be pressed now
    shortcuts = [
        {"type": "KeyShortcut", "key": "Escape",
         "buttons": ["HUD/StopPanel/Box/ResumeButton", "HUD/ControlPanel/PauseButton"]},
        {"type": "KeyShortcut", "key": "L",
         "buttons": ["HUD/ControlPanel/LightButton/OpenLightImage", "HUD/ControlPanel/LightButton/CloseLightImage"]},
        {"type": "KeyShortcut", "key": "Return",
         "buttons": ["HUD/ParkButton", "HUD/FinishPanel/Box/NextButton", "HUD/GameOverPanel/Box/RestartButton"]}]
    return {"name": "HUD", "components": [{"type": "Canvas"}, cc, {"type": "CameraViewControl"}, gauges_c, outcome_c] +
            shortcuts,
            "children": [
        drag_pad,
        {"name": "Clock", "components": [rect(0.5, 1, 200, 70, 0, -50), {"type": "Image", "color": [0, 0, 0, 0.35],
                                                                          "raycastTarget": False}],
         "children": [text("TimeText", "", 0.5, 0.5, 200, 70, 0, 0, 44)]},
        {"name": "Fuel", "components": [rect(0, 1, 260, 34, 210, -50), {"type": "Image", "color": [0, 0, 0, 0.45],
                                                                        "raycastTarget": False}],
         "children": [{"name": "FuelBar", "components": [
             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [4, 4], "offsetMax": [-4, -4]},
             {"type": "Image", "color": [0, 1, 0, 1], "fillMethod": "Horizontal", "raycastTarget": False}]},
             text("Caption", "FUEL", 0, 0.5, 70, 30, -42, 0, 20)]},
        {"name": "MiniMap", "components": [rect(1, 1, 220, 220, -230, -240),
                                           {"type": "Image", "texture": "minimap", "raycastTarget": False}]},
        control,
        button("ParkButton", "PARK   P \u00b7 A", "FillFinishValues", 0.5, 0, 240, 80, 0, 150, (0.2, 0.85, 0.3, 1),
               active=False),
        panel("StopPanel", "PAUSED", [], [
            button("ResumeButton", "RESUME   Esc", "CloseButton", 0.5, 0.5, 300, 70, 0, 60),
            button("RestartButton", "RESTART", "Restart", 0.5, 0.5, 300, 70, 0, -30),
            button("MenuButton", "MAIN MENU", "MainMenu", 0.5, 0.5, 300, 70, 0, -120)], (1, 1, 1, 1)),
        panel("FinishPanel", "DELIVERED", [text("Summary", "", 0.5, 0.5, 600, 40, 0, 122, 22, (0.85, 1, 0.85, 1))] +
              row("WoodPrice", "Cargo", 70) + row("TimePrice", "Time bonus", 15) + row("ToplamDolar", "Total", -45), [
            button("NextButton", "NEXT", "NextOpen", 0.5, 0.5, 260, 70, 140, -150, then=INTERSTITIAL),
            button("MenuButton", "MAIN MENU", "MainMenu", 0.5, 0.5, 260, 70, -140, -150, then=INTERSTITIAL)],
              (0.4, 1, 0.45, 1)),
        panel("GameOverPanel", "RUN LOST", [text("Reason", "", 0.5, 0.5, 600, 40, 0, 122, 24, (1, 0.85, 0.8, 1))] +
              row("WoodPrice", "Cargo", 70) + row("DamagePrice", "Damage", 15) + row("ToplamDolar", "Total", -45), [
            button("RestartButton", "RESTART", "Restart", 0.5, 0.5, 260, 70, 140, -150, then=INTERSTITIAL),
            button("MenuButton", "MAIN MENU", "MainMenu", 0.5, 0.5, 260, 70, -140, -150, then=INTERSTITIAL)],
              (1, 0.4, 0.35, 1)),
    ]}


def build_scene(index, mission, spawn_lift):
    line = catmull_rom(mission["route"], 2.0)
    terrain = Terrain(mission)
    profile = road_profile(terrain, line, mission.get("max_grade", MAX_GRADE))
    heights = build_heights(mission, terrain, line, profile)
    os.makedirs(os.path.join(ASSETS, "terrain"), exist_ok=True)
    write_pgm(os.path.join(ASSETS, "terrain", "mission%d.pgm" % index), heights)
    colours, grass = ground_maps(mission, heights, line)
    write_ppm(os.path.join(ASSETS, "terrain", "mission%d_ground.ppm" % index), colours)
    write_mask(os.path.join(ASSETS, "terrain", "mission%d_grass.pgm" % index), grass)

    def ground(p, lift=0.0):
        return [p[0], sample(heights, p[0], p[1]) + lift, p[1]]

    start, end = line[0], line[-1]
    end_heading = heading(line[-8], line[-1])
    # the autopilot's waypoints run on past the middle of the zone, so that the trailer gets well in
    waypoints = resample(line, ROUTE_STEP)
    route_points = [r3(ground(p, 0.0)) for p in waypoints]

    dusk = mission["dusk"]
    rain = mission["rain"]
    sky = SKIES[("dusk" if dusk else "day", "rain" if rain else "clear")]
    entities = [
        {"name": "Level", "tag": "MapManager", "components": [
            {"type": "AudioSource", "clip": "rain" if rain else "ambient_forest", "volume": 0.6},
            {"type": "MapManager", "Cars": TRUCKS, "SpawnPoint": "SpawnPoint", "Woods": []}]},
        {"name": "SpawnPoint", "position": r3(ground(start, spawn_lift))},
        {"name": "Route", "components": [{"type": "MissionRoute", "points": route_points,
                                          "cruiseSpeed": mission["cruise"]}]},
        {"name": "Materials", "children": [
            {"name": "ParkLight", "components": [{"type": "Material", "color": [1, 1, 1, 1], "emission": 0.8}]},
            {"name": "Beacon", "components": [{"type": "Material", "color": [1, 0.85, 0.3, 0.22], "emission": 1.2,
                                               "transparent": True}]},
            {"name": "RouteMark", "components": [{"type": "Material", "color": [1, 0.8, 0.15, 1], "emission": 1}]},
            {"name": "ZoneMark", "components": [{"type": "Material", "color": [0.2, 1, 0.3, 1], "emission": 1}]},
            {"name": "Water", "components": [{"type": "Material", "color": [0.2, 0.42, 0.52, 0.62], "emission": 0.08,
                                              "transparent": True}]},
            {"name": "Road", "components": [{"type": "Material", "color": [0.42, 0.36, 0.28, 1]}]},
        ]},
        {"name": "Sun", "rotation": sky["sun_rotation"], "components": [
            {"type": "Light", "lightType": 0, "intensity": sky["sun_intensity"], "color": sky["sun"], "shadows": True}]},
        {"name": "Sky", "components": [
            {"type": "Atmosphere", "horizonColor": sky["horizon"], "zenithColor": sky["zenith"], "fogDensity": sky["fog"],
             "ambientSky": sky["ambient_sky"], "ambientGround": sky["ambient_ground"]}]},
        # the land beyond the ridge, under the terrain; the fog takes it into the horizon
        {"name": "Surroundings", "position": [TERRAIN_SIZE[0] / 2, 0.0, TERRAIN_SIZE[2] / 2], "components": [
            {"type": "MeshRenderer", "mesh": "plane", "color": [0.3, 0.44, 0.2, 1], "castShadows": False,
             "size": [3000, 0, 3000]}]},
        terrain_entity(mission, index, trees(mission, line, heights)),
        {"name": "Road", "children": road_pieces(line, heights)},
        {"name": "Water", "children": [water_zone(w) for w in mission["water"]]},
        # on the trigger layer, which the camera rig's occlusion test leaves out
        # a marked bay whose lines and lamps light green while the truck stands in it, under a beacon seen from
        # afar; on the trigger layer, which the camera rig's occlusion test leaves out
        {"name": "DeliveryZone", "layer": "Trigger", "position": r3(ground(end, 0.0)), "rotation": [0, round(end_heading, 2), 0],
         "components": [
            {"type": "MeshRenderer", "mesh": "parking_bay", "material": "Materials/ParkLight", "castShadows": False},
            {"type": "BoxCollider", "isTrigger": True, "size": [12, 4, 20], "center": [0, 2, 0]},
            {"type": "Finish", "ParkLight": "Materials/ParkLight"}],
         "children": [
            {"name": "Beacon", "layer": "Trigger", "components": [
                {"type": "MeshRenderer", "mesh": "cylinder", "material": "Materials/Beacon", "castShadows": False,
                 "size": [2.4, 80, 2.4], "center": [0, 40, 0]}]},
            {"name": "MapMark", "layer": "Minimap", "components": [
                {"type": "MeshRenderer", "mesh": "cylinder", "material": "Materials/ZoneMark", "castShadows": False,
                 "size": [20, 0.2, 20], "center": [0, 2, 0]}]}]},
        {"name": "MiniMapCamera", "position": r3(ground(start, 120)), "rotation": [90, 0, 0], "components": [
            {"type": "Lens", "orthographic": True, "orthographicSize": 70, "targetTexture": "minimap", "depth": -1,
             "clearColor": [0.2, 0.3, 0.2, 1]},
            {"type": "MiniMap", "ofset": [0, 120, 0]}],
         "children": [
            # the truck on the minimap: 5 m above it (the lens looks down its own z), lying flat, pointing ahead
            {"name": "TruckArrow", "layer": "Minimap", "position": [0, 0, 115], "rotation": [-90, 0, 0], "components": [
                {"type": "MeshRenderer", "mesh": "map_arrow", "color": [1, 0.85, 0.2, 1], "castShadows": False,
                 "size": [7, 0.2, 9.8]}]}]},
        {"name": "RouteOnMap", "children": route_marks(line, heights)},
    ]
    if not trucks_bring_a_camera():
        # the trucks' templates carry no camera rig yet: a fixed view of the start
        entities.append({"name": "MainCamera", "position": r3(ground((start[0], start[1] - 14), 7)),
                         "rotation": [18, 0, 0], "components": [{"type": "Lens", "fieldOfView": 60}]})
    if rain:
        entities.append({"name": "Rain", "position": r3(ground(start, 14)), "components": [
            {"type": "ParticleEmitter", "rate": 4500, "area": [46, 1, 46], "velocity": [-1.5, -21, 0.5], "lifetime": 1.0,
             "color": [0.78, 0.82, 0.9, 0.55], "size": 1.1}]})
        entities.append({"name": "Weather", "components": [{"type": "RainFallow", "Effect": "Rain"}]})
    if "forest" in mission:
        entities += clearing_props(mission, line, heights, ground)
    entities.append(hud(mission))
    entities.append(ads())
    return {"comment": "Mission %d: %s. Written by tools/missions/make_missions.py." % (index, mission["title"]),
            "entities": entities}


def terrain_entity(mission, index, tree_list):
    """The ground of mission `index` with its colour and grass maps and its trees, drawn by the quality level the
    player chose and with instancing."""
    kinds = [{"mesh": "tree"}]
    components = [{"type": "Terrain", "size": list(TERRAIN_SIZE), "heightmapFile": "terrain/mission%d.pgm" % index,
                   "groundColorFile": "terrain/mission%d_ground.ppm" % index,
                   "grassDensityFile": "terrain/mission%d_grass.pgm" % index,
                   "treePrototypes": kinds, "treeInstances": tree_list},
                  {"type": "TerrainCollider"},
                  {"type": "TerrainQualitySettings"},
                  {"type": "TerrainDraw", "ter": "Terrain"}]
    entity = {"name": "Terrain", "tag": "zemin", "components": components}
    if "forest" in mission:
        # the pines standing on the road are solid until they are felled
        kinds.append({"mesh": "tree", "colliderRadius": 0.3, "colliderHeight": 8})
        components.insert(2, {"type": "TerrainTreeCollider"})
        entity["layer"] = "Terrain"
    return entity


def clearing_props(mission, line, heights, ground):
    """The blaster that travels with the truck, the rocks placed over the density map, and the signposts."""
    forest = mission["forest"]
    start = line[0]
    out = [
        # 3 m above the spawn point; half a second in, RainFallow hangs it on the truck (keeping its place)
        {"name": "Blaster", "position": r3(ground(start, 3.0)), "components": [
            {"type": "TreeExplosion", "BlastRange": forest["blast_range"], "DeadReplace": "FelledPine",
             "Explosion": "Blast"}]},
        {"name": "BlasterMount", "components": [{"type": "RainFallow", "Effect": "Blaster"}]},
    ]
    density = "maps/mission%d_rocks.png" % (MISSIONS.index(mission) + 1)
    write_density_map(os.path.join(ASSETS, density), mission, line)
    rng = random.Random(mission["seed"] * 13 + 5)
    rocks = []
    for i in range(forest["rocks"]):
        s = round(rng.uniform(1.2, 3.4), 2)
        rocks.append({"name": "Rock%02d" % i, "position": [-20, -20, -20], "scale": [s, round(s * rng.uniform(0.7, 1.2), 2), s],
                      "components": [{"type": "MeshRenderer", "mesh": "rock"},
                                     {"type": "BoxCollider", "size": [0.9, 0.6, 0.9]},
                                     {"type": "SpawnInArea", "SpawnMap": density, "AboveGround": round(0.08 * s, 2)}]})
    out.append({"name": "Rocks", "children": rocks})
    # placed when the scene starts, each with a random heading
    out.append({"name": "RockPlacer", "components": [{"type": "StartEvent", "onStart": [
        {"target": "Rocks/" + r["name"], "call": "SpawnInArea.RandomPositionOnTerrain"} for r in rocks]}]})
    signs = []
    for k, (share, side) in enumerate(forest["signs"]):
        i = min(len(line) - 2, max(1, int(share * (len(line) - 1))))
        (ax, az), (bx, bz) = line[i - 1], line[i + 1]
        length = math.hypot(bx - ax, bz - az)
        fx, fz = (bx - ax) / length, (bz - az) / length
        x, z = line[i][0] + fz * side, line[i][1] - fx * side
        # high above the ground; PlaceOnSurfaceAtStart puts it down when the scene starts
        signs.append({"name": "Sign%d" % (k + 1), "position": r3([x, TERRAIN_SIZE[1] + 15, z]),
                      "rotation": [0, round(heading(line[i - 1], line[i + 1]) + 180, 1), 0],
                      "components": [{"type": "PlaceOnSurfaceAtStart", "GroundLayer": ["Terrain"]}],
                      "children": [
                          {"name": "Post", "position": [0, 1.3, 0], "scale": [0.16, 2.6, 0.16],
                           "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.45, 0.32, 0.2, 1]}]},
                          {"name": "Board", "position": [0, 2.4, 0], "scale": [1.9, 0.7, 0.08],
                           "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.95, 0.75, 0.2, 1]}]},
                          {"name": "Stripe", "position": [0, 2.4, -0.05], "scale": [1.5, 0.16, 0.02],
                           "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.15, 0.12, 0.1, 1]}]}]})
    out.append({"name": "Signs", "children": signs})
    return out


def write_density_map(path, mission, line, size=128):
    """The rocks' density map over the whole terrain (x to the right, z up the picture): bright in a few
    clearings, faint in the forest, black on the road, the yards and the water."""
    rng = random.Random(mission["seed"] * 17 + 3)
    clearings = [(rng.uniform(40, 460), rng.uniform(40, 460), rng.uniform(25, 45)) for _ in range(7)]
    pads = (line[0], line[-1])
    rows = []
    for rb in range(size - 1, -1, -1):  # the file's first row is the top of the picture: the far z edge
        row = []
        for c in range(size):
            x, z = c * TERRAIN_SIZE[0] / size, rb * TERRAIN_SIZE[2] / size
            v = 0.12
            for cx, cz, r in clearings:
                d = math.hypot(x - cx, z - cz)
                if d < r:
                    v = max(v, 1.0 - 0.75 * d / r)
            if (dist_to_line(x, z, line) < 14 or any(math.hypot(x - p[0], z - p[1]) < PAD_RADIUS + 10 for p in pads)
                    or any(in_box(x, z, w, 4) <= 0 for w in mission["water"])):
                v = 0.0
            row.append(int(round(v * 255)))
        rows.append(row)
    write_png_grey(path, rows)


def write_png_grey(path, rows):
    """An 8-bit grey PNG, rows from the top of the picture down."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def build_free_roam():
    """A terrain to look round without a truck: the hover walker with its eye, a marker riding the ground ahead
    of it (KeepOnSurface), and a small corner where a wheel rolls in the two-dimensional physics world, driven
    by the same sideways input (CircleMoverSample)."""
    mission = {"seed": 79, "water": []}
    terrain = Terrain(mission)
    n = RESOLUTION
    cell = TERRAIN_SIZE[0] / (n - 1)
    start = (250.0, 150.0)
    yard = terrain.natural(*start)
    heights = []
    for r in range(n):
        row = []
        for c in range(n):
            x, z = c * cell, r * cell
            h = terrain.natural(x, z)
            t = smoothstep(25, 45, math.hypot(x - start[0], z - start[1] - 15))
            row.append(min(max(yard + (h - yard) * t, 0.2), TERRAIN_SIZE[1] - 0.2))
        heights.append(row)
    raise_edge_ridge(heights)
    write_pgm(os.path.join(ASSETS, "terrain", "freeroam.pgm"), heights)
    colours, grass = ground_maps(mission, heights, None)
    write_ppm(os.path.join(ASSETS, "terrain", "freeroam_ground.ppm"), colours)
    write_mask(os.path.join(ASSETS, "terrain", "freeroam_grass.pgm"), grass)
    sky = SKIES[("day", "clear")]
    rng = random.Random(91)
    tree_list = []
    while len(tree_list) < 2500:
        x, z = rng.uniform(5, 495), rng.uniform(5, 495)
        if math.hypot(x - start[0], z - start[1] - 15) < 38:
            continue
        s = rng.uniform(0.8, 1.4)
        tree_list.append({"position": r3([x / TERRAIN_SIZE[0], sample(heights, x, z) / TERRAIN_SIZE[1], z / TERRAIN_SIZE[2]]),
                          "widthScale": round(s * rng.uniform(0.85, 1.15), 3), "heightScale": round(s, 3),
                          "rotation": round(rng.uniform(0, 360), 1), "prototypeIndex": int(rng.random() < 0.3),
                          "color": r3([rng.uniform(0.8, 1), rng.uniform(0.85, 1), rng.uniform(0.8, 1), 1])})
    ground = sample(heights, *start)
    corner = (start[0], start[1] + 24)
    floor_y = sample(heights, *corner) + 0.3
    entities = [
        {"name": "Sun", "rotation": sky["sun_rotation"], "components": [
            {"type": "Light", "lightType": 0, "intensity": sky["sun_intensity"], "color": sky["sun"], "shadows": True}]},
        {"name": "Sky", "components": [
            {"type": "Atmosphere", "horizonColor": sky["horizon"], "zenithColor": sky["zenith"], "fogDensity": sky["fog"],
             "ambientSky": sky["ambient_sky"], "ambientGround": sky["ambient_ground"]}]},
        # the land beyond the ridge, as round the missions
        {"name": "Surroundings", "position": [TERRAIN_SIZE[0] / 2, 0.0, TERRAIN_SIZE[2] / 2], "components": [
            {"type": "MeshRenderer", "mesh": "plane", "color": [0.3, 0.44, 0.2, 1], "castShadows": False,
             "size": [3000, 0, 3000]}]},
        {"name": "Terrain", "layer": "Terrain", "tag": "zemin", "components": [
            {"type": "Terrain", "size": list(TERRAIN_SIZE), "heightmapFile": "terrain/freeroam.pgm",
             "groundColorFile": "terrain/freeroam_ground.ppm", "grassDensityFile": "terrain/freeroam_grass.pgm",
             "treePrototypes": [{"mesh": "tree"}, {"mesh": "tree_broadleaf"}], "treeInstances": tree_list},
            {"type": "TerrainCollider"}, {"type": "TerrainQualitySettings"}, {"type": "TerrainDraw", "ter": "Terrain"}]},
        {"name": "Walker", "position": r3([start[0], ground + 3.6, start[1] + 6]), "components": [
            {"type": "PlayerHoverController", "groundLayer": ["Terrain"]}], "children": [
            {"name": "Eye", "rotation": [10, 0, 0], "components": [
                {"type": "Lens", "fieldOfView": 65, "farClip": 1500, "clearColor": [0.5, 0.66, 0.88, 1]}]},
            # rides the ground ahead of the walker, wherever the walker goes
            {"name": "Marker", "position": [3, 0, 10], "components": [{"type": "KeepOnSurface", "GroundLayer": ["Terrain"]}],
             "children": [
                 {"name": "Pole", "position": [0, 1, 0], "scale": [0.12, 2, 0.12],
                  "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.95, 0.5, 0.1, 1]}]},
                 {"name": "Flag", "position": [0.35, 1.75, 0], "scale": [0.6, 0.4, 0.04],
                  "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.95, 0.2, 0.1, 1]}]},
                 {"name": "Foot", "position": [0, 0.03, 0], "scale": [1.2, 0.06, 1.2],
                  "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.95, 0.8, 0.2, 1]}]}]}]},
        # the rolling corner: a plank and two bumps in the 2D world's x-y plane, and the wheel
        {"name": "CornerFloor", "position": r3([corner[0], floor_y, corner[1]]),
         "components": [{"type": "BoxCollider2D", "size": [20, 0.6], "friction": 0.9}], "children": [
            {"name": "Plank", "scale": [20, 0.6, 3], "components": [
                {"type": "MeshRenderer", "mesh": "box", "color": [0.55, 0.42, 0.28, 1]}]}]},
    ]
    for k, dx in enumerate((-7.0, 6.5)):
        entities.append({"name": "CornerBump%d" % (k + 1), "position": r3([corner[0] + dx, floor_y + 0.6, corner[1]]),
                         "components": [{"type": "BoxCollider2D", "size": [1.2, 0.6]}], "children": [
                             {"name": "Block", "scale": [1.2, 0.6, 3], "components": [
                                 {"type": "MeshRenderer", "mesh": "box", "color": [0.4, 0.4, 0.42, 1]}]}]})
    entities.append({"name": "Wheel", "position": r3([corner[0], floor_y + 1.2, corner[1]]), "components": [
        {"type": "Rigidbody2D", "mass": 2, "angularDrag": 0.5}, {"type": "CircleCollider2D", "radius": 0.9, "friction": 0.9},
        {"type": "CircleMoverSample"}], "children": [
        {"name": "Tyre", "rotation": [90, 0, 0], "scale": [1.8, 0.5, 1.8], "components": [
            {"type": "MeshRenderer", "mesh": "cylinder", "color": [0.15, 0.15, 0.16, 1]}]},
        {"name": "Spoke", "scale": [1.5, 0.22, 0.56], "components": [
            {"type": "MeshRenderer", "mesh": "box", "color": [0.95, 0.75, 0.2, 1]}]}]})
    help_text = "WASD / arrows: walk    Shift: run    drag: turn    the wheel rolls with A / D"
    entities.append({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "DragPad", "components": [FULL, {"type": "PointerArea"},
                                           {"type": "FreeRoamControl", "walker": "Walker"}]},
        text("Help", help_text, 0.5, 0, 1100, 40, 0, 40, 22, (1, 1, 1, 0.9)),
        button("MenuButton", "MENU", "FreeRoamControl.Geri", 1, 1, 160, 70, -100, -55, target="HUD/DragPad")]})
    return {"comment": "Free roam: the hover walker over a forest, a KeepOnSurface marker and a rolling corner. "
                       "Written by tools/missions/make_missions.py.", "entities": entities}


def trucks_bring_a_camera():
    for name in TRUCKS:
        path = os.path.join(ASSETS, "templates", name + ".json")
        if not os.path.exists(path) or '"Lens"' not in open(path).read():
            return False
    return True


def water_zone(w):
    """The water's trigger over its rectangle, and its surface: wider than the hollow, so that the banks rising
    out of it draw the shoreline; the bed below darkens with the depth."""
    sx, sz = w["size"]
    return {"name": w["name"], "layer": "Water", "position": r3([w["at"][0], w["level"], w["at"][1]]), "rotation": [0, w["yaw"], 0],
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "size": [sx, 20, sz], "center": [0, -2.5, 0]},
                {"type": "waterGameOver"}],
            "children": [
                {"name": "Surface", "layer": "Water", "components": [
                    {"type": "MeshRenderer", "mesh": "water", "material": "Materials/Water", "castShadows": False,
                     "size": [sx + 16, 0, sz + 16]}]}]}


def dumps(data):
    text = json.dumps(data, indent=1, ensure_ascii=False)
    # lists of numbers on one line
    return re.sub(r"\[\s*(-?[0-9.e+-]+(?:,\s*-?[0-9.e+-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text) + "\n"


def main():
    spawn_lift = 0.1
    build_path = os.path.join(ASSETS, "build.json")
    build = json.load(open(build_path)) if os.path.exists(build_path) else {"scenes": ["scenes/menu.json"]}
    scenes = build["scenes"][:1] or ["scenes/menu.json"]
    build["scenes"] = scenes + ["scenes/mission%d.json" % i for i in range(1, len(MISSIONS) + 1)] + [FREE_ROAM]
    with open(build_path, "w") as f:
        f.write(json.dumps(build) + "\n")
    for i, m in enumerate(MISSIONS, start=1):
        scene = build_scene(i, m, spawn_lift)
        with open(os.path.join(ASSETS, "scenes", "mission%d.json" % i), "w") as f:
            f.write(dumps(scene))
        length = sum(math.hypot(b[0] - a[0], b[2] - a[2])
                     for a, b in zip(scene["entities"][2]["components"][0]["points"],
                                     scene["entities"][2]["components"][0]["points"][1:]))
        pts = scene["entities"][2]["components"][0]["points"]
        grade = max(abs(b[1] - a[1]) / max(1e-6, math.hypot(b[0] - a[0], b[2] - a[2])) for a, b in zip(pts, pts[1:]))
        print("mission%d: %s, route %.0f m, steepest %.1f %%, %d trees" % (
            i, m["title"], length, grade * 100, len([e for e in scene["entities"] if e["name"] == "Terrain"][0]["components"][0]["treeInstances"])))
    with open(os.path.join(ASSETS, FREE_ROAM), "w") as f:
        f.write(dumps(build_free_roam()))
    print("free roam: scene %d" % (len(MISSIONS) + 1))


if __name__ == "__main__":
    sys.exit(main())
