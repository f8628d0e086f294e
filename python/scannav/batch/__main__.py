"""python3 -m scannav.batch: see scannav.batch.driver."""
import sys

from .driver import main

sys.exit(main())
