"""The batch summary's assessment columns: taken from navpass's report
(assess_*) when the pass was assessed, empty otherwise."""

from scannav.batch import engine, summary


def navpass_output(d, report):
    d.mkdir()
    (d / "report.txt").write_text("".join(f"{k} = {v}\n" for k, v in report.items()))
    (d / "library.log").write_text("")
    (d / "scenes.csv").write_text("scene,xlon_node,tnode_ms\n1,12.5,1000\n")
    (d / "navigation.csv").write_text("flag_nav,flag_att,yaw,roll,pitch\n")
    return d


def test_assessment_columns(tmp_path):
    assessed = navpass_output(tmp_path / "a",
                              {"scenes": 1, "lines": 10, "assess_status": 0, "assess_yaw_deg": 0.04,
                               "assess_time_offset_s": -0.35, "assess_chips_used": 120, "assess_residual_m": 60.5})
    s = engine.summarize(str(assessed), "")
    assert s["assess_yaw_deg"] == 0.04 and s["assess_time_offset_s"] == -0.35 and s["assess_chips_used"] == 120
    assert all("assess_" + k in summary.COLUMNS for k in engine.ASSESS_FIGURES)
    plain = navpass_output(tmp_path / "p", {"scenes": 1, "lines": 10})
    assert not any(k.startswith("assess_") for k in engine.summarize(str(plain), ""))
    too_few = navpass_output(tmp_path / "n",
                             {"scenes": 1, "lines": 10, "assess_status": 1, "assess_yaw_deg": "nan"})
    s = engine.summarize(str(too_few), "")
    assert s["assess_status"] == 1 and s["assess_yaw_deg"] != s["assess_yaw_deg"]  # NaN: no correction
