"""Passes navigated from Python against the reference host navpass (the C
entries over the same library): the same navigation blocks, tilt and node
bit for bit; line times against the simulator's truth; outputs as views on
the library's memory; messages; navigators on threads."""

import threading
import warnings

import numpy as np
import pytest

import scannav
from conftest import copy_pass, navigator_for, navpass_scenes, read_truth, simulate


def navigate(pass_dir, scenes):
    """initnav over every frame, then zelnav over the frames of each scene (first_frame, nframes)."""
    frames = scannav.read_frames(pass_dir / "frames.dat")
    nav = navigator_for(pass_dir)
    orbit = nav.initnav(frames)
    return [nav.zelnav(frames[first - 1:first - 1 + n], orbit) for first, n in scenes]


def scene_bytes(scene):
    tilt = scene._result.tilt_bytes.tobytes()
    return scene.blocks.tobytes(), tilt[:4 * scene.nlines], tilt[64000:], scene.node_longitude, scene.node_time_ms


@pytest.mark.parametrize("form, scene_lines", [("lac", 1000), ("gac", 16000)])
def test_blocks_tilt_and_node_are_those_of_the_c_entries(form, scene_lines, lac_pass, gac_pass, tmp_path):
    # LAC: sensor attitude, two scenes on one navigator; GAC: spacecraft attitude.
    src = lac_pass if form == "lac" else gac_pass
    want = navpass_scenes(copy_pass(src, tmp_path / "navpass"), scene_lines)
    got = navigate(copy_pass(src, tmp_path / "python"), [(w["first_frame"], w["nframes"]) for w in want])
    assert len(got) == len(want) >= 1
    for g, w in zip(got, want):
        assert g.nlines == w["nlines"]
        blocks, tilt, ranges, xlon, tnode = scene_bytes(g)
        assert blocks == w["blocks"]
        assert tilt == w["tilt"][:4 * g.nlines]
        assert ranges == w["tilt"][64000:]
        assert np.float32(xlon) == w["xlon_node"] and tnode == w["tnode_ms"]


def test_line_times_are_the_truths_within_the_tag_rounding(lac_pass, tmp_path):
    # Tags are the true times rounded to the millisecond.
    scene, = navigate(copy_pass(lac_pass, tmp_path / "p"), [(1, 1500)])
    truth = read_truth(lac_pass)
    day0 = np.datetime64("2008-01-01", "ns") + (truth["day"].astype(int) - 1).astype("timedelta64[D]")
    want = day0 + np.round(truth["seconds"] * 1e9).astype("timedelta64[ns]")
    assert scene.time.dtype == np.dtype("datetime64[ns]")
    assert np.abs((scene.time - want).astype(np.int64)).max() <= 1_000_000


def test_named_arrays_are_views_on_the_blocks(lac_pass, tmp_path):
    scene, = navigate(copy_pass(lac_pass, tmp_path / "p"), [(1, 200)])
    b = scene.blocks
    for name, field in [("position", "orb_pos"), ("nadir", "nadir"), ("sun", "sun_unit"), ("attitude", "att_ang"),
                        ("ellipse", "ell_coef")]:
        arr = getattr(scene, name)
        assert np.shares_memory(arr, b) and not arr.flags.writeable
        np.testing.assert_array_equal(arr, b[field])
    # sensor_matrix[l, i-1, j-1] is element (i, j), stored column by column.
    np.testing.assert_array_equal(scene.sensor_matrix, b["sensor_mat"].reshape(-1, 3, 3).transpose(0, 2, 1))
    for k, name in enumerate(scannav.FLAG_NAMES):
        np.testing.assert_array_equal(scene.flags[:, k], b[name])
        np.testing.assert_array_equal(scene.flag(name), b[name])
    # Views outlive the scene object that made them.
    pos = scene.position
    del scene, b
    assert np.isfinite(pos).all()


def test_messages_are_collected_not_printed(lac_pass, tmp_path, capfd):
    scene, = navigate(copy_pass(lac_pass, tmp_path / "p"), [(1, 300)])
    assert " ZELNAV: determining attitude from sensor data" in scene.messages
    assert capfd.readouterr().out == ""


def test_two_navigators_on_two_threads_give_what_each_gives_alone(lac_pass, gac_pass, tmp_path):
    passes = {"lac": lac_pass, "gac": gac_pass}
    copies = iter(range(100))

    def run(form):
        d = copy_pass(passes[form], tmp_path / f"{form}{next(copies)}")
        frames = scannav.read_frames(d / "frames.dat")
        nav = navigator_for(d)
        orbit = nav.initnav(frames)
        return [scene_bytes(nav.zelnav(frames, orbit)) for _ in range(2)]

    alone = {form: run(form) for form in passes}
    results, errors = {}, []

    def worker(order):
        try:
            results[order] = [run(form) for form in order]
        except Exception as e:  # reported below, a thread's exception would be lost
            errors.append(e)

    orders = [("lac", "gac", "lac"), ("gac", "lac", "gac")]
    threads = [threading.Thread(target=worker, args=(o,)) for o in orders]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    for order in orders:
        for form, got in zip(order, results[order]):
            assert got == alone[form], form


def test_one_navigator_shared_by_threads_serves_them_in_turn(gac_pass, tmp_path):
    d = copy_pass(gac_pass, tmp_path / "p")
    frames = scannav.read_frames(d / "frames.dat")
    nav = navigator_for(d)
    orbit = nav.initnav(frames)
    want = scene_bytes(nav.zelnav(frames, orbit))
    got = []
    threads = [threading.Thread(target=lambda: got.append(scene_bytes(nav.zelnav(frames, orbit)))) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert got == [want] * 4


def test_reset_gives_what_a_new_navigator_gives_after_another_pass(lac_pass, tmp_path):
    # The pass's orbctl.nml names no s0, so the aged s0 of an earlier pass
    # (elements more than a day old) would carry into the next initnav.
    from conftest import NAVSIM, run_tool
    older = tmp_path / "older"
    run_tool(NAVSIM, "--out", older, "--seed", "7", "--start", "2008-06-16T20:00:00", "--lac", "--lines", "300")
    base = copy_pass(lac_pass, tmp_path / "base")
    control = base / "orbctl.nml"
    control.write_text("".join(l for l in control.read_text().splitlines(True) if not l.lstrip().startswith("s0")))
    pristine = (base / "elements.dat").read_bytes()

    def run(nav, pass_dir):
        frames = scannav.read_frames(pass_dir / "frames.dat")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", scannav.ScannavWarning)
            orbit = nav.initnav(frames)
        scene = nav.zelnav(frames[:400], orbit)
        return (orbit.status, orbit._table.table_bytes.tobytes(), orbit.messages, scene_bytes(scene), scene.messages)

    want = run(navigator_for(copy_pass(base, tmp_path / "fresh")), tmp_path / "fresh")
    for reset in (False, True):
        reused = copy_pass(base, tmp_path / f"reused-{reset}")
        nav = navigator_for(reused)
        run(nav, older)  # another pass first, 40 h after the elements: s0 is aged
        (reused / "elements.dat").write_bytes(pristine)  # the same elements file as the new navigator's
        if reset:
            nav.reset()
        got = run(nav, reused)
        if reset:
            assert got == want
        else:  # the fixture carries state: without reset the orbit differs
            assert got[1] != want[1] and got[2] != want[2]


def test_orbit_fit_quality_of_a_pass_with_bad_gps_solutions(short_tmp):
    # A LAC pass with a tenth of its GPS solutions 1-3 km off (navsim
    # --gps-bad) and stored elements 3 km and 3 m/s off 3 hours before the
    # data: the fit rejects the bad solutions, drops the prior, follows the
    # rest to their noise (10 m per component: |residual| RMS about 17 m),
    # and OrbitTable.fit says so, as the messages do.
    pass_dir = simulate(short_tmp("fit") / "pass", "--lac", "--lines", "1500", "--gps-bad", "0.1,1000,3000",
                        "--element-error", "3000,3", "--elements-age", "3")
    truth = read_truth(pass_dir)
    nav = navigator_for(pass_dir)
    orbit = nav.initnav(scannav.read_frames(pass_dir / "frames.dat"))
    fit = orbit.fit
    assert orbit.status == 0
    assert fit.fitted and fit.prior_dropped and not fit.prior_used and fit.prior == "dropped"
    assert fit.vectors_rejected > 0
    assert fit.vectors_used + fit.vectors_rejected == fit.vectors_read
    assert fit.vectors_rejected <= np.count_nonzero(truth["faults"].astype(int) & 16)
    assert 12.0 < fit.position_rms_m < 25.0
    assert fit.sigma.shape == (6,) and np.all(fit.sigma > 0)
    assert np.allclose(np.sqrt(np.diag(fit.covariance)), fit.sigma)
    assert np.allclose(fit.state_covariance, fit.state_covariance.T, rtol=0, atol=1e-9 * np.abs(fit.state_covariance).max())
    assert 0 < fit.state_covariance[0, 0] < 1e-4  # km^2: the position within 10 m (1 sigma)
    assert fit.iterations >= 2
    assert any("GPS vectors rejected" in m for m in orbit.messages)
    assert any("a-priori elements inconsistent" in m or "no convergence with the a-priori" in m
               for m in orbit.messages)


def test_settings_are_the_navigators_own(monkeypatch, tmp_path):
    """Keyword settings take the place of the environment's; the rest are the
    environment's when the navigator is made, and a later change of the
    environment does not reach it. getorbit uses the navigator's catalogue
    number."""
    monkeypatch.setenv("SCANNAV_EOP", "/env/finals.txt")
    monkeypatch.setenv("SCANNAV_NORAD_ID", "11111")
    monkeypatch.setenv("SCANNAV_ELEMENTS_LOCK_TIMEOUT", "5")
    plain = scannav.Navigator()
    own = scannav.Navigator(norad_dir=tmp_path, eop_file=tmp_path / "finals.txt", norad_id=25338,
                            elements_lock_timeout=0.5, operator_contact="ops@example.org")
    none = scannav.Navigator(eop_file="")
    monkeypatch.setenv("SCANNAV_EOP", "/changed/finals.txt")
    assert (plain.settings["eop_file"], plain.settings["norad_id"], plain.settings["elements_lock_timeout"]) == \
        ("/env/finals.txt", "11111", 5.0)
    assert (own.settings["eop_file"], own.settings["norad_id"], own.settings["elements_lock_timeout"]) == \
        (str(tmp_path / "finals.txt"), "25338", 0.5)
    assert own.settings["norad_dir"] == str(tmp_path)
    assert own.settings["operator_contact"] == "ops@example.org"
    assert none.settings["eop_file"] == ""
    bad = scannav.Navigator(norad_dir=tmp_path, norad_id="1234")
    with pytest.raises(scannav.ScannavError, match="SCANNAV_NORAD_ID must be a five-digit"):
        bad.getorbit(2004, 123, 0)


def test_attitude_smoother_is_navpass_s_and_reports_its_sigma(lac_pass, tmp_path):
    # The smoother chosen by name gives navpass's blocks bit for bit, a
    # finite 1-sigma below the flag limit (0.02 deg) on every line, the same
    # in the xarray view; the described filter leaves the 1-sigma NaN.
    want = navpass_scenes(copy_pass(lac_pass, tmp_path / "navpass"), 16000, "--attitude-estimator", "smoother")
    src = copy_pass(lac_pass, tmp_path / "python")
    frames = scannav.read_frames(src / "frames.dat")
    d = str(src)
    nav = scannav.Navigator(navctl_dir=d, navqc_dir=d, orbctl_dir=d, elements_dir=d, norad_dir=d,
                            attitude_estimator="smoother")
    assert nav.attitude_estimator == "smoother"
    orbit = nav.initnav(frames)
    scene = nav.zelnav(frames, orbit)
    assert scene_bytes(scene)[0] == want[0]["blocks"]
    sigma = scene.attitude_sigma
    assert sigma.shape == (scene.nlines, 3) and sigma.dtype == np.float32
    assert ((sigma > 0) & (sigma <= 0.02)).all()
    ds = scene.to_xarray()
    for k, name in enumerate(("yaw_sigma", "roll_sigma", "pitch_sigma")):
        np.testing.assert_array_equal(ds[name].values, sigma[:, k])
        assert ds[name].attrs["units"] == "degree"
    with pytest.raises(ValueError):
        nav.attitude_estimator = "kalman"
    assert nav.attitude_estimator == "smoother"
    nav.attitude_estimator = "described"
    assert np.isnan(nav.zelnav(frames, orbit).attitude_sigma).all()
    with pytest.raises(ValueError):
        scannav.Navigator(attitude_estimator=1)
