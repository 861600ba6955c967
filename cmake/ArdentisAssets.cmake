# The icon and flag sets: published npm packages that scripts/setup fetches at
# pinned versions (listed there with their checksums) into a cache outside the
# repository. The build compiles the files it needs into Qt resources.
#
#   ardentis_asset_set(<var> <package>)   # <var>: the unpacked package folder

if(DEFINED ENV{ARDENTIS_ASSETS})
  set(_assets_default "$ENV{ARDENTIS_ASSETS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_assets_default "$ENV{XDG_CACHE_HOME}/ardentis/assets")
else()
  set(_assets_default "$ENV{HOME}/.cache/ardentis/assets")
endif()
set(ARDENTIS_ASSETS "${_assets_default}" CACHE PATH
    "Folder of the icon and flag sets that scripts/setup fetches")

# The pinned versions come from scripts/setup, so the two never disagree.
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/setup _asset_lines
     REGEX "^  [a-z@/-]+ [0-9][0-9A-Za-z.-]* [0-9a-f]+$")
foreach(_line IN LISTS _asset_lines)
  string(STRIP "${_line}" _line)
  string(REPLACE " " ";" _fields "${_line}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _version)
  set(ARDENTIS_ASSET_VERSION_${_name} "${_version}")
endforeach()

function(ardentis_asset_set var package)
  set(version "${ARDENTIS_ASSET_VERSION_${package}}")
  if(NOT version)
    message(FATAL_ERROR "scripts/setup pins no version of the ${package} set")
  endif()
  set(folder "${ARDENTIS_ASSETS}/${package}-${version}")
  if(NOT EXISTS "${folder}/.complete")
    message(FATAL_ERROR
      "The ${package} ${version} set is missing from ${ARDENTIS_ASSETS}.\n"
      "Run scripts/setup first: it fetches the icon and flag sets.")
  endif()
  # A new pin in scripts/setup configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/setup)
  set(${var} "${folder}/package" PARENT_SCOPE)
endfunction()

# Adds `files` (absolute paths) to `target` as resources under `prefix`, each
# under the alias at the same position in `aliases`.
function(ardentis_add_aliased_resources target resource prefix)
  cmake_parse_arguments(ARG "" "" "FILES;ALIASES" ${ARGN})
  foreach(file alias IN ZIP_LISTS ARG_FILES ARG_ALIASES)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
  endforeach()
  qt_add_resources(${target} ${resource} PREFIX ${prefix} FILES ${ARG_FILES})
endfunction()
