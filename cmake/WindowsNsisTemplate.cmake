# CPack's NSIS installer, made to install for all users or for the current user as
# the player chooses (NSIS's MultiUser.nsh), instead of always asking for an
# administrator and installing for all: a copy of CMake's own template with its
# administrator checks replaced, made at configure time so it follows CMake.
# Also makes the installer a 64-bit program.

set(template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${template} text)

function(tallimo_nsis_replace what with)
    string(FIND "${text}" "${what}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${template} has changed: no '${what}'")
    endif()
    string(REPLACE "${what}" "${with}" text "${text}")
    set(text "${text}" PARENT_SCOPE)
endfunction()

# Cuts the text from the line FIRST up to and including the line LAST.
function(tallimo_nsis_cut first last with)
    string(FIND "${text}" "${first}" from)
    string(FIND "${text}" "${last}" to)
    if(from EQUAL -1 OR to LESS from)
        message(FATAL_ERROR "${template} has changed: no '${first}' ... '${last}'")
    endif()
    string(LENGTH "${last}" length)
    math(EXPR end "${to} + ${length}")
    string(SUBSTRING "${text}" 0 ${from} head)
    string(SUBSTRING "${text}" ${end} -1 tail)
    set(text "${head}${with}${tail}" PARENT_SCOPE)
endfunction()

# MultiUser.nsh brings StrFunc's StrStr; CPack's own is renamed out of its way.
tallimo_nsis_replace("StrStr" "CPackStrStr")
set(uninstall_key
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@")
tallimo_nsis_replace("  ;Require administrator access\n  RequestExecutionLevel admin\n" "\
  Target amd64-unicode
  ; For all users when the account may be made administrator, else for this user;
  ; the uninstaller finds which by the entry in the list of installed programs.
  !define MULTIUSER_EXECUTIONLEVEL Highest
  !define MULTIUSER_MUI
  !define MULTIUSER_INSTALLMODE_COMMANDLINE
  !define MULTIUSER_USE_PROGRAMFILES64
  !define MULTIUSER_INSTALLMODE_INSTDIR \"@CPACK_PACKAGE_INSTALL_DIRECTORY@\"
  !define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY \"${uninstall_key}\"
  !define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME \"UninstallString\"
  !include MultiUser.nsh
")
tallimo_nsis_replace("  !insertmacro MUI_PAGE_DIRECTORY\n"
    "  !insertmacro MULTIUSER_PAGE_INSTALLMODE\n  !insertmacro MUI_PAGE_DIRECTORY\n")
tallimo_nsis_cut("  StrCpy $SV_ALLUSERS \"JustMe\"\n"
    "      StrCpy $INSTDIR \"@CPACK_NSIS_INSTALL_ROOT@\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"\n"
    "  !insertmacro MULTIUSER_INIT\n")
tallimo_nsis_cut("Function un.onInit\n" "  done:\n\nFunctionEnd\n"
    "Function un.onInit\n  !insertmacro MULTIUSER_UNINIT\nFunctionEnd\n")


# The list of installed programs reads NoModify and NoRepair as DWORDs (a string
# would offer Modify and Repair) and shows EstimatedSize, in KiB, as the size.
tallimo_nsis_replace("  Push \"NoRepair\"\n  Push \"1\"\n  Call ConditionalAddToRegistry\n"
    "  WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoRepair\" 1\n")
tallimo_nsis_replace("  Push \"NoModify\"\n  Push \"1\"\n  Call ConditionalAddToRegistry\n" "\
  WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoModify\" 1
  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2
  WriteRegDWORD SHCTX \"${uninstall_key}\" \"EstimatedSize\" $0
")

# The Finish page offers to start the game, checked: the player has just installed
# it to play. It starts through the desktop's shell, as the signed-in player, never
# with the administrator rights of an install for all users. Silent installs do not
# show the page and start nothing.
tallimo_nsis_replace("@CPACK_NSIS_INSTALLER_MUI_FINISHPAGE_RUN_CODE@" "\
!include FileFunc.nsh
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION TallimoRun
Function TallimoRun
  Exec '\"$WINDIR\\explorer.exe\" \"$INSTDIR\\tallimo.exe\"'
FunctionEnd")

# Modern UI blanks each page's part of the window title with a space, which leaves
# \"Tallimo Setup \": every page sets the title alone again as it opens.
foreach(page MUI_PAGE_WELCOME MUI_PAGE_DIRECTORY MUI_PAGE_STARTMENU MUI_PAGE_INSTFILES
        MUI_PAGE_FINISH MUI_UNPAGE_CONFIRM MUI_UNPAGE_INSTFILES MULTIUSER_PAGE_INSTALLMODE)
    string(REGEX MATCH "^(MUI|MULTIUSER)_(UN)?" matched "${page}")
    set(function TallimoTitle)
    if(CMAKE_MATCH_2)
        set(function un.TallimoTitle)
    endif()
    tallimo_nsis_replace("  !insertmacro ${page}"
        "  !define ${CMAKE_MATCH_1}_PAGE_CUSTOMFUNCTION_SHOW ${function}\n  !insertmacro ${page}")
endforeach()
tallimo_nsis_replace("  @CPACK_NSIS_LICENSE_PAGE@\n"
    "  !define MUI_PAGE_CUSTOMFUNCTION_SHOW TallimoTitle\n  @CPACK_NSIS_LICENSE_PAGE@\n")
tallimo_nsis_replace(";--------------------------------\n;Languages\n" "\
Function TallimoTitle
  SendMessage $HWNDPARENT \${WM_SETTEXT} 0 \"STR:$(^SetupCaption)\"
FunctionEnd
Function un.TallimoTitle
  SendMessage $HWNDPARENT \${WM_SETTEXT} 0 \"STR:$(^UninstallCaption)\"
FunctionEnd

;--------------------------------\n;Languages\n")

file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in "${text}")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
