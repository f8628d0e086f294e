"""The worked example of docs/python.md runs as it stands, on the demo pass."""

import re
import struct

from conftest import SOURCE, simulate


def test_worked_example(tmp_path, monkeypatch):
    text = (SOURCE / "docs" / "python.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", text, re.S)
    assert len(blocks) == 1
    # The demo pass where the example expects it (make demo's LAC pass).
    simulate(tmp_path / "build" / "demo" / "lac", "--lac", "--lines", "4000")
    monkeypatch.chdir(tmp_path)
    exec(compile(blocks[0], "docs/python.md", "exec"), {"__name__": "example"})
    png = (tmp_path / "footprint.png").read_bytes()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    width, height = struct.unpack(">II", png[16:24])
    assert (width, height) == (480, 480)
