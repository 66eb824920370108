# Installs the build tree BUILD_DIR into a scratch prefix under WORK, then
# builds and runs the consumer in SOURCE against it: once through the CMake
# package, once through pkg-config. Run with cmake -P.
foreach(var BUILD_DIR WORK SOURCE LIBDIR C_COMPILER PKG_CONFIG)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "consumer: ${var} is not set")
  endif()
endforeach()

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "consumer: ${what} failed (${result})\n${out}\n${err}")
  endif()
  message(STATUS "consumer: ${what}: ok")
endfunction()

set(sanitize_flags "")
if(SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
string(REPLACE ";" " " sanitize_string "${sanitize_flags}")

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Through find_package(zovfi).
set(generator_args "")
if(GENERATOR)
  set(generator_args -G ${GENERATOR})
endif()
run("configure with find_package" ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/cmake ${generator_args}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${sanitize_string}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_string}")
run("build with find_package" ${CMAKE_COMMAND} --build ${WORK}/cmake)
run("run the find_package build" ${WORK}/cmake/zovfi_consumer)

# Through pkg-config.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs zovfi RESULT_VARIABLE result
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "consumer: pkg-config does not know zovfi\n${err}")
endif()
execute_process(COMMAND ${PKG_CONFIG} --variable=libdir zovfi OUTPUT_VARIABLE libdir
                OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(flags UNIX_COMMAND "${flags}")
run("build with pkg-config" ${C_COMPILER} ${sanitize_flags} ${SOURCE}/main.c ${flags}
    -Wl,-rpath,${libdir} -o ${WORK}/zovfi_consumer_pc)
run("run the pkg-config build" ${WORK}/zovfi_consumer_pc)

# Loaded by its path alone, libzovfi finds libzovut beside itself.
run("build the loader" ${C_COMPILER} ${sanitize_flags} ${SOURCE}/load.c -I${prefix}/include
    -o ${WORK}/zovfi_load -ldl)
run("load libzovfi by its path" ${WORK}/zovfi_load ${libdir}/libzovfi.so)

# The installed tool finds the XML module under the prefix's library
# directory, not where the build meant to install it.
file(WRITE ${WORK}/drawing.svg "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n")
execute_process(COMMAND ${prefix}/bin/zovfi --mime-type -b ${WORK}/drawing.svg RESULT_VARIABLE result
                OUTPUT_VARIABLE mime ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT mime STREQUAL "image/svg+xml" OR NOT err STREQUAL "")
  message(FATAL_ERROR "consumer: the installed tool did not refine an SVG (${result}): ${mime}\n${err}")
endif()
message(STATUS "consumer: the installed tool loads the XML module: ok")

# Each installed library exports its C API and nothing else: no C++ names.
if(NM)
  foreach(lib_and_pattern "libzovfi.so=^(FI|zovfi_)" "libzovut.so=^(IO|UT)")
    string(FIND "${lib_and_pattern}" "=" at)
    string(SUBSTRING "${lib_and_pattern}" 0 ${at} lib)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${lib_and_pattern}" ${at} -1 pattern)
    execute_process(COMMAND ${NM} -D --defined-only ${libdir}/${lib} RESULT_VARIABLE result
                    OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "consumer: nm ${lib} failed\n${err}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(extra "")
    set(count 0)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
      if(name STREQUAL "")
        continue()
      endif()
      math(EXPR count "${count} + 1")
      if(NOT name MATCHES "${pattern}")
        list(APPEND extra "${name}")
      endif()
    endforeach()
    if(extra OR count EQUAL 0)
      message(FATAL_ERROR "consumer: ${lib} exports more than its C API (${count} symbols): ${extra}")
    endif()
    message(STATUS "consumer: ${lib} exports ${count} C symbols only: ok")
  endforeach()
endif()
