"""The game's picture table, game/pictures.def, as the tests read it: one row per picture with
its field name, file, loader, colour key and the name its shutdown line gives it."""

import collections
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "game", "pictures.def")

PictureRow = collections.namedtuple("PictureRow", "slot path loader colour_key shutdown_name")

_ROW = re.compile(r'^PICTURE\((\w+),\s*"([^"]+)",\s*(\w+),\s*(\w+),\s*"([^"]+)"\)')


def pictures():
    """The rows in load order."""
    with open(TABLE) as f:
        return [PictureRow(*match.groups()) for match in map(_ROW.match, f) if match]
