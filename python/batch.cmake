# The batch driver (python -m scannav.batch, scannav-batch): installed with
# the Python package, and its tests run by ctest under Debian's Python.
#
# Included from the Python package's build (python/CMakeLists.txt, which
# assembles the package in SCANNAV_PYTHON_PACKAGE_DIR and registers every
# tests/python/test_*.py), the driver's files are copied into that package
# and its test gets its resources; included from the top-level build alone,
# the driver runs from the source tree (a namespace package) and registers
# its own test.
if(NOT DEFINED SCANNAV_PYTHON_INSTALL_DIR)
  set(SCANNAV_PYTHON_INSTALL_DIR lib/python3/dist-packages)
endif()
set(scannav_batch_dir ${CMAKE_CURRENT_LIST_DIR}/scannav/batch)
file(GLOB SCANNAV_BATCH_FILES CONFIGURE_DEPENDS ${scannav_batch_dir}/*.py)
install(FILES ${SCANNAV_BATCH_FILES} DESTINATION ${SCANNAV_PYTHON_INSTALL_DIR}/scannav/batch)
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/scannav-batch DESTINATION ${CMAKE_INSTALL_BINDIR})

# The tests start local Dask clusters of up to four worker processes on
# simulated passes (navsim, navpass and libscannav.so of this build).
if(DEFINED SCANNAV_PYTHON_PACKAGE_DIR)
  set(scannav_batch_copies)
  foreach(f ${SCANNAV_BATCH_FILES})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${SCANNAV_PYTHON_PACKAGE_DIR}/batch/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${SCANNAV_PYTHON_PACKAGE_DIR}/batch/${name}
      DEPENDS ${f})
    list(APPEND scannav_batch_copies ${SCANNAV_PYTHON_PACKAGE_DIR}/batch/${name})
  endforeach()
  add_custom_target(scannav_python_batch ALL DEPENDS ${scannav_batch_copies})
  if(TEST python.test_batch)
    set_tests_properties(python.test_batch PROPERTIES PROCESSORS 4 TIMEOUT 300)
  endif()
elseif(SCANNAV_BUILD_TESTS AND NOT SCANNAV_SANITIZE)
  # A sanitized build skips them: Python does not load the sanitizer runtime
  # that the instrumented library needs.
  add_test(NAME python.test_batch
    COMMAND /usr/bin/python3 -m pytest -q -p no:cacheprovider ${PROJECT_SOURCE_DIR}/tests/python/test_batch.py)
  set_tests_properties(python.test_batch PROPERTIES
    ENVIRONMENT "SCANNAV_BUILD_DIR=${PROJECT_BINARY_DIR};PYTHONDONTWRITEBYTECODE=1"
    PROCESSORS 4 TIMEOUT 300)
endif()
