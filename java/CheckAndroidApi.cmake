# Fails when a class of the jar JAR refers to a part of the Java library that
# Android API level 21 lacks (packages and classes added by Java 8 or later,
# which a Java 8 compile lets through).
set(missing_on_api21
  java/util/function/ java/util/stream/ java/time/ java/lang/invoke/
  java/util/Optional java/util/StringJoiner java/util/Base64 java/util/Spliterator
  java/util/concurrent/CompletableFuture java/util/concurrent/atomic/LongAdder
  java/lang/ref/Cleaner)
execute_process(COMMAND ${JAR_TOOL} tf ${JAR} OUTPUT_VARIABLE entries RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list ${JAR}")
endif()
string(REGEX MATCHALL "[^\n]+\\.class" class_files "${entries}")
if(NOT class_files)
  message(FATAL_ERROR "no class in ${JAR}")
endif()
set(classes "")
foreach(file ${class_files})
  string(REGEX REPLACE "\\.class$" "" class ${file})
  list(APPEND classes ${class})
endforeach()
execute_process(COMMAND ${JAVAP} -v -cp ${JAR} ${classes} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javap failed on ${JAR}")
endif()
set(found "")
foreach(name ${missing_on_api21})
  string(FIND "${listing}" "${name}" at)
  if(NOT at EQUAL -1)
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${JAR} uses what Android API level 21 lacks: ${found}")
endif()
list(LENGTH classes count)
message(STATUS "${count} classes checked: nothing that Android API level 21 lacks")
