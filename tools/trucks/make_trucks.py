#!/usr/bin/env python3
"""Writes the truck templates (assets/templates/<Name>.json) from the table below.

Each truck is a tractor with its trailer and a load of fifteen logs. The table gives what makes the trucks
differ: the cab, the axles and wheels, the paint, the engine, gearbox, brakes and steering, the tyres and
the masses. From it the script lays out every part: a collider box for each solid part, with its mesh
stretched to exactly that box (MeshRenderer `size` and `center`), so what is drawn is where the truck can be
hit; wheels, mirrors, stacks and lamps are drawn at their own size. The camera rig rides on the tractor with
its chase framing and a mount for the hood view.

Run it from anywhere (python3 tools/trucks/make_trucks.py); the same table gives the same files. A level
designer may also edit the templates by hand; `timberhaul check` validates them.
"""

import json
import math
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEMPLATES = os.path.join(ROOT, "assets", "templates")

# Pine at 700 kg/m³.
LOG_DENSITY = 700.0
LOG_RADIUS = 0.2
LOG_ROWS = [5, 4, 3, 2, 1]  # fifteen logs, the count every payout assumes
FRAME_TOP = 0.28            # tractor frame, in the tractor's axes
FRAME_HEIGHT = 0.32
WHEEL_Y = -0.25             # wheel centres below the tractor's origin, suspension extended

DARK = [0.17, 0.17, 0.19, 1]
BARK = [0.42, 0.3, 0.2, 1]

# In order of CarIndexNum; price, ratings (the garage's bars and what the engine, gearing and brakes follow),
# then the build. Axles: z of each axle in the tractor's axes, "s" steered or "d" driven.
TRUCKS = [
    {
        "name": "Ranger", "idle_pitch": 0.95, "price": 0, "motor": 28, "acceleration": 25, "brake": 30,
        "cab": "flat", "paint": [0.93, 0.62, 0.13, 1], "rims": [0.92, 0.92, 0.88, 1], "frame": DARK,
        "trailer_paint": [0.42, 0.4, 0.36, 1],
        "wheel_radius": 0.48, "track": 1.02, "axles": [(2.2, "s"), (-1.3, "d")], "duals": False,
        "tractor_mass": 5200, "trailer_mass": 3000, "steer": 34, "lateral": 3.2, "grip": 0.85, "drag": 5.5,
        "gears": [6.4, 3.9, 2.4, 1.5, 1.0], "shift": 0.45, "trailer_axles": 2, "log_length": 4.8,
        "stacks": 0, "horns": False, "light_bar": False,
    },
    {
        "name": "Hauler", "idle_pitch": 0.85, "price": 10000, "motor": 48, "acceleration": 45, "brake": 55,
        "cab": "day", "paint": [0.16, 0.38, 0.72, 1], "rims": [0.75, 0.76, 0.78, 1], "frame": DARK,
        "trailer_paint": [0.3, 0.3, 0.33, 1],
        "wheel_radius": 0.5, "track": 1.0, "axles": [(2.6, "s"), (-1.0, "d"), (-2.35, "d")], "duals": True,
        "tractor_mass": 6600, "trailer_mass": 3600, "steer": 36, "lateral": 4.1, "grip": 0.95, "drag": 6.0,
        "gears": [6.6, 4.6, 3.3, 2.4, 1.75, 1.3, 1.0], "shift": 0.35, "trailer_axles": 2,
        "log_length": 5.2, "stacks": 1, "horns": False, "light_bar": False,
    },
    {
        "name": "Bison", "idle_pitch": 0.78, "price": 60000, "motor": 70, "acceleration": 65, "brake": 75,
        "cab": "sleeper", "paint": [0.72, 0.1, 0.1, 1], "rims": [0.85, 0.86, 0.9, 1], "frame": DARK,
        "trailer_paint": [0.2, 0.2, 0.22, 1],
        "wheel_radius": 0.52, "track": 1.02, "axles": [(3.0, "s"), (-1.1, "d"), (-2.45, "d")], "duals": True,
        "tractor_mass": 7800, "trailer_mass": 4000, "steer": 38, "lateral": 4.2, "grip": 1.0, "drag": 6.3,
        "gears": [7.0, 5.1, 3.8, 2.8, 2.1, 1.6, 1.25, 1.0], "shift": 0.25, "trailer_axles": 2,
        "log_length": 5.6, "stacks": 2, "horns": True, "light_bar": False,
    },
    {
        "name": "Titan", "idle_pitch": 0.7, "price": 120000, "motor": 100, "acceleration": 85, "brake": 92,
        "cab": "heavy", "paint": [0.12, 0.3, 0.18, 1], "rims": [0.95, 0.8, 0.2, 1], "frame": DARK,
        "trailer_paint": [0.14, 0.14, 0.15, 1],
        "wheel_radius": 0.55, "track": 1.08,
        "axles": [(3.5, "s"), (2.2, "s"), (-1.2, "d"), (-2.6, "d")], "duals": True,
        "tractor_mass": 9200, "trailer_mass": 4600, "steer": 40, "lateral": 4.3, "grip": 1.1, "drag": 6.8,
        "gears": [7.4, 5.6, 4.3, 3.3, 2.5, 1.95, 1.5, 1.2, 1.0], "shift": 0.15, "trailer_axles": 3,
        "log_length": 6.4, "stacks": 2, "horns": True, "light_bar": True,
    },
]


def r3(v):
    return [round(float(a), 3) for a in v]


def box_part(name, mesh, centre, size, color, tag=None, layer="Vehicle", collider_extra=None, children=None):
    """A solid part: a box collider of `size` around `centre` (in the parent's axes) with `mesh` stretched to it."""
    collider = {"type": "BoxCollider", "size": r3(size)}
    if collider_extra:
        collider.update(collider_extra)
    e = {"name": name}
    if tag:
        e["tag"] = tag
    e.update({"layer": layer, "position": r3(centre),
              "components": [collider, {"type": "MeshRenderer", "mesh": mesh, "color": color, "size": r3(size)}]})
    if children:
        e["children"] = children
    return e


def decor(name, mesh, centre, size, color, rotation=None, shadows=True):
    """A part that is only drawn, stretched to `size`."""
    mr = {"type": "MeshRenderer", "mesh": mesh, "color": color, "size": r3(size)}
    if not shadows:
        mr["castShadows"] = False
    e = {"name": name, "layer": "Vehicle", "position": r3(centre), "components": [mr]}
    if rotation:
        e["rotation"] = r3(rotation)
    return e


def wheel(name, x, y, z, radius, width, mesh, rims, steer, drive, handbrake, grip, frequency):
    return {"name": name, "layer": "Vehicle", "position": r3([x, y, z]), "components": [
        {"type": "VehicleWheel", "radius": radius, "suspensionDistance": 0.3, "suspensionFrequency": frequency,
         "dampingRatio": 0.45, "friction": grip, "lateralGrip": 0.6, "steer": steer, "drive": drive,
         "handbrake": handbrake},
        {"type": "MeshRenderer", "mesh": mesh, "color": rims, "size": r3([width, 2 * radius, 2 * radius])}]}


def tractor(t):
    r = t["wheel_radius"]
    axles = t["axles"]
    front_axle = max(z for z, _ in axles)
    rear_axle = min(z for z, _ in axles)
    drive = [z for z, k in axles if k == "d"]
    fifth_z = sum(drive) / len(drive) + (0.25 if len(drive) == 1 else 0.0)
    parts = []

    # the cab: a cab-over stands over the front axle; the others put a hood over it and the cabin behind
    if t["cab"] == "flat":
        cab_front = front_axle + 1.25
        cab_len, cab_h, cab_w = 2.3, 2.8, 2.5
        cab_z = cab_front - cab_len / 2
        parts.append(box_part("Cab", "cabin_flat", [0, FRAME_TOP + cab_h / 2 - 0.08, cab_z], [cab_w, cab_h, cab_len],
                              t["paint"]))
        front = cab_front
        lamp_y, lamp_z = FRAME_TOP + 0.47, cab_front + 0.02
        cab_top, cab_back = FRAME_TOP - 0.08 + cab_h, cab_front - cab_len
        windscreen_z, eye_y = cab_front, FRAME_TOP + 1.9
    else:
        heavy = t["cab"] == "heavy"
        hood_len, hood_h, hood_w = (2.5, 1.75, 2.54) if heavy else (2.2, 1.45, 2.5)
        hood_front = front_axle + (1.2 if heavy else 1.05)
        hood_z = hood_front - hood_len / 2
        hood_y = FRAME_TOP - 0.2 + hood_h / 2
        parts.append(box_part("Hood", "hood_square" if heavy else "hood", [0, hood_y, hood_z],
                              [hood_w, hood_h, hood_len], t["paint"]))
        sleeper = t["cab"] in ("sleeper", "heavy")
        cab_len, cab_h, cab_w = (3.0, 2.9, 2.5) if sleeper else (2.0, 2.35, 2.4)
        cab_front = hood_front - hood_len + 0.02
        cab_z = cab_front - cab_len / 2
        parts.append(box_part("Cab", "cabin_sleeper" if sleeper else "cabin", [0, FRAME_TOP + 0.05 + cab_h / 2, cab_z],
                              [cab_w, cab_h, cab_len], t["paint"]))
        front = hood_front
        lamp_y = FRAME_TOP - 0.2 + (0.92 if heavy else 0.8)
        lamp_z = hood_front + 0.02
        cab_top, cab_back = FRAME_TOP + 0.05 + cab_h, cab_front - cab_len
        windscreen_z, eye_y = cab_front, FRAME_TOP + 0.05 + 1.85

    # the frame from the bumper to behind the last axle, tagged "Truck" (the minimap and the water follow it)
    frame_front, frame_back = front - 0.15, rear_axle - r - 0.45
    frame_len = frame_front - frame_back
    parts.insert(0, box_part("Frame", "chassis", [0, FRAME_TOP - FRAME_HEIGHT / 2, (frame_front + frame_back) / 2],
                             [1.0, FRAME_HEIGHT, frame_len], t["frame"], tag="Truck"))

    # fuel tanks on the frame's sides, between the steered wheels and the first driven axle
    front_limit = min(z for z, k in axles if k == "s") - r - 0.15
    back_limit = max(drive) + r + 0.15
    tank_len = min(1.3, front_limit - back_limit - 0.3)
    tank_z = (front_limit + back_limit) / 2
    for side, x in (("L", -0.83), ("R", 0.83)):
        parts.append(box_part("FuelTank" + side, "fuel_tank", [x, -0.05, tank_z], [0.6, 0.6, tank_len], DARK))

    parts.append(decor("FifthWheel", "fifth_wheel", [0, FRAME_TOP + 0.125, fifth_z], [1.0, 0.25, 1.0], DARK))

    # mirrors at the cab's front corners; stacks behind the cab; horns and a lamp bar on the roof
    mirror_y = cab_top - 0.95 if t["cab"] != "flat" else FRAME_TOP + 1.75
    for side, x, yaw in (("L", -cab_w / 2 - 0.02, 180), ("R", cab_w / 2 + 0.02, 0)):
        parts.append(decor("Mirror" + side, "mirror", [x + (-0.2 if side == "L" else 0.2), mirror_y, windscreen_z - 0.25],
                           [0.4, 0.5, 0.25], DARK, rotation=[0, yaw, 0]))
    for i in range(t["stacks"]):
        x = (-1 if i == 0 else 1) * (cab_w / 2 - 0.15)
        height = cab_top - FRAME_TOP + 0.35
        parts.append(decor("Stack%d" % (i + 1), "exhaust", [x, FRAME_TOP + height / 2, cab_back - 0.14],
                           [0.2, height, 0.2], DARK))
    if t["horns"]:
        parts.append(decor("AirHorn", "air_horn", [0.5, cab_top + 0.07, cab_front - 0.9], [0.35, 0.12, 0.6], DARK))
    if t["light_bar"]:
        parts.append(decor("LightBar", "light_bar", [0, cab_top + 0.1, cab_front - 0.5], [1.8, 0.16, 0.2], DARK))

    # wheels: steered singles, driven duals
    frequency = 1.6
    for i, (z, kind) in enumerate(sorted(axles, key=lambda a: -a[0]), start=1):
        dual = kind == "d" and t["duals"]
        width = 0.7 if dual else 0.4
        x = t["track"] + (0.1 if dual else 0.0)
        for side, sx in (("L", -1), ("R", 1)):
            parts.append(wheel("Wheel%d%s" % (i, side), sx * x, WHEEL_Y, z, r, width, "wheel_dual" if dual else "wheel",
                               t["rims"], kind == "s", kind == "d", kind == "d", t["grip"], frequency))

    lights = []
    for side, x in (("L", -0.85), ("R", 0.85)):
        lights.append({"name": "Headlight" + side, "position": r3([x, lamp_y, lamp_z]), "rotation": [8, 0, 0],
                       "components": [{"type": "Light", "enabled": False, "lightType": 1, "color": [1, 0.95, 0.82, 1],
                                       "intensity": 3.2, "range": 60, "spotAngle": 60}]})

    # The chase rig sits 12 m behind and 6 m above the tractor (its formulas); these settings aim it at a
    # point well ahead so the road and the horizon fill the frame and the truck stays low in it. The hood
    # view is placed at its mount, at the driver's eyes just in front of the windscreen's glass.
    rig = {"name": "CameraRig",
           "comment": "The run's camera rig, following this tractor from the first frame; its shake comes from the "
                      "tractor's collisions. Only solid scenery occludes it: the truck, trailer and cargo layers "
                      "are left out of its mask.",
           "components": [
               {"type": "TruckCam", "playerCar": "Tractor", "pivot": "Tractor/CameraRig/Pivot",
                "occlusionLayerMask": ["Default", "TransparentFX", "Terrain"],
                "TPSOffset": [0, 1.2, 16], "TPSPitchAngle": 0, "TPSOffsetY": 0.5,
                "useOrthoForTopCamera": True, "topCameraAngle": [90, 0, 0], "topCameraDistance": 80,
                "minimumOrtSize": 22, "maximumOrtSize": 30, "maximumZDistanceOffset": 10},
               {"type": "CameraShakeRelay", "vehicle": "Tractor"}],
           "children": [{"name": "Pivot", "children": [{"name": "Lens", "components": [
               {"type": "Lens", "fieldOfView": 45, "depth": 1, "nearClip": 0.3, "farClip": 1200,
                "cullingMask": ["Default", "TransparentFX", "Ignore Raycast", "Vehicle", "Water", "UI", "Terrain", "Cargo",
                                "Trigger"]}]}]}]}
    mount = {"name": "HoodMount", "position": r3([0, eye_y, windscreen_z - (0.05 if t["cab"] == "flat" else 0.15)]),
             "components": [{"type": "CameraMount", "view": 1}]}

    # what the driver hears: each sound on its own entity, mixed by TruckSounds from the engine's state
    def source(name, clip):
        return {"name": name, "components": [{"type": "AudioSource", "clip": clip, "volume": 0, "playOnAwake": False}]}
    sounds = {"name": "Sounds", "position": r3([0, FRAME_TOP + 0.5, front - 1.2]), "children": [
        source("Engine", "engine"), source("EngineLoad", "engine_load"), source("Brakes", "brake"),
        source("Horn", "horn"), source("Wind", "wind")]}

    com_z = (front_axle + rear_axle) / 2 + 0.3
    body = {"name": "Tractor", "tag": "Vehicle", "layer": "Vehicle", "position": r3([0, r + 0.16, 0]),
            "components": [
                {"type": "Rigidbody", "mass": t["tractor_mass"], "automaticCenterOfMass": False,
                 "centerOfMass": r3([0, 0.35, com_z]), "angularDrag": 0.1, "maxAngularVelocity": 4},
                {"type": "VehicleController", "motorRating": t["motor"], "accelerationRating": t["acceleration"],
                 "brakeRating": t["brake"], "maxSteerAngle": t["steer"], "steerLateralLimit": t["lateral"], "dragArea": t["drag"],
                 "gearRatios": t["gears"], "shiftTime": t["shift"], "rollInfluence": 0.25},
                {"type": "CarLight", "Lights": ["Tractor/HeadlightL", "Tractor/HeadlightR"]},
                {"type": "TruckSounds", "Engine": "Tractor/Sounds/Engine", "EngineLoad": "Tractor/Sounds/EngineLoad",
                 "Brakes": "Tractor/Sounds/Brakes", "Horn": "Tractor/Sounds/Horn", "Wind": "Tractor/Sounds/Wind",
                 "idlePitch": t["idle_pitch"], "maxPitch": t["idle_pitch"] * 2.6}],
            "children": parts + lights + [mount, sounds, rig]}
    hitch = [0, r + 0.16 + FRAME_TOP + 0.25, fifth_z]
    return body, hitch


def trailer(t, hitch):
    """The trailer hitched at `hitch` (its origin, on the fifth wheel): a deck just longer than the logs, with the
    headboard at the front, bunks and stakes along the load, and the axles at the back."""
    log_len = t["log_length"]
    L = log_len + 1.5
    paint = t["trailer_paint"]
    r = 0.45
    deck_front, deck_back = 0.45, 0.45 - L
    deck_z = (deck_front + deck_back) / 2
    parts = [box_part("Bed", "trailer_deck", [0, 0.15, deck_z], [2.5, 0.3, L], paint, tag="park",
                      collider_extra={"friction": 0.8})]
    parts.append(box_part("Headboard", "headboard", [0, 1.1, deck_front - 0.1], [2.5, 1.6, 0.15], paint))
    log_front = deck_front - 0.5
    log_back = log_front - log_len
    load_mid = (log_front + log_back) / 2
    pairs = 3 if log_len < 5.5 else 4
    for i in range(pairs):
        z = log_front - 0.35 - (log_len - 0.7) * i / (pairs - 1)
        parts.append(box_part("Bunk%d" % (i + 1), "bunk", [0, 0.375, z], [2.5, 0.15, 0.25], paint))
        for side, x in (("L", -1.19), ("R", 1.19)):
            parts.append(box_part("Stake%d%s" % (i + 1, side), "stake", [x, 1.1, z], [0.12, 1.3, 0.12], DARK))
    # running gear at the back, the tyres' centres 7 cm lower than their radius (the suspension settles)
    n = t["trailer_axles"]
    last = deck_back + 0.9
    axle_z = [last + 1.3 * (n - 1 - k) for k in range(n)]
    group_mid = (axle_z[0] + axle_z[-1]) / 2
    wheel_y = (r - 0.07) - hitch[1]
    for i, z in enumerate(axle_z, start=1):
        for side, sx in (("L", -1), ("R", 1)):
            parts.append(wheel("Wheel%d%s" % (i, side), sx * 1.05, wheel_y, z, r, 0.7, "wheel_dual", t["rims"],
                               False, False, False, t["grip"], 1.6))
    tyre_top = wheel_y + r + 0.03
    for side, x in (("L", -1.05), ("R", 1.05)):
        parts.append(decor("Mudguard" + side, "mudguard", [x, tyre_top / 2, group_mid], [0.72, -tyre_top, 1.3 * n],
                           DARK, shadows=False))
    parts.append(decor("LandingGear", "landing_gear", [0, -0.45, deck_front - 1.4], [2.0, 0.9, 0.3], DARK))

    bed_center = [0, 1.4, load_mid]
    com = [0, 0.35, deck_z]
    body = {"name": "Trailer", "tag": "Vagon", "layer": "Vehicle", "position": r3(hitch),
            "components": [
                {"type": "Rigidbody", "mass": t["trailer_mass"], "automaticCenterOfMass": False, "centerOfMass": r3(com),
                 "angularDrag": 0.1, "maxAngularVelocity": 4},
                {"type": "CouplingJoint", "connectedBody": "Tractor", "anchor": [0, 0, 0], "yawLimit": 100,
                 "pitchLimit": 20, "rollLimit": 8},
                {"type": "TrailerController", "rollInfluence": 0.25},
                {"type": "CargoBed", "cargo": ["Logs/Log%02d" % (i + 1) for i in range(sum(LOG_ROWS))],
                 "bedCenter": r3(bed_center), "bedSize": r3([2.5, 2.4, log_len + 0.4]),
                 "releaseSideAcceleration": 4.5}],
            "children": parts}
    return body, load_mid


def logs(t, hitch, load_mid):
    L = t["log_length"]
    mass = round(LOG_DENSITY * math.pi * LOG_RADIUS ** 2 * L)
    spacing = 2 * LOG_RADIUS * 1.01
    out = []
    k = 0
    bottom = hitch[1] + 0.45 + LOG_RADIUS + 0.005
    for row, count in enumerate(LOG_ROWS):
        y = bottom + row * spacing * math.sqrt(3) / 2
        for j in range(count):
            k += 1
            x = (j - (count - 1) / 2) * spacing
            shade = 0.92 + 0.08 * ((k * 7) % 5) / 4
            out.append({"name": "Log%02d" % k, "layer": "Cargo",
                        "position": r3([x, y, hitch[2] + load_mid]),
                        "components": [
                            {"type": "Rigidbody", "mass": mass, "angularDrag": 0.3, "maxAngularVelocity": 30,
                             "continuousCollision": True, "stopCreeping": True},
                            {"type": "CylinderCollider", "radius": LOG_RADIUS, "height": L, "direction": 2, "friction": 0.8,
                             "rollingResistance": 0.04},
                            {"type": "MeshRenderer", "mesh": "log", "color": r3([c * shade for c in BARK[:3]]) + [1],
                             "size": r3([2 * LOG_RADIUS, 2 * LOG_RADIUS, L])},
                            {"type": "Woods"}],
                        # the log feels the ground through a sensor on a layer that meets no vehicle or cargo
                        "children": [{"name": "Sensor", "layer": "CargoSensor", "components": [
                            {"type": "CapsuleCollider", "isTrigger": True, "radius": LOG_RADIUS + 0.06,
                             "height": L + 0.1, "direction": 2}]}]})
    return out


def template(index, t):
    body, hitch = tractor(t)
    trl, load_mid = trailer(t, hitch)
    return {"comment": "Truck %d: %s. Written by tools/trucks/make_trucks.py." % (index, t["name"]),
            "entity": {"name": t["name"], "components": [
                {"type": "CarSelect", "carprice": t["price"], "carname": t["name"], "Motor": t["motor"],
                 "Acceleration": t["acceleration"], "Brake": t["brake"], "CarIndexNum": index}],
                "children": [body, trl, {"name": "Logs", "children": logs(t, hitch, load_mid)}]}}


def dumps(data):
    """Entities one field a line, each component on one line of its own."""
    def one(v):
        return json.dumps(v, ensure_ascii=False)

    def write(v, pad):
        if isinstance(v, dict):
            inner = pad + "  "
            lines = []
            for k, x in v.items():
                if k == "components":
                    comps = (",\n" + inner + "  ").join(one(c) for c in x)
                    lines.append(inner + one(k) + ": [\n" + inner + "  " + comps + "\n" + inner + "]")
                elif k in ("entity",) or (k == "children" and x):
                    lines.append(inner + one(k) + ": " + write(x, inner))
                else:
                    lines.append(inner + one(k) + ": " + one(x))
            return "{\n" + ",\n".join(lines) + "\n" + pad + "}"
        if isinstance(v, list) and v and isinstance(v[0], dict):
            inner = pad + "  "
            return "[\n" + ",\n".join(inner + write(x, inner) for x in v) + "\n" + pad + "]"
        return one(v)

    return write(data, "") + "\n"


def main():
    for i, t in enumerate(TRUCKS):
        with open(os.path.join(TEMPLATES, t["name"] + ".json"), "w") as f:
            f.write(dumps(template(i, t)))
        print("%s: tractor %d kg, trailer %d kg, logs %d kg" % (
            t["name"], t["tractor_mass"], t["trailer_mass"],
            sum(LOG_ROWS) * round(LOG_DENSITY * math.pi * LOG_RADIUS ** 2 * t["log_length"])))


if __name__ == "__main__":
    sys.exit(main())
