"""A PostgreSQL cluster of the tests' own: initdb into a temporary folder (as nobody when run as
root, since initdb refuses root), a unix socket only, no TCP; stopped and removed at the end."""

import glob
import os
import pwd
import shutil
import subprocess
import tempfile
import unittest


def postgres_bin():
    """The folder of initdb and pg_ctl, or None where PostgreSQL is not installed."""
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    return os.path.dirname(found[-1]) if found else None


class ThrowawayPostgres:
    def __init__(self):
        self.bin = postgres_bin()
        self.dir = None

    def _as_owner(self, command):
        if os.geteuid() == 0:
            return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        return command

    def _run(self, *command):
        subprocess.run(self._as_owner([os.path.join(self.bin, command[0])] + list(command[1:])),
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=self.dir)

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="mox-pg-")
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.dir, nobody.pw_uid, nobody.pw_gid)
        self.data = os.path.join(self.dir, "data")
        self._run("initdb", "--no-sync", "-A", "trust", "-U", "mox", "-D", self.data)
        self.user = "mox"
        self.resume()
        return self

    def resume(self):
        """Starts the cluster (again)."""
        self._run("pg_ctl", "-w", "-D", self.data, "-l", os.path.join(self.dir, "log"), "-o",
                  f"-k {self.dir} -c listen_addresses='' -c fsync=off", "start")

    def pause(self):
        """Stops the cluster at once, as a crash would; resume() starts it again."""
        self._run("pg_ctl", "-w", "-D", self.data, "-m", "immediate", "stop")

    def uri(self):
        return f"postgresql:///postgres?host={self.dir}&user={self.user}"

    def sql(self, statement):
        """The rows of one statement, as lists of text."""
        out = subprocess.run([os.path.join(self.bin, "psql"), "-X", "-At", "-F", "|", "-h", self.dir,
                              "-U", self.user, "-d", "postgres", "-c", statement],
                             check=True, capture_output=True, text=True).stdout
        return [line.split("|") for line in out.splitlines()]

    def stop(self):
        if not self.dir:
            return
        try:
            self.pause()
        except subprocess.CalledProcessError:
            pass
        shutil.rmtree(self.dir, True)
        self.dir = None


@unittest.skipUnless(postgres_bin(), "PostgreSQL's programs are missing (Debian's postgresql)")
class WithPostgres:
    """A test class's own throwaway database (self.pg), started once for all its tests."""

    @classmethod
    def setUpClass(cls):
        cls.pg = ThrowawayPostgres().start()

    @classmethod
    def tearDownClass(cls):
        cls.pg.stop()
