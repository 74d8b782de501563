# What makes a Windows program of this project look like one: the icon, a
# version resource with the project's one version, and the names Windows shows
# for the file (its properties, the task manager, the installed apps).
include(FilesendIcon)

find_program(FILESEND_ICOTOOL icotool)
if(NOT FILESEND_ICOTOOL)
  message(FATAL_ERROR "icotool builds the Windows icon: install Debian's icoutils "
    "(scripts/deps.sh does)")
endif()

set(FILESEND_VENDOR "the filesend developers")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE FILESEND_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(FILESEND_WINDOWS_ICON ${PROJECT_BINARY_DIR}/packaging/windows/filesend.ico)
set(FILESEND_WINDOWS_ICON_SIZES 16 24 32 48 64 128 256)

# The rule that renders the icon at every size Windows picks from (the
# shell's small and large icons, the task bar, the Start menu at 100 % to
# 200 %) and packs them into one .ico. The 256 px image is kept as PNG, as
# Windows reads it, which keeps the file small.
function(filesend_add_windows_icon)
  if(TARGET filesend_windows_icon)
    return()
  endif()
  set(folder ${PROJECT_BINARY_DIR}/packaging/windows/icon)
  set(pngs)
  set(icotool_inputs)
  foreach(size ${FILESEND_WINDOWS_ICON_SIZES})
    set(png ${folder}/filesend-${size}.png)
    filesend_render_icon(${size} ${png})
    list(APPEND pngs ${png})
    if(size EQUAL 256)
      list(APPEND icotool_inputs --raw=${png})
    else()
      list(APPEND icotool_inputs ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${FILESEND_WINDOWS_ICON}
    COMMAND ${FILESEND_ICOTOOL} --create --output=${FILESEND_WINDOWS_ICON} ${icotool_inputs}
    DEPENDS ${pngs}
    COMMENT "Packing the Windows icon"
    VERBATIM)
  add_custom_target(filesend_windows_icon ALL DEPENDS ${FILESEND_WINDOWS_ICON})
endfunction()

# filesend_add_windows_resources(TARGET "File description"): gives the
# program TARGET the icon (as its main icon, the lowest icon id) and a
# version resource naming it.
function(filesend_add_windows_resources target description)
  filesend_add_windows_icon()
  set(FILESEND_RC_DESCRIPTION "${description}")
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(FILESEND_RC_INTERNAL_NAME ${output_name})
  set(FILESEND_RC_ORIGINAL_FILENAME ${output_name}${CMAKE_EXECUTABLE_SUFFIX})
  set(rc ${PROJECT_BINARY_DIR}/packaging/windows/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The resource compiler reads the icon: build it first, and again when the
  # icon changes.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS ${FILESEND_WINDOWS_ICON})
  add_dependencies(${target} filesend_windows_icon)
endfunction()
