#!/usr/bin/env python3
"""The layering check on small trees: it passes a sound one and names each kind of fault."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import layering_check  # noqa: E402


def make_tree(root, files):
    for name in layering_check.MAY_USE:
        (root / name).mkdir()
        (root / name / "CMakeLists.txt").write_text(f"add_library(quorvel_{name} STATIC)\n")
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)


class LayeringCheckTest(unittest.TestCase):
    def faults(self, files):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(pathlib.Path(tmp), files)
            return layering_check.check(pathlib.Path(tmp))

    def test_cases(self):
        cases = [
            ("downward includes and links", {
                "session/engine.cpp": '#include "session/engine.h"\n#include "guidance/x.h"\n'
                                      '#include "model/y.h"\n#include <QObject>\n',
                "session/CMakeLists.txt": "target_link_libraries(quorvel_session PUBLIC\n"
                                          "  quorvel_host quorvel_guidance Qt6::Core)\n",
                "app/main.cpp": '#include "main_window/w.h"\n#include "settings_window/s.h"\n',
            }, []),
            ("an upward include", {
                "guidance/player.h": '#pragma once\n\n#include "session/session_ports.h"\n',
            }, ["guidance/player.h:3: guidance may not include session/"]),
            ("a sibling window", {
                "stats_window/page.cpp": '#include "settings_window/tab.h"\n',
            }, ["stats_window/page.cpp:1: stats_window may not include settings_window/"]),
            ("an upward link", {
                "guidance/CMakeLists.txt": "target_link_libraries(quorvel_guidance PUBLIC "
                                           "quorvel_model quorvel_session)\n",
            }, ["guidance/CMakeLists.txt: quorvel_guidance may not link quorvel_session"]),
            ("a library with no layer", {
                "gadgets/CMakeLists.txt": "add_library(quorvel_gadgets STATIC)\n",
            }, ["gadgets/: a library with no place in the layers; add it to MAY_USE"]),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                found = self.faults(files)
                self.assertEqual(len(found), len(expected), found)
                for fault, start in zip(found, expected):
                    self.assertTrue(fault.startswith(start), (fault, start))


if __name__ == "__main__":
    unittest.main()
