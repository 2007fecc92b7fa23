# kav_add_public_headers(TARGET DIR): the library's headers, as users include
# them (<kavbarcodereader/reader/KavBarcodeReader.h>), under DIR/kavbarcodereader
# for builds that use this project as a part, and installed under
# include/kavbarcodereader. The sources include each other by path below src/
# ("core/math/PointF.h"); the copies say "kavbarcodereader/core/math/PointF.h",
# so that nothing but the include directory has to be on a user's path.
# Each copy is made at build time from its source, so it is never stale.
function(kav_add_public_headers target dir)
  set(src ${PROJECT_SOURCE_DIR}/src)
  file(GLOB top_entries RELATIVE ${src} CONFIGURE_DEPENDS ${src}/*)
  set(public_dirs "")
  foreach(entry ${top_entries})
    if(IS_DIRECTORY ${src}/${entry} AND NOT entry STREQUAL "binding")
      list(APPEND public_dirs ${entry})
    endif()
  endforeach()
  string(JOIN "|" public_dirs_pattern ${public_dirs})
  set(headers "")
  set(copies "")
  foreach(public_dir ${public_dirs})
    file(GLOB_RECURSE found RELATIVE ${src} CONFIGURE_DEPENDS ${src}/${public_dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  foreach(header ${headers})
    set(copy ${dir}/kavbarcodereader/${header})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${src}/${header} -DCOPY=${copy}
              -DPUBLIC_DIRS=${public_dirs_pattern}
              -P ${PROJECT_SOURCE_DIR}/cmake/KavPublicHeaderCopy.cmake
      DEPENDS ${src}/${header} ${PROJECT_SOURCE_DIR}/cmake/KavPublicHeaderCopy.cmake
      COMMENT "Public header kavbarcodereader/${header}"
      VERBATIM)
    list(APPEND copies ${copy})
    get_filename_component(header_dir ${header} DIRECTORY)
    install(FILES ${copy} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kavbarcodereader/${header_dir})
  endforeach()
  add_custom_target(${target}_public_headers DEPENDS ${copies})
  add_dependencies(${target} ${target}_public_headers)
endfunction()
