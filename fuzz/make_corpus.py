#!/usr/bin/env python3
"""Writes the seed corpora of the JSON fuzz targets from the shipped files, and every target's
dictionary (fuzz/dict/NAME.dict) from the sources.

    python3 fuzz/make_corpus.py

Scenes and templates: every shipped scene is cut into one seed per top-level entity, and every template
is a seed of its own. Lists are cut to their first few entries (a terrain's hundreds of trees would make
every mutated input slow to read, and add no new paths), and a reference to an entity the seed no longer
holds becomes null, so that the seeds get through validation and the fuzzer starts from files that reach
the loader's deep end. The small test scenes and the shipped physics scene go in whole.

Settings and push messages: the shapes the game and its back end write (README, play.sh, the server's
push), written out here. Scripts: the shipped QA scripts and the README's examples.

The store: preferences files as the game writes them (the same SQLite library, our table, a write-ahead
log header), with the keys a played game holds, also with small pages so that a few kilobytes hold a tree
of several levels, and the files the store must tell apart from ours: another program's database, a prefs
table of another shape, another text encoding, a rollback journal. The web service answers: what the
back end and curl say to the sign-up, the progress update and a send request, and answers that are long,
multi-line or not UTF-8.

The VAST and creative seeds are not made here: they are the back end's own answers and small copies of
its house-ad creatives (fuzz/README.md says how they were made).

Run it again when the shipped files change; it replaces the generated seeds and leaves hand-made ones
(files whose names start with "hand-") alone.
"""

import glob
import hashlib
import json
import os
import re
import sqlite3
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
MAX_LIST = 6
# Missions 3 to 5 are built like mission 2 (missions 1 and 4 like it without the rain); their seeds would
# add nothing.
SAME_AS_MISSION2 = {"mission3", "mission4", "mission5"}


def entity_paths(entity, prefix, out):
    name = entity.get("name", entity.get("template"))
    if not isinstance(name, str):
        return
    path = prefix + name
    out.add(path)
    for child in entity.get("children", []):
        entity_paths(child, path + "/", out)


# Keys whose strings are names of their own, never references.
OWN_NAMES = {"name", "type", "tag", "layer", "template", "comment"}


def truncate(value, key=None):
    if isinstance(value, dict):
        return {k: truncate(v, k) for k, v in value.items()}
    if isinstance(value, list):
        # An entity's components all stay: their fields refer to each other.
        return [truncate(v) for v in (value if key == "components" else value[:MAX_LIST])]
    return value


def prune(value, dropped, key=None):
    """`value` with long lists cut and references to dropped entities set to null; an entry of a list
    (a button's binding...) that held such a reference goes."""
    if isinstance(value, dict):
        return {k: prune(v, dropped, k) for k, v in value.items()}
    if isinstance(value, list):
        out = []
        for v in value:
            p = prune(v, dropped, key)
            if p is None and v is not None:
                continue
            if isinstance(v, dict) and key not in ("components", "children") and refers(v, dropped):
                continue
            out.append(p)
        return out
    if isinstance(value, str) and key not in OWN_NAMES and value in dropped:
        return None
    return value


def refers(value, dropped):
    if isinstance(value, dict):
        return any(k not in OWN_NAMES and refers(v, dropped) for k, v in value.items())
    if isinstance(value, list):
        return any(refers(v, dropped) for v in value)
    return isinstance(value, str) and value in dropped


def strip_root(paths):
    """Template references are paths below the template's root: "Cab/Light" for "Truck/Cab/Light"."""
    return {p.split("/", 1)[1] for p in paths if "/" in p}


def write(target, name, text):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)


def clear(target):
    for f in glob.glob(os.path.join(CORPUS, target, "*")):
        if not os.path.basename(f).startswith("hand-"):
            os.remove(f)


def dumps(value):
    return json.dumps(value, ensure_ascii=False, indent=1) + "\n"


def scenes():
    clear("scene")
    for file in sorted(glob.glob(os.path.join(ROOT, "assets", "scenes", "*.json"))):
        stem = os.path.splitext(os.path.basename(file))[0]
        if stem in SAME_AS_MISSION2:
            continue
        stem = os.path.splitext(os.path.basename(file))[0]
        with open(file, encoding="utf-8") as f:
            scene = json.load(f)
        if len(json.dumps(scene)) < 4096:
            write("scene", "shipped-" + stem + ".json", dumps(scene))
            continue
        every = set()
        for e in scene["entities"]:
            entity_paths(e, "", every)
        for i, e in enumerate(scene["entities"]):
            e = truncate(e)
            kept = set()
            entity_paths(e, "", kept)
            seed = {"entities": [prune(e, every - kept)]}
            name = re.sub(r"[^A-Za-z0-9]+", "_", e.get("name", e.get("template", "entity")))
            write("scene", "shipped-%s-%02d-%s.json" % (stem, i, name), dumps(seed))
    for file in sorted(glob.glob(os.path.join(ROOT, "tests", "**", "data", "scenes", "*.json"), recursive=True)):
        rel = os.path.relpath(file, os.path.join(ROOT, "tests")).replace(os.sep, "-")
        with open(file, encoding="utf-8") as f:
            write("scene", "test-" + rel, f.read())


def templates():
    clear("template")
    for file in sorted(glob.glob(os.path.join(ROOT, "assets", "templates", "*.json"))):
        stem = os.path.splitext(os.path.basename(file))[0]
        with open(file, encoding="utf-8") as f:
            template = json.load(f)
        every = set()
        entity_paths(template["entity"], "", every)
        template = truncate(template)
        kept = set()
        entity_paths(template["entity"], "", kept)
        write("template", "shipped-" + stem + ".json", dumps(prune(template, strip_root(every - kept))))


SETTINGS = [
    {},
    {"registrationBaseUrl": "https://example.com", "appStoreUrl": "https://play.google.com",
     "notificationServerUrl": "https://example.com", "adServerUrl": "http://127.0.0.1:8080/ads/vast",
     "pushBrokerUrl": "mqtt://127.0.0.1:1883", "interstitialAdUnitId": "timberhaul-interstitial",
     "rewardedAdUnitId": "timberhaul-rewarded", "bannerAdUnitId": "timberhaul-banner",
     "topBannerAdUnitId": "timberhaul-banner-top"},
    {"registrationBaseUrl": "http://127.0.0.1:41234", "notificationServerUrl": "http://127.0.0.1:41234",
     "adServerUrl": "http://127.0.0.1:41234/ads/vast", "pushBrokerUrl": "mqtt://127.0.0.1:41235"},
    {"appStoreUrl": "https://play.google.com/", "pushBrokerUrl": "mqtt://[::1]"},
]

PUSH = [
    {"from": "timberhaul-server", "data": {"dataString": "Fresh timber is waiting"}},
    {"from": "timberhaul-server", "data": {}},
    {"from": "timberhaul-server"},
    {"from": "ops", "data": {"dataString": "Yeni görev: Kuzey ormanı", "campaign": "spring"}, "sent": 3},
]


def settings():
    clear("settings")
    for i, s in enumerate(SETTINGS):
        write("settings", "shipped-%02d.json" % i, dumps(s))
    # The comment form the README shows.
    write("settings", "shipped-comments.json",
          '{\n  // the back end on this machine\n  "registrationBaseUrl": "http://127.0.0.1:8080", '
          '/* and its ads */ "adServerUrl": "http://127.0.0.1:8080/ads/vast"\n}\n')


def push():
    clear("push")
    for i, m in enumerate(PUSH):
        write("push", "shipped-%02d.json" % i, json.dumps(m, ensure_ascii=False))


# What a played game keeps in the store (game/state/Keys.h), with names that need more than ASCII.
PLAYED = {"Dolar": 184250, "MissionIndexNum": 3, "SelectedCarNum": 1, "OwnTruckNum": 2, "howMayBuying": 1,
          "ActiveCarNum": 1, "isGiftGiven": 1, "isCompCreated": 1, "CompanyName": "Kıraç & Oğulları",
          "DriverName": "Ayşe Yılmaz", "QualityIndex": 2, "Sound": 0, "ControlMode": 1, "GecisSayı": 4,
          "1alındı": 1, "Buttons": 0}
SCHEMA = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID"


def sqlite_file(setup, page_size=None, wal=True):
    """The bytes of a database made by `setup` (a list of SQL statements and (SQL, parameters) pairs)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "prefs.sqlite")
        db = sqlite3.connect(path, isolation_level=None)
        if page_size:
            db.execute("PRAGMA page_size=%d" % page_size)
        for step in setup:
            if isinstance(step, tuple):
                db.execute(*step)
            else:
                db.execute(step)
        if wal:
            db.execute("PRAGMA journal_mode=WAL")
        db.close()
        with open(path, "rb") as f:
            return f.read()


def prefs(values):
    return [SCHEMA] + [("INSERT INTO prefs VALUES (?, ?)", (k, v)) for k, v in values.items()]


def write_bytes(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def store():
    clear("store")
    many = dict(PLAYED, **{"%dalındı" % i: 1 for i in range(2, 40)})
    odd = dict(PLAYED, Big=4294967296, Ratio=0.5, Raw=b"\x00\x01", Empty="")
    seeds = {
        "new.sqlite": b"",
        "fresh.sqlite": sqlite_file([SCHEMA], 512),
        "played.sqlite": sqlite_file(prefs(PLAYED)),
        "played-small-pages.sqlite": sqlite_file(prefs(many), 512),
        "odd-values.sqlite": sqlite_file(prefs(odd) + [("INSERT INTO prefs VALUES (?, 1)", (b"k",))], 512),
        "rollback-journal.sqlite": sqlite_file(prefs(PLAYED), 512, wal=False),
        "utf16.sqlite": sqlite_file(["PRAGMA encoding='UTF-16le'"] + prefs(PLAYED), 512),
        "another-program.sqlite": sqlite_file(["CREATE TABLE notes (id INTEGER PRIMARY KEY, text)",
                                               ("INSERT INTO notes (text) VALUES (?)", ("Ayşe",))], 512),
        "prefs-of-another-shape.sqlite": sqlite_file(["CREATE TABLE prefs (name, value, kind)",
                                                      "INSERT INTO prefs VALUES ('Dolar', 5, 1)"], 512),
        "empty-database.sqlite": sqlite_file(["PRAGMA user_version=0"], 512),
    }
    for name, data in seeds.items():
        write_bytes("store", name, data)


def http():
    clear("http")
    # The first byte picks the status: 0 = 200, 2 = 204, 6 = 404, 7 = 500, 8 = 503, 9 = no answer.
    answers = {
        "signup.txt": b"\x00 sign-up recorded as #17",
        "update.txt": b"\x00 progress update recorded as #18",
        "push.txt": b"\x00push to /topics/all queued; it goes out in 5 s",
        "empty.txt": b"\x02",
        "not-found.txt": b"\x06not found",
        "server-error.txt": b"\x07<html><body><h1>500 Internal Server Error</h1>\r\n</body></html>\n",
        "unavailable.txt": b"\x08internal error",
        "refused.txt": b"\x09Failed to connect to 127.0.0.1 port 8080 after 0 ms: Couldn't connect to server",
        "php-warning.txt": ("\x00<br />\n<b>Warning</b>:  mysqli_connect(): (HY000/2002): Bağlantı "
                            "reddedildi in <b>/var/www/Quillmar/UserRegister.php</b> on line <b>4</b>"
                            "<br />\nKayıt başarılı\tOK\\").encode(),
        "not-utf8.txt": b"\x00caf\xe9 \xc0\xaf \xed\xa0\x80 \xc2\x85 \xe2\x80\xa8 \x1b[31m red \x7f",
        "long.txt": b"\x00" + "Kayıt başarılı. ".encode() * 80,
    }
    for name, data in answers.items():
        write_bytes("http", name, data)


def readme_scripts():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    out, block = [], []
    for line in text.splitlines() + [""]:
        if line.startswith("    "):
            block.append(line[4:])
            continue
        if block:
            candidate = "\n".join(block)
            if candidate.lstrip().startswith("{") and '"steps"' in candidate:
                out.append(candidate + "\n")
            block = []
    return out


def scripts():
    clear("script")
    files = sorted(glob.glob(os.path.join(ROOT, "tests", "e2e", "*.json")) +
                   glob.glob(os.path.join(ROOT, "tests", "e2e", "data", "*.json")))
    for file in files:
        with open(file, encoding="utf-8") as f:
            write("script", "shipped-" + os.path.basename(file), f.read())
    for text in readme_scripts():
        digest = hashlib.sha1(text.encode()).hexdigest()[:8]
        write("script", "readme-%s.json" % digest, text)


def source_words(pattern, *folders):
    words = set()
    for folder in folders:
        path = os.path.join(ROOT, "src", folder)
        files = [path] if os.path.isfile(path) else glob.glob(os.path.join(path, "**", "*.*"), recursive=True)
        for file in files:
            with open(file, encoding="utf-8") as f:
                words.update(re.findall(pattern, f.read()))
    return words


# Numbers at the edges of what the readers hold: beyond a double, an int32, a uint32, a uint64, a float.
EDGE_NUMBERS = ["1e400", "-1e400", "2147483647", "2147483648", "-2147483649", "4294967295", "4294967297",
                "18446744073709551615", "18446744073709551616", "3.5e38", "1e-300", "-0", "0.5", "-1"]
JSON_WORDS = ["true", "false", "null", "{}", "[]", "\"\"", "//", "/*", "*/", "\\u0000", "\\n"]


def escape(word):
    """A dictionary entry: text as UTF-8, bytes as they are."""
    out = ""
    for b in word if isinstance(word, bytes) else word.encode("utf-8"):
        c = chr(b)
        out += c if 0x20 <= b < 0x7F and c not in '"\\' else "\\x%02X" % b
    return '"' + out + '"'


def write_dict(target, groups):
    os.makedirs(os.path.join(ROOT, "fuzz", "dict"), exist_ok=True)
    lines = ["# Words of the %s format for the fuzzer (fuzz/make_corpus.py writes this file)." % target]
    seen = set()
    for title, words in groups:
        lines.append("# " + title)
        for w in sorted(words, key=lambda w: w if isinstance(w, bytes) else w.encode("utf-8")):
            if w and w not in seen:
                seen.add(w)
                lines.append(escape(w))
    with open(os.path.join(ROOT, "fuzz", "dict", target + ".dict"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def dictionaries():
    types = source_words(r'Register<[^>]+>\("([^"]+)"', "engine", "game")
    fields = source_words(r'\.(?:Field|State|Property|Static)\("([^"]+)"', "engine", "game")
    ops = source_words(r'\.Op\("([^"]+)"', "engine", "game")
    tags = source_words(r'inline constexpr const char\* k\w+ = "([^"]+)"', "game/state")
    entity_keys = {"entities", "entity", "name", "tag", "layer", "active", "position", "rotation", "scale",
                   "components", "children", "comment", "template", "type", "enabled", "target", "call",
                   "arg", "scenes"}
    layers = {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Minimap"}
    scene = [("structure", entity_keys), ("component types", types), ("fields", fields),
             ("operations", ops), ("tags and keys", tags), ("layers", layers),
             ("numbers", EDGE_NUMBERS), ("JSON", JSON_WORDS)]
    write_dict("scene", scene)
    write_dict("template", scene)
    setting_keys = source_words(r'k\w+ = "(\w+)";', "game/state/SettingKeys.h")
    write_dict("settings", [("keys", setting_keys),
                            ("addresses", ["http://", "https://", "mqtt://", "127.0.0.1", "[::1]", ":8080",
                                           "/ads/vast", "?", "#", "@", "%00", "%2F", "\\u0000"]),
                            ("numbers", EDGE_NUMBERS), ("JSON", JSON_WORDS)])
    step_keys = {"dt", "seed", "steps", "prefs", "load", "frames", "seconds", "timescale", "random", "call",
                 "arg", "set", "value", "press", "type", "text", "axis", "key", "drag", "delta", "release",
                 "autopilot", "timeout", "screenshot", "dump", "expect", "tolerance", "comment", "deliver",
                 "log", "active", "fields:", "::", "."}
    write_dict("script", [("steps", step_keys), ("component types", types), ("fields", fields),
                          ("operations", ops), ("keys", tags), ("numbers", EDGE_NUMBERS), ("JSON", JSON_WORDS)])
    vast = source_words(r'"([A-Za-z]+)"', "engine/ads/VastDocument.cpp")
    write_dict("vast", [("elements and attributes", vast),
                        ("XML", ["<?xml version=\"1.0\"?>", "<![CDATA[", "]]>", "&amp;", "&lt;", "&#x0;",
                                 "<!--", "-->", "<!DOCTYPE", "</", "/>", "=\"", "image/png", "image/jpeg",
                                 "video/mp4", "4.0", "00:00:15", "00:00:05.000", "25%", "100%", "http://",
                                 "https://", "start", "complete", "skip", "closeLinear"])])
    write_dict("creative", [("PNG", [b"\x89PNG\r\n\x1a\n", b"IHDR", b"IDAT", b"IEND", b"PLTE", b"tRNS", b"gAMA",
                                     b"\x00\x00\x10\x00", b"\x7f\xff\xff\xff"]),
                            ("JPEG", [b"\xff\xd8\xff", b"\xff\xc0", b"\xff\xc2", b"\xff\xc4", b"\xff\xdb",
                                      b"\xff\xda", b"\xff\xd9", b"\xff\xdd", b"JFIF\x00", b"Exif\x00"])])
    write_dict("push", [("message", ["from", "data", "dataString", "timberhaul-server", "/topics/all"]),
                        ("numbers", EDGE_NUMBERS), ("JSON", JSON_WORDS)])
    write_dict("store", [("file header", [b"SQLite format 3\x00", b"\x02\x00", b"\x10\x00", b"\x00\x01",
                                          b"\x01\x01", b"\x02\x02", b"\x40\x20\x20", b"\x00\x00\x00\x01",
                                          b"\x00\x00\x00\x02", b"\x00\x00\x00\x03", b"\xff\xff\xff\xff"]),
                         ("b-tree pages", [b"\x02", b"\x05", b"\x0a", b"\x0d", b"\x00\x00"]),
                         ("schema", [SCHEMA, "table", "index", "prefs", "sqlite_autoindex_prefs_1",
                                     "CREATE TABLE", "CREATE INDEX", "CREATE TRIGGER", "WITHOUT ROWID",
                                     "key", "value"]),
                         ("keys", tags | set(PLAYED))])
    write_dict("http", [("escapes", ["\\", "\n", "\r\n", "\t", "\x00", "\x1b", "\x7f", "\\x", "\\u",
                                     "... (cut: ", " bytes in all)"]),
                        ("UTF-8 edges", [b"\xc2\x80", b"\xc2\x9f", b"\xe2\x80\xa8", b"\xe2\x80\xa9",
                                         b"\xed\xa0\x80", b"\xf4\x8f\xbf\xbf", b"\xf4\x90\x80\x80",
                                         b"\xc0\xaf", b"\xef\xbb\xbf", "ı", "ş", "ğ"]),
                        ("answers", ["recorded as #", "queued", "<html>", "<br />", "HTTP/1.1 200 OK",
                                     "Content-Type: text/plain"])])
    write_dict("form", [("separators", ["&", "=", "+", "%", "%20", "%26", "%3D", "%2B", "%25", "%0A", "%00"]),
                        ("UTF-8 edges", ["%C2%80", "%DF%BF", "%E0%A0%80", "%ED%9F%BF", "%ED%A0%80", "%EF%BF%BF",
                                         "%F0%90%80%80", "%F4%8F%BF%BF", "%F4%90%80%80", "%C0%AF", "%C1%BF",
                                         "%E0%9F%BF", "%F0%8F%BF%BF", "%C4%B1", "%C5%9F"]),
                        ("fields", ["driverName", "companyName", "recipient", "unit", "format", "keywords",
                                    "/topics/all"])])


if __name__ == "__main__":
    dictionaries()
    scenes()
    templates()
    settings()
    push()
    scripts()
    store()
    http()
