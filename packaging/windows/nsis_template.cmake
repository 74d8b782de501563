# The setup program's NSIS template: CMake's own, with filesend's edits made
# below, written into the build tree at configure time for CPack to find
# (CPACK_MODULE_PATH). Each edit replaces one line of CMake's template (its
# anchor); when a CMake version no longer has that line exactly once, the
# configure stops and names it, so an edit is never silently lost.
# Sets FILESEND_NSIS_TEMPLATE_DIR to the folder that holds the template.

set(cmake_nsis_template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
if(NOT EXISTS ${cmake_nsis_template})
  message(FATAL_ERROR "CMake's NSIS template is not at ${cmake_nsis_template}: "
    "the setup program's template is made from it")
endif()
file(READ ${cmake_nsis_template} nsis_template)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cmake_nsis_template})

function(filesend_edit_nsis_template anchor replacement)
  string(FIND "${nsis_template}" "${anchor}" first)
  string(FIND "${nsis_template}" "${anchor}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "CMake's NSIS template (${cmake_nsis_template}) does not hold "
      "this line exactly once, so packaging/windows/nsis_template.cmake cannot edit it:\n"
      "${anchor}")
  endif()
  string(REPLACE "${anchor}" "${replacement}" nsis_template "${nsis_template}")
  set(nsis_template "${nsis_template}" PARENT_SCOPE)
endfunction()

# The setup program and its uninstaller as 64-bit Unicode programs, with a
# header that lists the edits.
filesend_edit_nsis_template([=[; CPack install script designed for a nmake build
]=] [=[; CPack install script designed for a nmake build

; filesend's copy of CMake's CPack NSIS template. Its changes, each marked
; "filesend:" where it is made:
; - the setup program and its uninstaller are built as 64-bit Unicode programs
;   (the Target line below), like the programs they install; the default
;   32-bit stub cannot run on systems without 32-bit support;
; - the old uninstaller, run in place before an installation, is removed
;   with its folder once it has ended (it cannot remove itself);
; - the uninstaller removes the vendor's registry key once it is empty;
; - an installation of the same version is offered again (reinstall), one of
;   another version named with both versions.
; The version resource and the version in the title come from
; packaging/windows/CMakeLists.txt.
  Target amd64-unicode
]=])

# The uninstaller leaves no empty vendor key.
filesend_edit_nsis_template([=[
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@"
]=] [=[
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@"
  ; filesend: nor the vendor's key, when nothing else of it is left.
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@"
]=])

# The reinstall question in place of "uninstall the old version?".
filesend_edit_nsis_template([=[
  MessageBox MB_YESNOCANCEL|MB_ICONEXCLAMATION \
  "@CPACK_NSIS_PACKAGE_NAME@ is already installed. $\n$\nDo you want to uninstall the old version before installing the new one?" \
  /SD IDYES IDYES uninst IDNO inst
]=] [=[
  ; filesend: the same version is installed again over itself; another one
  ; is named, as it may be newer or older than this one.
  ReadRegStr $1 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@" "DisplayVersion"
  StrCmp $1 "@CPACK_PACKAGE_VERSION@" 0 other_version
  MessageBox MB_YESNO|MB_ICONQUESTION \
  "@CPACK_NSIS_DISPLAY_NAME@ @CPACK_PACKAGE_VERSION@ is installed already.$\n$\nDo you want to install it again?" \
  /SD IDYES IDYES uninst
  Abort
other_version:
  MessageBox MB_YESNO|MB_ICONQUESTION \
  "@CPACK_NSIS_DISPLAY_NAME@ $1 is installed.$\n$\nDo you want to replace it with @CPACK_NSIS_DISPLAY_NAME@ @CPACK_PACKAGE_VERSION@?" \
  /SD IDYES IDYES uninst
]=])

# The old uninstaller's removal once it has run.
filesend_edit_nsis_template([=[
  IfErrors uninst_failed inst
]=] [=[
  IfErrors uninst_failed
  ; filesend: run in place, the old uninstaller could not remove itself:
  ; now that it has ended, remove it, and its folder when that is empty,
  ; wherever this installation goes.
  Delete "$0"
  RMDir "$3"
  Goto inst
]=])

set(FILESEND_NSIS_TEMPLATE_DIR ${CMAKE_CURRENT_BINARY_DIR}/nsis)
file(WRITE ${FILESEND_NSIS_TEMPLATE_DIR}/NSIS.template.in "${nsis_template}")
