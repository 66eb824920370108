# Registers the pytest suites of the Python package, run by the interpreter
# the package was built for. A suite whose modules that interpreter lacks is
# reported at configure time and not registered, never skipped silently.
function(zovfi_python_has var)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import ${ARGN}" RESULT_VARIABLE result
                  OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(${var} ON PARENT_SCOPE)
  else()
    set(${var} OFF PARENT_SCOPE)
  endif()
endfunction()

zovfi_python_has(has_pytest pytest)
zovfi_python_has(has_dask "dask.bag, distributed")
set(env "PYTHONPATH=${CMAKE_BINARY_DIR}/python" "ZOVFI_TOOL=$<TARGET_FILE:zovfi_cli>"
    "PYTHONDONTWRITEBYTECODE=1")
set(pytest ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider)
if(NOT has_pytest)
  message(WARNING "zovfi: ${Python3_EXECUTABLE} has no pytest (Debian python3-pytest): Python tests not registered")
  return()
endif()
add_test(NAME python_api COMMAND ${pytest} ${CMAKE_CURRENT_LIST_DIR}/test_api.py)
set_tests_properties(python_api PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
if(has_dask)
  add_test(NAME python_dask COMMAND ${pytest} ${CMAKE_CURRENT_LIST_DIR}/test_dask.py)
  set_tests_properties(python_dask PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 RUN_SERIAL ON)
else()
  message(WARNING "zovfi: ${Python3_EXECUTABLE} has no dask.bag and distributed (Debian python3-dask, python3-distributed): Dask test not registered")
endif()
