#!/usr/bin/python3
"""Reads .docx files back with python-docx and prints what it sees as one JSON object per file:
paragraphs (style, text, numbering, runs with their formatting), tables (cell texts) and whether
the embedded font turns back into a TrueType font with the standard font key."""
import json
import sys
import zipfile

import docx
from docx.oxml.ns import qn


def run_of(run):
    colour = run.font.color.rgb if run.font.color and run.font.color.type else None
    return {
        "text": run.text,
        "bold": bool(run.bold),
        "italic": bool(run.italic),
        "underline": bool(run.underline),
        "strike": bool(run.font.strike),
        "color": str(colour) if colour is not None else "",
    }


def text_of(paragraph):
    """The paragraph's text with that of its hyperlinks, which python-docx's text leaves out."""
    parts = []
    for node in paragraph._p.iter(qn("w:t"), qn("w:tab"), qn("w:br")):
        parts.append((node.text or "") if node.tag == qn("w:t") else
                     "\t" if node.tag == qn("w:tab") else "\n")
    return "".join(parts)


def paragraph_of(paragraph):
    p_pr = paragraph._p.pPr
    num_pr = p_pr.numPr if p_pr is not None else None
    return {
        "styleId": paragraph.style.style_id,
        "styleName": paragraph.style.name,
        "text": text_of(paragraph),
        "numbered": num_pr is not None,
        "level": num_pr.ilvl.val if num_pr is not None and num_pr.ilvl is not None else -1,
        "alignment": str(paragraph.alignment) if paragraph.alignment is not None else "",
        "runs": [run_of(run) for run in paragraph.runs],
        "links": len(paragraph._p.findall(qn("w:hyperlink"))),
    }


def embedded_font(path, document):
    """True when the embedded font deobfuscates to a TrueType font, None without one."""
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        table = archive.read("word/fontTable.xml").decode("utf-8")
        marker = 'w:fontKey="'
        if marker not in table:
            return None
        key_text = table.split(marker, 1)[1].split('"', 1)[0]
        digits = key_text.strip("{}").replace("-", "")
        key = bytes.fromhex(digits)[::-1]
        font_part = [name for name in names if name.endswith(".odttf")][0]
        data = bytearray(archive.read(font_part))
        for i in range(32):
            data[i] ^= key[i % 16]
        return bytes(data[:4]) in (b"\x00\x01\x00\x00", b"true", b"OTTO")


def main():
    result = {}
    for path in sys.argv[1:]:
        document = docx.Document(path)
        result[path] = {
            "paragraphs": [paragraph_of(p) for p in document.paragraphs],
            "tables": [[["\n".join(text_of(p) for p in cell.paragraphs) for cell in row.cells]
                        for row in table.rows]
                       for table in document.tables],
            "fontOk": embedded_font(path, document),
            "title": document.core_properties.title,
        }
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
