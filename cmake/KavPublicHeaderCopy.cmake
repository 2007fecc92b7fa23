# cmake -DSOURCE=... -DCOPY=... -DPUBLIC_DIRS=core|reader|... -P KavPublicHeaderCopy.cmake
# Writes the header SOURCE to COPY with its includes of the library's own
# headers ("core/...") turned into "kavbarcodereader/core/...". Any other
# quoted include would not resolve for a user and fails the build.
file(READ ${SOURCE} text)
string(REGEX REPLACE "(#[ \t]*include[ \t]*\")(${PUBLIC_DIRS})/" "\\1kavbarcodereader/\\2/" text "${text}")
string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]*\"" quoted "${text}")
foreach(include ${quoted})
  if(NOT include MATCHES "\"kavbarcodereader/")
    message(FATAL_ERROR "${SOURCE}: ${include} is not a public header of the library")
  endif()
endforeach()
file(WRITE ${COPY} "${text}")
