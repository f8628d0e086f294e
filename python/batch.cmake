# The batch driver (python -m scannav.batch, scannav-batch): installed with
# the Python package, and its tests run by ctest under Debian's Python.
#
# The package directory is the Python package's install directory when the
# package's own build defines SCANNAV_PYTHON_INSTALL_DIR, else Debian's
# dist-packages under the prefix (on the path of /usr/bin/python3 for
# /usr/local; PYTHONPATH otherwise).
if(NOT DEFINED SCANNAV_PYTHON_INSTALL_DIR)
  set(SCANNAV_PYTHON_INSTALL_DIR lib/python3/dist-packages)
endif()
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/scannav/batch DESTINATION ${SCANNAV_PYTHON_INSTALL_DIR}/scannav
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/scannav-batch DESTINATION ${CMAKE_INSTALL_BINDIR})

# The tests start local Dask clusters of up to four worker processes on
# simulated passes (navsim, navpass and libscannav.so of this build). A
# sanitized build skips them: Python does not load the sanitizer runtime that
# the instrumented library needs.
if(SCANNAV_BUILD_TESTS AND NOT SCANNAV_SANITIZE)
  add_test(NAME python.batch
    COMMAND /usr/bin/python3 -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/tests/python/test_batch.py)
  set_tests_properties(python.batch PROPERTIES
    ENVIRONMENT "SCANNAV_BUILD_DIR=${PROJECT_BINARY_DIR};PYTHONDONTWRITEBYTECODE=1"
    PROCESSORS 4 TIMEOUT 300)
endif()
