# Reads the exe's import table and fails for any DLL that the loader might take from the exe's own
# folder. The loader resolves static imports before the program can restrict the DLL search, so
# only DLLs Windows always maps from System32 may be imported: its known DLLs (the KnownDLLs list
# of Windows 10 and 11), ntdll, and comctl32, which the manifest binds to the side-by-side
# assembly. Anything else has to be loaded at run time from System32.
# Usage: cmake -DOBJDUMP=<objdump> -DEXE=<exe> -P exe_imports.cmake
cmake_policy(SET CMP0057 NEW)
set(allowed
  advapi32.dll clbcatq.dll combase.dll comdlg32.dll coml2.dll difxapi.dll gdi32.dll gdiplus.dll
  imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll normaliz.dll nsi.dll ole32.dll
  oleaut32.dll psapi.dll rpcrt4.dll sechost.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll
  user32.dll wldap32.dll ws2_32.dll
  ntdll.dll
  comctl32.dll)

execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${result}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "no import table found in ${EXE}")
endif()
set(refused)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  # API sets are resolved by the loader from its own map, never from a file.
  if(dll MATCHES "^(api|ext)-ms-")
    continue()
  endif()
  if(NOT dll IN_LIST allowed)
    list(APPEND refused "${dll}")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
if(refused)
  message(FATAL_ERROR "the exe imports DLLs that are not known DLLs: ${refused}")
endif()
