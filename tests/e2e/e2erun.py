"""Runs end-to-end tests as `python -m unittest -v NAMES...` does, and under every
test that fails names the pictures and logs it leaves in artifacts/, so the
failure can be looked at from the output alone.

Exits 0 when every test passed, 77 when every test skipped and none failed
(CTest's SKIP_RETURN_CODE), 1 otherwise.
"""

import re
import shutil
import sys
import time
import unittest

import desktop


class NamingResult(unittest.TextTestResult):
    def startTest(self, test):
        self._since = max(desktop.WRITTEN.values(), default=-1)
        super().startTest(test)

    def _name_artifacts(self, test):
        """Copies what the test wrote, and the desktops' logs, to a folder of their
        own beside them, which a run of the test again does not overwrite."""
        since = getattr(self, "_since", -1)
        written = [p for p, when in desktop.WRITTEN.items() if when > since and p.suffix != ".log"]
        logs = [p for p in desktop.WRITTEN if p.suffix == ".log"]
        kept = []
        for path in written + logs:
            name = re.sub(r"[^A-Za-z0-9_.-]+", "_", test.id().rsplit(".", 1)[-1]).strip("_")[:80]
            folder = path.parent / "failed" / f"{time.strftime('%H%M%S')}-{name}"
            try:
                folder.mkdir(parents=True, exist_ok=True)
                kept.append(shutil.copy2(path, folder))
            except OSError:
                kept.append(path)
        if kept:
            self.stream.writeln("\nartifacts of this failure:")
            for path in kept:
                self.stream.writeln(f"  {path}")
            self.stream.flush()

    def addError(self, test, err):
        super().addError(test, err)
        self._name_artifacts(test)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._name_artifacts(test)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._name_artifacts(test)


def main():
    runner = unittest.TextTestRunner(resultclass=NamingResult, verbosity=2)
    result = unittest.main(module=None, testRunner=runner, exit=False).result
    if not result.wasSuccessful():
        return 1
    # A class skipped in its setUpClass runs no test and leaves a skip that is not one.
    ran = result.testsRun - sum(isinstance(test, unittest.TestCase) for test, _ in result.skipped)
    return 77 if result.skipped and ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
