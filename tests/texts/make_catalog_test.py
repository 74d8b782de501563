#!/usr/bin/env python3
"""The catalog maker: a catalog that would break a translation stops the build.

    make_catalog_test.py PATH/TO/make_catalog.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

MAKER = None

HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'


def make(po_text):
    """(exit status, standard error, the table made or None)."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "xx.po")
        table = os.path.join(folder, "table.cpp")
        with open(source, "w", encoding="utf-8") as po:
            po.write(HEADER + po_text)
        done = subprocess.run([sys.executable, MAKER, source, table, "kTable"],
                              capture_output=True, text=True, check=False)
        made = None
        if os.path.exists(table):
            with open(table, encoding="utf-8") as cpp:
                made = cpp.read()
        return done.returncode, done.stderr, made


class RefusedCatalogs(unittest.TestCase):
    CASES = {
        "a placeholder dropped": ('msgid "{name} has {size}"\nmsgstr "{name} 有"\n', "placeholders"),
        "a placeholder renamed": ('msgid "{name}"\nmsgstr "{nom}"\n', "placeholders"),
        "a placeholder added": ('msgid "saved"\nmsgstr "已保存 {name}"\n', "placeholders"),
        "no translation": ('msgid "Stop"\nmsgstr ""\n', "no translation"),
        "fuzzy": ('#, fuzzy\nmsgid "Stop"\nmsgstr "停止"\n', "fuzzy"),
        "given twice": ('msgid "Stop"\nmsgstr "停止"\n\nmsgid "Stop"\nmsgstr "停"\n', "twice"),
        "a context": ('msgctxt "button"\nmsgid "Stop"\nmsgstr "停止"\n', "msgctxt"),
        "plural forms": ('msgid "a"\nmsgid_plural "as"\nmsgstr[0] "个"\n', "msgid_plural"),
        "a bad escape": ('msgid "a\\q"\nmsgstr "甲"\n', "escape"),
    }

    def test_each_is_refused_with_its_line(self):
        for name, (po_text, reason) in self.CASES.items():
            with self.subTest(name):
                status, errors, made = make(po_text)
                self.assertEqual(status, 1, errors)
                self.assertIn("xx.po:", errors)
                self.assertIn(reason, errors)
                self.assertIsNone(made)


class AcceptedCatalogs(unittest.TestCase):
    def test_reordered_placeholders_continued_lines_and_escapes(self):
        status, errors, made = make(
            '# a comment\n'
            'msgid "{name} has {size} free"\n'
            'msgstr ""\n'
            '"{size} 可用，"\n'
            '"在 {name}"\n'
            '\n'
            'msgid "Say \\"yes\\"\\n\\\\ now"\n'
            'msgstr "说\\"是\\"\\n\\\\"\n')
        self.assertEqual(status, 0, errors)
        self.assertIn('{"{name} has {size} free",\n     "{size} 可用，在 {name}"},', made)
        self.assertIn('{"Say \\"yes\\"\\n\\\\ now",\n     "说\\"是\\"\\n\\\\"},', made)
        self.assertIn("kTable_size", made)


if __name__ == "__main__":
    MAKER = sys.argv.pop(1)
    unittest.main()
