#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""kvo.view without a browser: its HTML is kvo_visu.html (beside the module) in a frame with
sandbox="allow-scripts", its srcdoc the file with the state block #kvo-state that the link
gives; its link goes back through replay(link=...) and picture(link=...) to the same state as the
arguments; q= in radians is start_deg= in degrees; the refusals; and a module folder without the
page raises FileNotFoundError at kvo.view() that says how to get it, before any frame is shown;
cmake --install puts the page in share/kvo-visu/ under the prefix, where the installed module
finds it. The environment gives PYTHONPATH, the
folder holding the module and kvo_visu.html, KVO_CMAKE and KVO_BUILD_DIR."""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

import kvo

FOLDER = os.path.dirname(kvo.__file__)
PAGE = os.path.join(FOLDER, "kvo_visu.html")
START = [0, 60, -90, 0, 30, 0]

# (view's arguments, replay's for the same state)
STATES = [
    ({}, {"keys": ""}),
    ({"keys": "x*3 Left 2 +*4"}, {"keys": "x*3 Left 2 +*4"}),
    ({"keys": ["y", "y", "Z"], "start_deg": START, "dql_deg": 2},
     {"keys": "y y Z", "start_deg": START, "dql_deg": 2}),
    ({"keys": "t r", "start_deg": START + [25], "dql_deg": 0.75},
     {"keys": "t r", "start_deg": START + [25], "dql_deg": 0.75}),
    ({"keys": "x", "q": np.radians(START)}, {"keys": "x", "start_deg": START}),
]


def frame_of(view):
    """The frame's attributes, and its srcdoc unescaped."""
    h = view._repr_html_()
    m = re.fullmatch(r'<iframe ([^>]*)></iframe>', h, re.S)
    attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(1)))
    return attrs, html.unescape(attrs.pop("srcdoc"))


class View(unittest.TestCase):
    def test_the_frame_is_the_one_file_with_the_state(self):
        with open(PAGE, encoding="utf-8") as f:
            page = f.read()
        for kw, _ in STATES:
            with self.subTest(kw=kw):
                v = kvo.view(**kw)
                attrs, doc = frame_of(v)
                self.assertEqual(attrs["sandbox"], "allow-scripts")
                self.assertEqual((attrs["width"], attrs["height"]), ("760", "680"))
                fragment = v.link.split("#", 1)[1]
                state = f'<script type="text/plain" id="kvo-state">{fragment}</script>'
                self.assertEqual(doc, page.replace("<head>", "<head>\n" + state, 1))
                self.assertTrue(v.link.startswith("file://") and
                                v.link.split("#")[0].endswith("/kvo_visu.html"))
        attrs, _ = frame_of(kvo.view(width=400, height=300))
        self.assertEqual((attrs["width"], attrs["height"]), ("400", "300"))

    def test_the_link_goes_back_to_the_same_state(self):
        for kw, same in STATES:
            with self.subTest(kw=kw):
                link = kvo.view(**kw).link
                self.assertEqual(kvo.replay(link=link), kvo.replay(**same))
                # The part after '#' alone, as a bare fragment, is the same link.
                self.assertEqual(kvo.replay(link=link.split("#", 1)[1]), kvo.replay(**same))
        link = kvo.view("x*3 2 +*4", START, 2).link
        self.assertTrue(np.array_equal(kvo.picture(link=link),
                                       kvo.picture("x*3 2 +*4", START, 2)))
        self.assertEqual(kvo.replay(link=link, trace=True),
                         kvo.replay("x*3 2 +*4", START, 2, trace=True))

    def test_the_links_the_page_writes(self):
        # As the page's "Lien vers cet état" gives them: escapes, empty parameters, an address.
        rows = [("http://127.0.0.1:8047/#keys=x*2%20Left&dql=2.5&", {"keys": "x*2 Left", "dql_deg": 2.5}),
                ("about:srcdoc#keys=&from=0,60,-90,0,30,0,25", {"keys": "", "start_deg": START + [25]}),
                ("keys=%2B*3", {"keys": "+*3"})]
        for link, same in rows:
            with self.subTest(link=link):
                self.assertEqual(kvo.replay(link=link), kvo.replay(**same))

    def test_refusals(self):
        rows = [
            (TypeError, "not both", lambda: kvo.view(start_deg=START, q=np.radians(START))),
            (ValueError, "unknown key name", lambda: kvo.view("x w")),
            (ValueError, "out of range", lambda: kvo.view(width=0)),
            (TypeError, "whole number", lambda: kvo.view(height=2.5)),
            (ValueError, "dql", lambda: kvo.view(dql_deg=0.1)),
            (ValueError, "q:", lambda: kvo.view(q=[0, 1])),
            (TypeError, "keys cannot be given with it", lambda: kvo.replay("x", link="#keys=y")),
            (TypeError, "start_deg cannot be given with it",
             lambda: kvo.picture(start_deg=START, link="#keys=y")),
            (TypeError, "needs the keys", lambda: kvo.replay()),
            (TypeError, "link: expected", lambda: kvo.replay(link=3)),
            (ValueError, "unknown parameter", lambda: kvo.replay(link="#keys=x&size=2")),
            (ValueError, "given twice", lambda: kvo.replay(link="#keys=x&keys=y")),
            (ValueError, "escape", lambda: kvo.replay(link="#keys=x%2")),
            (ValueError, "not a finite number", lambda: kvo.replay(link="#dql=1,5")),
            (ValueError, "unknown key name", lambda: kvo.replay(link="#keys=x%20w")),
        ]
        for error, said, call in rows:
            with self.subTest(said=said):
                with self.assertRaisesRegex(error, said):
                    call()

    def test_installed_beside_the_module(self):
        # cmake --install into a user's ~/.local: the installed module shows the page installed
        # in ~/.local/share/kvo-visu/.
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home)
            env.pop("PYTHONPATH")
            subprocess.run([os.environ["KVO_CMAKE"], "--install", os.environ["KVO_BUILD_DIR"],
                            "--prefix", os.path.join(home, ".local")], check=True, env=env,
                           stdout=subprocess.DEVNULL)
            code = "import kvo; v = kvo.view('x'); print(kvo.__file__); print(v.link)"
            out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True,
                                 text=True, env=env, cwd=home).stdout.split("\n")
            self.assertTrue(out[0].startswith(home), out[0])
            installed = os.path.join(home, ".local", "share", "kvo-visu", "kvo_visu.html")
            self.assertEqual(out[1], "file://" + installed + "#keys=x")
            self.assertFalse(os.path.exists(os.path.join(os.path.dirname(out[0]), "kvo_visu.html")))
            with open(installed, "rb") as a, open(PAGE, "rb") as b:
                self.assertEqual(a.read(), b.read())

    def test_without_the_page_a_clear_error(self):
        # The module and its drawing library in a folder of their own, without kvo_visu.html.
        with tempfile.TemporaryDirectory() as d:
            for name in os.listdir(FOLDER):
                if name.endswith(".so"):
                    shutil.copy(os.path.join(FOLDER, name), d)
            code = ("import kvo\n"
                    "print(kvo.replay('x')['count'])\n"
                    "try:\n    kvo.view('x')\n"
                    "except FileNotFoundError as e:\n    print(e)\n")
            out = subprocess.run([sys.executable, "-c", code], env=dict(os.environ, PYTHONPATH=d),
                                 capture_output=True, text=True, check=True).stdout
        self.assertIn("kvo_visu.html", out)
        self.assertIn("scripts/web.sh", out)
        self.assertIn(d, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
