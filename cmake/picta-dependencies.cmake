# The libraries picta is built on, as imported targets; included by our own build and by the
# installed package's configuration, where the static library needs them at link time.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(PkgConfig)

set(PICTA_DEPENDENCIES Threads::Threads)
foreach(module IN ITEMS PNG:libpng GIF:libgif LIBJPEG:libjpeg TURBOJPEG:libturbojpeg
               EXIV2:exiv2 LCMS2:lcms2 LIBTIFF:libtiff-4 OPENEXR:OpenEXR IMATH:Imath
               LIBRAW:libraw_r)
  # libraw_r: the thread-safe build, so that loads on several threads share no decoder state.
  string(REPLACE ":" ";" parts ${module})
  list(GET parts 0 name)
  list(GET parts 1 package)
  if(NOT TARGET PkgConfig::PICTA_${name})
    pkg_check_modules(PICTA_${name} REQUIRED QUIET IMPORTED_TARGET ${package})
  endif()
  list(APPEND PICTA_DEPENDENCIES PkgConfig::PICTA_${name})
endforeach()

# squish's pkg-config file names an include folder that does not exist.
if(NOT TARGET picta_squish)
  find_path(PICTA_SQUISH_INCLUDE_DIR squish.h REQUIRED)
  find_library(PICTA_SQUISH_LIBRARY squish REQUIRED)
  add_library(picta_squish UNKNOWN IMPORTED)
  set_target_properties(picta_squish PROPERTIES IMPORTED_LOCATION ${PICTA_SQUISH_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${PICTA_SQUISH_INCLUDE_DIR})
endif()
list(APPEND PICTA_DEPENDENCIES picta_squish)
