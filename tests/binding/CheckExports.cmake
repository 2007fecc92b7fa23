# cmake -DNM=<nm> -DLIBRARY=<libkavbarcodereader.so> -P CheckExports.cmake
# Fails unless the library's dynamic symbol table defines exactly the JNI
# entry points (besides symbols the linker itself may add).
set(expected
  JNI_OnLoad
  JNI_OnUnload
  Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_create
  Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_native_1recognize
  Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_native_1read
  Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_native_1readDirect
  Java_pl_tessaline_kavbarcodereader_KavBarcodeReader_00024CppProxy_nativeDestroy)
set(linker_defined _init _fini _edata _end __bss_start)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line ${lines})
  # "<address> <type> <name>[@<version>]"
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^@ ]+)")
    list(APPEND found ${CMAKE_MATCH_1})
  endif()
endforeach()

set(unexpected ${found})
list(REMOVE_ITEM unexpected ${expected} ${linker_defined})
set(missing ${expected})
list(REMOVE_ITEM missing ${found})
if(unexpected OR missing)
  message(FATAL_ERROR "exports of ${LIBRARY}:\n  unexpected: ${unexpected}\n  missing: ${missing}")
endif()
message(STATUS "exports: ${found}")
