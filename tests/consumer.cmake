# Installs the build into a scratch prefix and builds and runs a small program
# against it, through find_package(zovfi) and through pkg-config. Needs the
# whole build (cmake --build without a target) before it runs.
add_test(NAME consumer_install
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR}
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/consumer
    -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/consumer
    -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
    -DC_COMPILER=${CMAKE_C_COMPILER}
    -DPKG_CONFIG=${PKG_CONFIG_EXECUTABLE}
    -DNM=${CMAKE_NM}
    -DGENERATOR=${CMAKE_GENERATOR}
    -DSANITIZE=${ZOVFI_SANITIZE}
    -P ${CMAKE_CURRENT_LIST_DIR}/consumer/run.cmake)
set_tests_properties(consumer_install PROPERTIES TIMEOUT 600)
