#!/usr/bin/python3
"""Writes the page of the browser build into the site folder, beside the compiled game:
index.html with the launcher's dialog read from launcher/MOX_Start.rc (through the resource
compiler's own parser), the dialog's picture, the manifest with the game's icons, and the
service worker that keeps every file of the site for offline starts; beside each file that
shrinks, its gzip and Brotli forms (.gz, .br) for servers that send them as they are, and the
digest of the board the game was built with (board-digest.txt), which the online server
compares with its own at start.

Every script and style sheet, the compiled game's among them, gets a name with its content's
hash, so that a page only ever meets the files of its own build.

Usage: emit_site.py MOX_ROOT SITE_FOLDER GAME_FOLDER [CLOSURE_COMPILER]
(with Closure Compiler's program, the page's scripts are minified by it)
"""

import hashlib
import html
import json
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zlib


HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "page")

# The places on the board the page's keys act on, by their names in game/board_layout.h.
BOARD_PLACES = {"dieButton": "kDieButton", "newGameButton": "kNewGameButton", "quitButton": "kQuitButton"}
STRUCT_FIELDS = {"Area": ("x", "y", "width", "height"),
                 "SheetCells": ("width", "height", "player1Row", "player2Row")}


def board_layout(root):
    """The board's size and the rectangles of BOARD_PLACES, read from game/board_layout.h so
    that the page's keys hit what the game's clicks hit."""
    with open(os.path.join(root, "game", "board_layout.h"), encoding="utf-8") as f:
        header = f.read()
    numbers = {name: int(value) for name, value in re.findall(r"\b(k\w+) = (-?\d+)\b", header)}
    records = {}
    for kind, name, values in re.findall(r"inline constexpr (\w+) (k\w+)\{([^}]*)\};", header):
        if kind not in STRUCT_FIELDS:
            continue
        record = {}
        for field, value in zip(STRUCT_FIELDS[kind], (v.strip() for v in values.split(","))):
            if re.fullmatch(r"-?\d+", value):
                record[field] = int(value)
            elif "." in value:
                other, member = value.split(".")
                record[field] = records[other][member]
            else:
                record[field] = numbers[value]
        records[name] = record
    layout = {"width": numbers["kWindowWidth"], "height": numbers["kWindowHeight"]}
    layout.update({key: records[name] for key, name in BOARD_PLACES.items()})
    return layout


def board_places_css(layout):
    """The board's places as shares of the board (--die-left, --die-top, …), for what the page
    lays over them."""
    area = layout["dieButton"]
    return ";".join("--die-%s:%.4f%%" % (name, 100 * value / whole) for name, value, whole in (
        ("left", area["x"], layout["width"]), ("top", area["y"], layout["height"]),
        ("width", area["width"], layout["width"]), ("height", area["height"], layout["height"])))


def constant(root, header, name):
    """An integer constant as a C++ header states it (`kName = 64`, `kName = 1, kOther = 6`)."""
    with open(os.path.join(root, header), encoding="utf-8") as f:
        return int(re.search(r"\b%s = (-?\d+)\b" % name, f.read()).group(1))


def name_limit(root):
    """The longest name data/player.dat takes, in bytes, from common/player_name.h."""
    return constant(root, "common/player_name.h", "kPlayerNameBytes")


def hash_digits(root):
    """The hex digits of the content hash in a versioned file name, as the server tells them."""
    return constant(root, "server/static_files.h", "kNameHashDigits")


# The facts the page's scripts share with the game and the server, each read from the one
# header that states it: (key in window.MoxFacts, header, constant).
FACT_CONSTANTS = (
    ("lowestFace", "rules/rules.h", "kLowestFace"),
    ("highestFace", "rules/rules.h", "kHighestFace"),
    ("mostRolls", "rules/rules.h", "kMostRolls"),
    ("goalField", "rules/board.h", "kGoalIndex"),
    ("nameBytes", "common/player_name.h", "kPlayerNameBytes"),
    ("closedSeatTakenElsewhere", "server/peer.h", "kClosedSeatTakenElsewhere"),
    ("closedRoomRemoved", "server/peer.h", "kClosedRoomRemoved"),
)
FACT_HEADERS = sorted({header for _, header, _ in FACT_CONSTANTS} | {"common/win1252.cpp"})


def facts_script(root):
    """facts.js: window.MoxFacts, loaded before the page's other scripts, with FACT_CONSTANTS,
    Windows-1252's characters of the bytes 0x80 to 0x9F (common/win1252.cpp's table) and where
    the module keeps data/player.dat (common/file_names.h, web/storage_web.js)."""
    facts = {key: constant(root, header, name) for key, header, name in FACT_CONSTANTS}
    with open(os.path.join(root, "common", "win1252.cpp"), encoding="utf-8") as f:
        table = re.search(r"kHighControls\[32\] = \{([^}]*)\}", f.read()).group(1)
    points = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", table)]
    assert len(points) == 32, "common/win1252.cpp: the table of 0x80 to 0x9F has 32 entries"
    facts["win1252High"] = "".join(chr(p) for p in points)
    # Where the module keeps data/player.dat, so that the page reads the last names without it.
    with open(os.path.join(root, "common", "file_names.h"), encoding="utf-8") as f:
        facts["playersFile"] = re.search(r'kPlayersPath\[\] = "([^"]+)"', f.read()).group(1)
    with open(os.path.join(root, "web", "storage_web.js"), encoding="utf-8") as f:
        facts["gameFolder"] = re.search(r"var MOX_FOLDER = '([^']+)'", f.read()).group(1)
    return ("// The facts the page shares with the game and the server, written by the build from "
            "their C++ headers.\n'use strict';\nwindow.MoxFacts = Object.freeze(%s);\n"
            % json.dumps(facts)).encode("utf-8")


def read_resources(root):
    sys.path.insert(0, os.path.join(root, "platform"))
    import rc_compile
    script = rc_compile.Script(os.path.join(root, "launcher", "MOX_Start.rc"))
    return rc_compile.parse(script), script.names


def text(data):
    return data.decode("cp1252")


def with_access_key(label):
    """A resource text's & marks its access key: (HTML with the key underlined, the key)."""
    if "&" not in label:
        return html.escape(label), ""
    before, after = label.split("&", 1)
    return html.escape(before) + "<u>" + html.escape(after[0]) + "</u>" + html.escape(after[1:]), after[0].lower()


def box(x, y, cx, cy):
    """A control's rectangle in dialog units, which page.css turns into CSS pixels."""
    return "--x:%d;--y:%d;--w:%d;--h:%d" % (x, y, cx, cy)


def label_for(control, edits):
    """The edit field a static text labels: the one on its line to its right."""
    _, _, _, x, y, cx, cy, _ = control
    for edit in edits:
        ex, ey, ecy = edit[3], edit[4], edit[6]
        if ex >= x + cx and ey < y + cy and y < ey + ecy:
            return edit[2]
    return None


def control_ids(names):
    """Each control's element id: its name in launcher/resource.h."""
    return {value: name for name, value in names.items() if name.startswith("IDC_")}


def reading_order(controls, edits):
    """Each control's place as the dialog reads, line by line and left to right, a label on
    its field's line: the order of the one-column form, where a label stands above its field."""
    def line(control):
        target = label_for(control, edits) if control[0] == "Text" else None
        y = next(e[4] for e in edits if e[2] == target) if target else control[4]
        return (y, control[3])
    ranked = sorted(range(len(controls)), key=lambda i: line(controls[i]))
    return [ranked.index(i) for i in range(len(controls))]


def controls_html(dialog, names, limit):
    disabled = names["WS_DISABLED"]
    ids = control_ids(names)
    edits = [c for c in dialog["controls"] if c[0] == "Edit"]
    order = reading_order(dialog["controls"], edits)
    out = []
    for control, place in zip(dialog["controls"], order):
        kind, label, res, x, y, cx, cy, style = control
        where = box(x, y, cx, cy) + ";--order:%d" % place
        if kind == "Edit":
            # The first field focused by the browser as it draws the page, not by a script that
            # would lay the page out at once to do it.
            first = control is edits[0]
            out.append('<input type="text" id="%s" style="%s" maxlength="%d" autocomplete="off" spellcheck="false"%s>' % (
                ids[res], where, limit, " autofocus" if first else ""))
        elif kind == "Button":
            out.append('<button type="button" id="%s" style="%s"%s>%s</button>' % (
                ids[res], where, " disabled" if style & disabled else "", html.escape(text(label))))
        else:
            target = label_for(control, edits)
            tag = 'label for="%s"' % ids[target] if target else "span"
            out.append('<%s class="text" id="%s" style="%s">%s</%s>' % (
                tag, ids.get(res, "c%d" % res), where, html.escape(text(label)), tag.split()[0]))
    return "\n      ".join(out)


def dialog_size(dialog):
    _, _, cx, cy = dialog["rect"]
    return "--du-w:%d;--du-h:%d" % (cx, cy)


def write_page(root, site):
    resources, names = read_resources(root)
    dialogs = {d["id"]: d for d in resources["dialogs"]}
    launcher, about = dialogs[names["IDD_LAUNCHER"]], dialogs[names["IDD_ABOUT"]]
    entry, key = with_access_key(text(resources["strings"][names["IDS_ABOUT_ENTRY"]]))
    about_texts = "\n        ".join('<p style="%s">%s</p>' % (box(*c[3:7]), html.escape(text(c[1])))
                                   for c in about["controls"] if c[0] == "Text")
    about_button = next(c for c in about["controls"] if c[0] == "Button")
    fields = {
        "CAPTION": html.escape(text(launcher["caption"])),
        "LAUNCHER_SIZE": dialog_size(launcher),
        "CONTROLS": controls_html(launcher, names, name_limit(root)),
        "MENU_ENTRY": entry,
        "MENU_KEY": key,
        "ABOUT_CAPTION": html.escape(text(about["caption"])),
        "ABOUT_SIZE": dialog_size(about),
        "ABOUT_TEXTS": about_texts,
        "ABOUT_BUTTON": '<button type="submit" value="ok" style="%s" autofocus>%s</button>' % (
            box(*about_button[3:7]), html.escape(text(about_button[1]))),
        # Dialog units in CSS pixels, as the desktop layer counts them.
        "PAGE_UNITS": "--unit-x:%s;--unit-y:%s;--font-pt:%s;--launcher-w:%d;--launcher-h:%d" % (
            launcher["units"][0], launcher["units"][1], launcher["font"], launcher["rect"][2], launcher["rect"][3]),
        "BOARD_LAYOUT": json.dumps(board_layout(root), separators=(",", ":")),
    }
    fields["PAGE_UNITS"] += ";" + board_places_css(board_layout(root))
    with open(os.path.join(PAGE, "index.html"), encoding="utf-8") as f:
        page = f.read()
    for name, value in fields.items():
        page = page.replace("{{%s}}" % name, value)
    write(os.path.join(site, "index.html"), page.encode("utf-8"))

    # The dialog's picture, from the pixels the resource compiler decoded.
    bitmap = next(b for b in resources["BITMAP"] if b[0] == names["IDB_BACKGROUND"])
    _, size, pixels, depth = bitmap
    write(os.path.join(site, "background.png"), png(size, pixels, depth))


def png(size, pixels, depth):
    """A PNG of RGB (depth 3) or RGBA (depth 4) rows: the standard library writes it, so the
    site needs no imaging module."""
    width, height = size
    stride = width * depth
    rows = b"".join(b"\0" + pixels[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2 if depth == 3 else 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def write(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


# The icons the page and the manifest name; the large ones only for installing, so the
# service worker leaves them to the browser.
PAGE_ICONS = (48, 128, 256)
INSTALL_ICONS = (192, 512)
MASKABLE_ICON = "mox-maskable-512.png"
# The compiled game's files, as the loader (page/loading.js) fetches them.
GAME_FILES = {"js": "mox.js", "wasm": "mox.wasm", "data": "mox.data"}
# Scripts written into the page itself: the dialog's form is decided before the first paint.
INLINE_SCRIPTS = {"shape.js": "/*{{SHAPE_SCRIPT}}*/"}


def summary(root):
    """The game's one-line German description, as the desktop's app catalogue gives it."""
    tree = ElementTree.parse(os.path.join(root, "dist", "de.tolomax.mox.metainfo.xml"))
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    return next(e.text for e in tree.getroot().iter("summary") if e.get(lang) == "de")


def write_icons_and_manifest(root, site):
    icons = []
    for size in PAGE_ICONS + INSTALL_ICONS:
        name = "mox-%d.png" % size
        shutil.copyfile(os.path.join(root, "dist", "icons", name), os.path.join(site, name))
        icons.append({"src": name, "sizes": "%dx%d" % (size, size), "type": "image/png"})
    shutil.copyfile(os.path.join(root, "dist", "icons", MASKABLE_ICON), os.path.join(site, MASKABLE_ICON))
    icons.append({"src": MASKABLE_ICON, "sizes": "512x512", "type": "image/png", "purpose": "maskable"})
    manifest = {
        "name": "MOX ~ Das Tolomax",
        "short_name": "MOX",
        "description": summary(root),
        "lang": "de",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": "#c0c0c0",
        "theme_color": "#000080",
        "icons": icons,
    }
    write(os.path.join(site, "manifest.webmanifest"), json.dumps(manifest, indent=2, ensure_ascii=False).encode("utf-8"))


def versioned_name(name, data, digits):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:digits], ext)


def minified(compiler, source):
    """A page script made small, its names outside its own scope left as they are."""
    return subprocess.run([compiler, "--compilation_level", "SIMPLE_OPTIMIZATIONS", "--language_in",
                           "ECMASCRIPT_2021", "--language_out", "ECMASCRIPT_2021", "--warning_level", "QUIET"],
                          input=source, stdout=subprocess.PIPE, check=True).stdout


def write_versioned(root, site, game, compiler=None):
    """The game's files, the page's scripts and styles and facts.js under names with their
    hash; the page and the loader name them so."""
    digits = hash_digits(root)
    names = {}
    for key, name in GAME_FILES.items():
        with open(os.path.join(game, name), "rb") as f:
            data = f.read()
        names[name] = versioned_name(name, data, digits)
        write(os.path.join(site, names[name]), data)
    game_files = {key: names[name] for key, name in GAME_FILES.items()}
    game_files["bytes"] = sum(os.path.getsize(os.path.join(game, n)) for n in GAME_FILES.values())
    scripts = {}
    inline = {}
    for name in sorted(os.listdir(PAGE)):
        if name == "sw.js" or not name.endswith((".js", ".css")):
            continue
        with open(os.path.join(PAGE, name), "rb") as f:
            scripts[name] = f.read()
    scripts["facts.js"] = facts_script(root)
    for name, data in sorted(scripts.items()):
        data = data.replace(b"/*{{GAME_FILES}}*/{}", json.dumps(game_files).encode())
        if compiler and name.endswith(".js"):
            data = minified(compiler, data)
        if name in INLINE_SCRIPTS:
            inline[INLINE_SCRIPTS[name]] = data.decode("utf-8").strip()
            continue
        names[name] = versioned_name(name, data, digits)
        write(os.path.join(site, names[name]), data)
    page_path = os.path.join(site, "index.html")
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    for placeholder, script in inline.items():
        page = page.replace(placeholder, script)
    for name, versioned in names.items():
        page = page.replace('"%s"' % name, '"%s"' % versioned)
    write(page_path, page.encode("utf-8"))


def write_service_worker(root, site):
    for name in os.listdir(PAGE):
        if name not in ("index.html", "sw.js") and not name.endswith((".js", ".css")):
            shutil.copyfile(os.path.join(PAGE, name), os.path.join(site, name))
    files = sorted(n for n in os.listdir(site) if n != "sw.js" and not n.endswith(".tmp") and
                   os.path.isfile(os.path.join(site, n)))
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    install_only = ["mox-%d.png" % size for size in PAGE_ICONS[1:] + INSTALL_ICONS] + [MASKABLE_ICON]
    kept = [n for n in files if n not in install_only]
    with open(os.path.join(PAGE, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("{{VERSION}}", digest.hexdigest()[:16]).replace(
        "{{FILES}}", json.dumps(["./"] + kept)).replace("{{HASH_DIGITS}}", str(hash_digits(root)))
    write(os.path.join(site, "sw.js"), worker.encode("utf-8"))


# The compressed forms the server may send instead of a file, by suffix; a form is kept where it
# saves at least this share of the file (PNG and JPEG barely shrink: sent as they are).
COMPRESSED_SUFFIXES = (".gz", ".br")
WORTH_COMPRESSING = 0.05


def compressed_forms(data):
    """The file's gzip and Brotli forms, made once here so that no server compresses per request;
    Brotli by Debian's brotli program, left out where it is not installed."""
    forms = {".gz": gzip.compress(data, 9, mtime=0)}
    brotli = shutil.which("brotli")
    if brotli:
        forms[".br"] = subprocess.run([brotli, "-q", "11", "-c"], input=data, stdout=subprocess.PIPE,
                                      check=True).stdout
    return forms


def write_compressed(site):
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not os.path.isfile(path) or name.endswith(COMPRESSED_SUFFIXES):
            continue
        with open(path, "rb") as f:
            data = f.read()
        for suffix, packed in compressed_forms(data).items():
            if len(packed) <= len(data) * (1 - WORTH_COMPRESSING):
                write(path + suffix, packed)


BOARD_DIGEST_FILE = "board-digest.txt"
BOARD_FILES = ("kTrackPath", "kRedFieldsPath", "kBlueFieldsPath")


def fnv1a64(data, value=0xcbf29ce484222325):
    for byte in data:
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return value


def board_digest(root):
    """FNV-1a 64 over the track, red and blue fields (common/file_names.h), each as its byte
    count in decimal, a colon and its bytes: the digest server/board_digest.cpp computes."""
    with open(os.path.join(root, "common", "file_names.h"), encoding="utf-8") as f:
        names = dict(re.findall(r'constexpr char (k\w+)\[\] = "([^"]+)";', f.read()))
    value = 0xcbf29ce484222325
    for key in BOARD_FILES:
        with open(os.path.join(root, names[key]), "rb") as f:
            data = f.read()
        value = fnv1a64(b"%d:" % len(data) + data, value)
    return "%016x" % value


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write(__doc__.split("\n\n")[-1].strip() + "\n")
        return 2
    root, site, game = argv[1], argv[2], argv[3]
    compiler = argv[4] if len(argv) == 5 else None
    # The folder holds this build's files alone, so the service worker keeps no others.
    os.makedirs(site, exist_ok=True)
    for name in os.listdir(site):
        if os.path.isfile(os.path.join(site, name)):
            os.remove(os.path.join(site, name))
    write_page(root, site)
    write_icons_and_manifest(root, site)
    write_versioned(root, site, game, compiler)
    write_service_worker(root, site)
    write_compressed(site)
    write(os.path.join(site, BOARD_DIGEST_FILE), (board_digest(root) + "\n").encode())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
