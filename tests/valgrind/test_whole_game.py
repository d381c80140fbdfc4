"""A whole game of the real program under valgrind's memcheck: roll until someone wins,
"Neues Spiel", play again until someone wins, then the quit button. Memcheck must report no
error and no byte definitely lost."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import mox_e2e as e2e  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The game keeps its place as data/MOX.exe, so the harness starts it as always; the script in
# its place hands the real program to valgrind in the same process.
WRAPPER = """#!/bin/sh
exec valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \\
  --show-leak-kinds=definite --errors-for-leak-kinds=definite --track-origins=yes \\
  --num-callers=30 --suppressions={suppressions} --log-file={log} "$(dirname "$0")/MOX.real"
"""


class WholeGameUnderValgrind(e2e.GameTest):

    def test_two_games_then_quit(self):
        game = self.game()
        log = os.path.join(game.tmp, "memcheck.log")
        os.rename(game.path("data/MOX.exe"), game.path("data/MOX.real"))
        game.write("data/MOX.exe", WRAPPER.format(
            suppressions=os.path.join(HERE, "system.supp"), log=log))
        os.chmod(game.path("data/MOX.exe"), 0o755)

        game.start()
        game.expect(e2e.STARTUP_LINES, timeout=120)
        game.window(timeout=120)
        self.play_until_won(game)
        game.click(e2e.NEW_GAME_BUTTON)
        game.expect(["Neues Spiel", "Player 1 aufs Startfeld gesetzt",
                     "Player 2 aufs Startfeld gesetzt"])
        self.play_until_won(game)
        game.click(e2e.QUIT_BUTTON)
        game.expect(e2e.SHUTDOWN_LINES)
        self.assertEqual(game.rest_of_output(), [])
        code = game.wait(timeout=300)

        with open(log) as f:
            report = f.read()
        self.assertEqual(code, 0, report)
        self.assertRegex(report, r"ERROR SUMMARY: 0 errors", report)
        self.assertIsNone(re.search(r"definitely lost: [1-9]", report), report)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} STAGED_GAME_FOLDER [unittest args]")
    e2e.STAGE_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
