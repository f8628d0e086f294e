# The batch driver (python -m scannav.batch, scannav-batch), included at the
# end of the Python package's build: its files are copied into the package
# assembled in SCANNAV_PYTHON_PACKAGE_DIR (where the tests import it) and
# installed with it, the command goes to the prefix's bin (importing the
# package of its own prefix first), and its test
# (registered with every tests/python/test_*.py) gets the processors of the
# local clusters it starts (up to four worker processes) and time for them.
set(scannav_batch_dir ${CMAKE_CURRENT_LIST_DIR}/scannav/batch)
file(GLOB SCANNAV_BATCH_FILES CONFIGURE_DEPENDS ${scannav_batch_dir}/*.py)
set(scannav_batch_copies)
foreach(f ${SCANNAV_BATCH_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${SCANNAV_PYTHON_PACKAGE_DIR}/batch/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${SCANNAV_PYTHON_PACKAGE_DIR}/batch/${name}
    DEPENDS ${f})
  list(APPEND scannav_batch_copies ${SCANNAV_PYTHON_PACKAGE_DIR}/batch/${name})
endforeach()
add_custom_target(scannav_python_batch ALL DEPENDS ${scannav_batch_copies})

install(FILES ${SCANNAV_BATCH_FILES} DESTINATION ${SCANNAV_PYTHON_INSTALL_DIR}/scannav/batch COMPONENT python)
file(RELATIVE_PATH SCANNAV_BIN_TO_SITE /${CMAKE_INSTALL_BINDIR} /${SCANNAV_PYTHON_INSTALL_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/scannav-batch.in ${CMAKE_CURRENT_BINARY_DIR}/scannav-batch @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/scannav-batch DESTINATION ${CMAKE_INSTALL_BINDIR})

# The batch tests run navpass on clusters of worker processes: under the
# sanitizers every pass is several times slower.
if(TEST python.test_batch)
  if(SCANNAV_SANITIZE)
    set(scannav_batch_timeout 1200)
  else()
    set(scannav_batch_timeout 300)
  endif()
  set_tests_properties(python.test_batch PROPERTIES PROCESSORS 4 TIMEOUT ${scannav_batch_timeout})
endif()
