# A Release build carries the hardening of Debian's own packages, as dpkg-buildflags gives it:
# fortified functions, stack protector, format checks, relocations read-only and bound at start.
# Optimisation and debugging stay the build type's; the sanitizers' builds are left alone.
option(KELVOX_HARDENING "Harden Release builds with the flags of dpkg-buildflags" ON)
find_program(KELVOX_DPKG_BUILDFLAGS dpkg-buildflags)
if(KELVOX_HARDENING AND KELVOX_DPKG_BUILDFLAGS AND NOT EMSCRIPTEN AND NOT KELVOX_SANITIZE
   AND NOT KELVOX_FUZZ)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
              "DEB_${kind}_MAINT_STRIP=-g -O2" ${KELVOX_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag ${flags})
      if(kind STREQUAL "LDFLAGS")
        add_link_options($<$<CONFIG:Release>:${flag}>)
      else()
        add_compile_options($<$<CONFIG:Release>:${flag}>)
      endif()
    endforeach()
  endforeach()
  # Position-independent executables, which address-space randomisation moves as a whole; most
  # compilers make them unasked, the flags make sure.
  add_compile_options($<$<CONFIG:Release>:-fPIE>)
  add_link_options($<$<CONFIG:Release>:-pie>)
endif()
