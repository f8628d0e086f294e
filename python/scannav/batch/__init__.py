"""Batch reprocessing of a mission archive on Dask distributed.

``python3 -m scannav.batch ARCHIVE -o OUTPUT`` (or ``scannav-batch``)
navigates every pass directory under ARCHIVE, one task per pass, on a local
Dask cluster or an existing one (``--scheduler``), writing each pass's
outputs atomically into OUTPUT/<pass> and a summary table OUTPUT/summary.csv.
A rerun skips the complete passes; the exit status is 1 when a pass failed.
The orbits of the passes sharing one elements file are determined first, in
time order, so that results do not depend on the scheduling (docs/batch.md).
"""

from .driver import main, run  # noqa: F401
