#!/usr/bin/env python3
"""The tree checks of scripts/ (check-layers, check-file-length, check-type-names,
check-view-boundary, check-exports) on small trees built here: each case plants a file and expects the check's exit code and the file it
names."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))


def run(script, root):
    done = subprocess.run([sys.executable, os.path.join(SCRIPTS, script), root], capture_output=True, text=True)
    return done.returncode, done.stdout


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


WIDGET = "app/features/workspace/presentation/widgets/feed/fila.h"
VIEWMODEL = "app/features/workspace/presentation/viewmodels/foto.h"
CONTROLLER = "app/features/workspace/presentation/controllers/facade.h"


class CapasTest(unittest.TestCase):
    CASES = [
        # (what, files, exit code, the file named in the output or None)
        ("core reaching a widget", {"app/core/a.h": '#include "features/workspace/presentation/widgets/feed/fila.h"\n'},
         1, "app/core/a.h:1"),
        ("a controller reaching a view-model", {CONTROLLER: "#pragma once\n" + f'#include "{VIEWMODEL[4:]}"\n'}, 1,
         CONTROLLER + ":2"),
        ("a widget reaching the controller", {"app/features/workspace/presentation/widgets/feed/b.cpp":
                                              f'#include "{CONTROLLER[4:]}"\n'}, 0, None),
        ("one folder, written without its path", {"app/core/net/b.cpp": '#include "c.h"\n', "app/core/net/c.h": ""},
         0, None),
        ("a header that is not in the tree", {"app/core/d.cpp": '#include "moc_d.cpp"\n#include "QtCore/qglobal.h"\n'},
         0, None),
        ("the desktop shell reaching a view", {"app/features/escritorio/riel.h":
                                               '#include "features/workspace/presentation/views/reglas.h"\n',
                                               "app/features/workspace/presentation/views/reglas.h": ""},
         1, "app/features/escritorio/riel.h:1"),
    ]

    def test_cases(self):
        for what, files, code, named in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                plant(root, {WIDGET: "", VIEWMODEL: "", CONTROLLER: ""})
                plant(root, files)
                status, out = run("check-layers", root)
                self.assertEqual(status, code, out)
                if named:
                    self.assertIn(named, out)


class LargoTest(unittest.TestCase):
    REASON = "// Why this file is long: one table of the wire's keys.\n"
    CASES = [
        ("801 lines", "x.cpp", "//\n" * 801, 1),
        ("800 lines", "x.cpp", "//\n" * 800, 0),
        ("801 lines with the reason in its head", "x.h", "#pragma once\n" + REASON + "//\n" * 799, 0),
        ("the reason after line 20", "x.h", "//\n" * 25 + REASON + "//\n" * 780, 1),
        ("the words without a reason", "x.h", "// Why this file is long:\n" + "//\n" * 800, 1),
        ("a build folder", "build-unity/x.cpp", "//\n" * 900, 0),
        ("not C++", "x.txt", "//\n" * 900, 0),
    ]

    def test_cases(self):
        for what, path, text, code in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                plant(root, {"app/" + path: text})
                status, out = run("check-file-length", root)
                self.assertEqual(status, code, out)
                if code:
                    self.assertIn("app/" + path, out)


class NombresDeTiposTest(unittest.TestCase):
    ONE = "namespace tolvan {\nstruct Respuesta {\n    int a;\n};\n}  // namespace tolvan\n"
    CASES = [
        # (what, files, exit code, the place named in the output or None)
        ("one name in two headers of the library",
         {"app/a/uno.h": ONE, "app/b/otro.h": "namespace tolvan {\ntemplate <typename T>\nstruct Respuesta final : B<T> {};\n}\n"},
         1, "app/b/otro.h:3"),
        ("a header and a source of the library", {"app/a/uno.h": ONE, "app/a/dos.cpp": "namespace tolvan { class Respuesta { }; }\n"},
         1, "app/a/dos.cpp:1"),
        ("the same name in another namespace",
         {"app/a/uno.h": ONE, "app/b/otro.h": "namespace tolvan::detalle {\nstruct Respuesta {};\n}\n"}, 0, None),
        ("in an unnamed namespace, a class or a function",
         {"app/a/uno.h": ONE, "app/b/otro.cpp": "namespace tolvan {\nnamespace {\nstruct Respuesta {};\n}\n"
                                                "class Vista {\n    struct Respuesta {};\n};\n"
                                                "void f() { struct Respuesta {}; }\n}\n"}, 0, None),
        ("in a comment or a string",
         {"app/a/uno.h": ONE, "app/b/otro.h": "// struct Respuesta {\nnamespace tolvan {\n"
                                              "const char* s = \"struct Respuesta {\";\n}\n"}, 0, None),
        ("a member defined out of its class", {"app/a/uno.h": ONE, "app/a/uno.cpp": "namespace tolvan {\n"
                                               "struct Respuesta::Parte {};\n}\n"}, 0, None),
        ("the Windows and the Linux host", {"host/linux/v.cpp": "namespace tolvan { class HostWindow {}; }\n",
                                            "host/win32/v.cpp": "namespace tolvan { class HostWindow {}; }\n"}, 0, None),
        ("two test programs' doubles", {"tests/uno/f.cpp": "namespace tolvan::test { struct Doble {}; }\n",
                                        "tests/dos/f.cpp": "namespace tolvan::test { struct Doble {}; }\n"}, 0, None),
        ("a test double named as a type of the library",
         {"app/a/uno.h": ONE, "tests/uno/f.cpp": "namespace tolvan {\nstruct Respuesta {};\n}\n"}, 1, "tests/uno/f.cpp:2"),
    ]

    def test_cases(self):
        for what, files, code, named in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                plant(root, files)
                status, out = run("check-type-names", root)
                self.assertEqual(status, code, out)
                if named:
                    self.assertIn(named, out)


class FronteraDeVistasTest(unittest.TestCase):
    VIEW = "app/features/workspace/presentation/views/pantalla.cpp"
    LISTA = "scripts/vistas-por-mudar.txt"
    CASES = [
        # (what, files, exit code, the text named in the output or None)
        ("a widget including the JSON library", {WIDGET: "#pragma once\n#include <nlohmann/json.hpp>\n"}, 1,
         WIDGET + ":2"),
        ("a view including the project's JSON header", {VIEW: '#include "core/json.h"\n'}, 1, VIEW + ":1"),
        ("a view naming Json", {VIEW: "void f(const tolvan::Json& m);\n"}, 1, VIEW + ":1"),
        ("Json in a comment only", {VIEW: "// Reads no Json.\n/* Json */ int x;\n"}, 0, None),
        ("a view-model naming Json", {VIEWMODEL: "#include <nlohmann/json.hpp>\nJson j;\n"}, 0, None),
        ("a listed file that reaches JSON", {VIEW: "Json j;\n", LISTA: VIEW + "\n"}, 0, None),
        ("a listed file that reaches no JSON", {VIEW: "int j;\n", LISTA: VIEW + "\n"}, 1, VIEW),
    ]

    def test_cases(self):
        for what, files, code, named in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                plant(root, {WIDGET: "#pragma once\n"})
                plant(root, files)
                status, out = run("check-view-boundary", root)
                self.assertEqual(status, code, out)
                if named:
                    self.assertIn(named, out)


class ExportesTest(unittest.TestCase):
    """Two widget folders, each a library, a lower library under core/ and an interface
    library owning one header; each case gives the link lines and plants the includes."""
    FEED = "app/features/workspace/presentation/widgets/feed/"
    MAPA = "app/features/workspace/presentation/widgets/mapa/"
    FILES = {
        FEED + "fila.h": "#pragma once\n", FEED + "fila.cpp": '#include "features/workspace/presentation/widgets/feed/fila.h"\n',
        MAPA + "mapa.h": "#pragma once\n", MAPA + "mapa.cpp": "",
        "app/core/base.h": "#pragma once\n", "app/core/base.cpp": "",
        "app/core/puerto.h": "#pragma once\n",
    }
    CASES = [
        # (what, {target: (links, interface links)}, planted files, exit code, text in the output)
        ("a linked library's header", {"feed": ("mapa", "mapa")},
         {FEED + "fila.cpp": '#include "features/workspace/presentation/widgets/mapa/mapa.h"\n'}, 0, None),
        ("a header of a library not linked", {},
         {FEED + "fila.cpp": '#include "features/workspace/presentation/widgets/mapa/mapa.h"\n'}, 1,
         "feed: includes mapa without linking it"),
        ("reached through a header of its own", {},
         {FEED + "fila.h": '#include "features/workspace/presentation/widgets/mapa/mapa.h"\n'}, 1,
         "feed/fila.cpp -> app/features/workspace/presentation/widgets/feed/fila.h"),
        ("what a PUBLIC link exports", {"feed": ("mapa", "mapa"), "mapa": ("base", "base")},
         {FEED + "fila.cpp": '#include "core/base.h"\n'}, 0, None),
        ("what a PRIVATE link of a link does not export", {"feed": ("mapa", "mapa"), "mapa": ("base", "$<LINK_ONLY:base>")},
         {FEED + "fila.cpp": '#include "core/base.h"\n'}, 1, "feed: includes base without linking it"),
        ("a header-only interface, linked", {"feed": ("puerto", "puerto")},
         {FEED + "fila.cpp": '#include "core/puerto.h"\n'}, 0, None),
        ("a header-only interface, not linked (its folder's library does not own it)", {"feed": ("base", "base")},
         {FEED + "fila.cpp": '#include "core/puerto.h"\n'}, 1, "feed: includes puerto without linking it"),
        ("a test helper's include", {"prueba": ("feed", "")},
         {"tests/apoyo.h": '#include "features/workspace/presentation/widgets/mapa/mapa.h"\n',
          "tests/prueba.cpp": '#include "apoyo.h"\n'}, 1, "prueba: includes mapa without linking it"),
        ("two widget folders including each other", {"feed": ("mapa", "mapa")},
         {FEED + "fila.cpp": '#include "features/workspace/presentation/widgets/mapa/mapa.h"\n',
          MAPA + "mapa.cpp": '#include "features/workspace/presentation/widgets/feed/fila.h"\n'}, 1,
         "folders feed <-> mapa"),
        ("two libraries linking each other", {"feed": ("mapa", "mapa"), "mapa": ("feed", "feed")}, {}, 1,
         "libraries feed <-> mapa"),
    ]
    TARGETS = {
        "feed": ("STATIC_LIBRARY", FEED, "fila.cpp"),
        "mapa": ("STATIC_LIBRARY", MAPA, "mapa.cpp"),
        "base": ("STATIC_LIBRARY", "app/core/", "base.cpp"),
        "puerto": ("INTERFACE_LIBRARY", "app/core/", "puerto.h"),
        "prueba": ("EXECUTABLE", "tests/", "prueba.cpp"),
    }

    def test_cases(self):
        for what, links, files, code, named in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                plant(root, self.FILES)
                plant(root, files)
                lines = []
                for name, (kind, folder, source) in self.TARGETS.items():
                    own, interface = links.get(name, ("", ""))
                    lines.append("\t".join([name, kind, os.path.join(root, folder), source, own, interface]))
                plant(root, {"build/exportes.txt": "\n".join(lines) + "\n"})
                done = subprocess.run([sys.executable, os.path.join(SCRIPTS, "check-exports"),
                                       os.path.join(root, "build"), "--root=" + root],
                                      capture_output=True, text=True)
                self.assertEqual(done.returncode, code, done.stdout + done.stderr)
                if named:
                    self.assertIn(named, done.stdout)


class ArbolesTest(unittest.TestCase):
    """The include trees: each header of app/ linked into the tree of the library that owns it,
    and a second run after headers moved leaves exactly the new set."""
    TARGETS = ExportesTest.TARGETS
    FEED, MAPA = ExportesTest.FEED, ExportesTest.MAPA
    # (header, the tree it belongs in)
    OWNED = [
        (FEED + "fila.h", "feed"),
        (MAPA + "mapa.h", "mapa"),
        ("app/core/base.h", "base"),
        # listed among an interface library's sources: that library's, not its folder's
        ("app/core/puerto.h", "puerto"),
        # a header of its own beside a source of another library (by the name of the source)
        (FEED + "mapa_chico.h", "mapa"),
        # a folder without sources: the nearest folder above
        ("app/core/sub/nada.h", "base"),
    ]

    def configure(self, root):
        sources = {name: source for name, (_, _, source) in self.TARGETS.items()}
        sources["mapa"] += "|" + os.path.join(root, self.FEED, "mapa_chico.cpp")
        lines = ["\t".join([name, kind, os.path.join(root, folder), sources[name], "", ""])
                 for name, (kind, folder, _) in self.TARGETS.items()]
        plant(root, {"build/exportes.txt": "\n".join(lines) + "\n"})
        done = subprocess.run([sys.executable, os.path.join(SCRIPTS, "check-exports"), os.path.join(root, "build"),
                               "--root=" + root, "--arboles"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout.split()

    def tree(self, root):
        """{path under build/exportes: where its link points}; any file that is not a link fails."""
        found = {}
        base = os.path.join(root, "build", "exportes")
        for folder, _, files in os.walk(base):
            for f in files:
                path = os.path.join(folder, f)
                self.assertTrue(os.path.islink(path), path)
                found[os.path.relpath(path, base)] = os.readlink(path)
        return found

    def test_each_header_in_its_owners_tree(self):
        with tempfile.TemporaryDirectory() as root:
            root = os.path.realpath(root)
            plant(root, ExportesTest.FILES)
            plant(root, {h: "#pragma once\n" for h, _ in self.OWNED})
            plant(root, {self.FEED + "mapa_chico.cpp": "", "app/core/notas.txt": ""})
            printed = self.configure(root)
            expected = {os.path.join(t, h[len("app/"):]): os.path.join(root, h) for h, t in self.OWNED}
            self.assertEqual(self.tree(root), expected)
            self.assertEqual(printed, ["base", "feed", "mapa", "puerto"])

    def test_a_second_run_follows_the_moved_headers(self):
        with tempfile.TemporaryDirectory() as root:
            root = os.path.realpath(root)
            plant(root, ExportesTest.FILES)
            plant(root, {"app/core/sub/nada.h": ""})
            self.configure(root)
            kept = os.lstat(os.path.join(root, "build/exportes/feed", self.FEED[4:], "fila.h"))
            os.remove(os.path.join(root, "app/core/sub/nada.h"))
            os.remove(os.path.join(root, "app/core/puerto.h"))
            plant(root, {self.MAPA + "nueva.h": "", "build/exportes/base/core/suelto.h": ""})
            printed = self.configure(root)
            base = os.path.join(root, "build/exportes")
            self.assertEqual(self.tree(root), {
                os.path.join("feed", self.FEED[4:], "fila.h"): os.path.join(root, self.FEED, "fila.h"),
                os.path.join("mapa", self.MAPA[4:], "mapa.h"): os.path.join(root, self.MAPA, "mapa.h"),
                os.path.join("mapa", self.MAPA[4:], "nueva.h"): os.path.join(root, self.MAPA, "nueva.h"),
                "base/core/base.h": os.path.join(root, "app/core/base.h")})
            # emptied folders go with their last link; a link still wanted is left as it was
            self.assertFalse(os.path.exists(os.path.join(base, "puerto")))
            self.assertFalse(os.path.exists(os.path.join(base, "base/core/sub")))
            self.assertEqual(os.lstat(os.path.join(base, "feed", self.FEED[4:], "fila.h")).st_ino, kept.st_ino)
            self.assertEqual(printed, ["base", "feed", "mapa"])


if __name__ == "__main__":
    unittest.main()
