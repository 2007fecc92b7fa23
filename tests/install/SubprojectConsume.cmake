# Builds the consumer project with the source tree as its part, where the
# test tools are missing, and checks that the library leaves the consumer's
# cache as it was: no options, no build type, no search results.
file(REMOVE_RECURSE ${WORK})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()
set(missing "")
foreach(package GTest JNI Java benchmark nlohmann_json)
  list(APPEND missing -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()

function(configure mode build)
  run(${CMAKE_COMMAND} -S ${CONSUMER_SRC} -B ${build} -DKAV_CONSUME=${mode}
      -DKAV_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_CXX_COMPILER=${CXX} ${missing})
endfunction()

# The entries of a cache, without CMake's own bookkeeping, the install
# directories that GNUInstallDirs shares among all projects of a build, and
# the consumer's own switch.
function(user_entries build out)
  file(STRINGS ${build}/CMakeCache.txt lines REGEX "^[A-Za-z_][^:]*:[A-Z]+=")
  set(entries "")
  foreach(line ${lines})
    if(NOT line MATCHES "^[^:]*:(INTERNAL|STATIC)=" AND NOT line MATCHES "^(CMAKE_INSTALL_|KAV_CONSUME:)")
      list(APPEND entries "${line}")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

configure(nothing ${WORK}/baseline)
configure(subproject ${WORK}/build)
user_entries(${WORK}/baseline before)
user_entries(${WORK}/build after)
set(added ${after})
list(REMOVE_ITEM added ${before})
if(added)
  string(REPLACE ";" "\n  " added "${added}")
  message(FATAL_ERROR "the library wrote into its user's cache:\n  ${added}")
endif()

run(${CMAKE_COMMAND} --build ${WORK}/build -j4)
run(${WORK}/build/consumer)
foreach(unwanted tools/aztec-read src/binding/libkavbarcodereader.so bench/reader_fingerprint)
  if(EXISTS ${WORK}/build/kavbarcodereader/${unwanted})
    message(FATAL_ERROR "built without being asked for: ${unwanted}")
  endif()
endforeach()
