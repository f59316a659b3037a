; The Windows installer of Glimmora: glimmora.scr into the 64-bit System32,
; where Screen Saver Settings lists it whichever saver is chosen;
; glimmora.exe, LICENSE and README.txt into Program Files\Glimmora; a
; Start-menu entry; an entry in "Apps & features" and the uninstaller.
;
; Made by the Windows build (target glimmora_setup, cmake/PlatformWindows.cmake),
; which passes:
;   VERSION  the project's version (project() in CMakeLists.txt)
;   FILES    the folder of the release's zip: glimmora.exe, glimmora.scr,
;            LICENSE and README.txt
;   ICON     the program's icon
;   OUTFILE  the installer to write
;
; The uninstaller takes /upgrade when the installer of another (or the
; same) version runs it before it installs: it then removes the files and
; keys of the installation but leaves the user's choices (the saver's
; settings and SCRNSAVE.EXE) and the saver in System32, which the new
; installer has just replaced.

!ifndef VERSION | FILES | ICON | OUTFILE
  !error "makensis needs -DVERSION=... -DFILES=... -DICON=... -DOUTFILE=..."
!endif
; The release's name holds "setup", which makensis warns of (Windows
; applies its compatibility shims to such names); the name is the one users
; look for.
!pragma warning disable 9000

Unicode true
; The 64-bit stub: a 32-bit installer would see SysWOW64 as $SYSDIR, where
; a 64-bit Windows does not look for the settings' list.
Target amd64-unicode
SetCompressor /SOLID lzma
; No file's time goes into the installer: the same files give the same
; bytes whenever they were built. Installed files get the time of install.
SetDateSave off
; A file that cannot be written stops the install (Retry / Cancel), never
; skipped.
AllowSkipFiles off
RequestExecutionLevel admin
ManifestDPIAware true
ManifestSupportedOS all

!define PRODUCT Glimmora
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmora"
!define SETTINGS_KEY "Software\Glimmora"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SAVER "$SYSDIR\glimmora.scr"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Explorer's "Install" on a .scr makes it the current saver and opens Screen
; Saver Settings on it; the finish page offers the same, ticked.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Make Glimmora the screen saver and open Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeCurrentSaver
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE English

VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "Glimmora kaleidoscope screen saver setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "The Glimmora developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "Copyright (c) 2026 The Glimmora developers. MIT licence."

; Size of FILE in bytes, on the stack.
!macro PushFileSize FILE
  Push $0
  Push $1
  FileOpen $0 "${FILE}" r
  FileSeek $0 0 END $1
  FileClose $0
  Exch $1
  Exch
  Pop $0
!macroend

; Stops the install, before anything has changed, while FILE (a saver or
; program about to be replaced) is running: a running program's file can be
; neither replaced nor deleted.
Function StopWhileRunning
  Exch $R0
  Push $R1
  ${If} ${FileExists} "$R0"
    retry:
    ClearErrors
    FileOpen $R1 "$R0" a
    ${If} ${Errors}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Glimmora is running ($R0). Close it, and Screen Saver Settings, then retry." \
        /SD IDCANCEL IDRETRY retry
      Abort
    ${EndIf}
    FileClose $R1
  ${EndIf}
  Pop $R1
  Pop $R0
FunctionEnd

Function MakeCurrentSaver
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "${SAVER}"
  Exec '"$SYSDIR\rundll32.exe" desk.cpl,InstallScreenSaver ${SAVER}'
FunctionEnd

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Glimmora" Main
  SectionIn RO
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  Push "${SAVER}"
  Call StopWhileRunning
  Push "$0\glimmora.exe"
  Call StopWhileRunning
  Push "$INSTDIR\glimmora.exe"
  Call StopWhileRunning

  SetOutPath "$SYSDIR"
  File "${FILES}\glimmora.scr"

  ; An installation already there, of any version, is removed by its own
  ; uninstaller, which knows its files; the user's choices stay.
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the installation in $0"
    ExecWait '"$0\uninstall.exe" /S /upgrade _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${FILES}\glimmora.exe"
  File "${FILES}\LICENSE"
  File "${FILES}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Glimmora.lnk" "$INSTDIR\glimmora.exe" "" "$INSTDIR\glimmora.exe" 0

  !insertmacro PushFileSize "${SAVER}"
  !insertmacro PushFileSize "$INSTDIR\glimmora.exe"
  !insertmacro PushFileSize "$INSTDIR\LICENSE"
  !insertmacro PushFileSize "$INSTDIR\README.txt"
  !insertmacro PushFileSize "$INSTDIR\uninstall.exe"
  StrCpy $1 0
  ${For} $2 1 5
    Pop $3
    IntOp $1 $1 + $3
  ${Next}
  ; In KB, rounded up.
  IntOp $1 $1 + 1023
  IntOp $1 $1 / 1024

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Glimmora developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\glimmora.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Sets $R0 to 1 when SCRNSAVE.EXE names our saver, by its long or its
; short path, in any case; else to 0.
Function un.NamesOurSaver
  StrCpy $R0 0
  ReadRegStr $R1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ExpandEnvStrings $R1 $R1
  ${If} $R1 == "${SAVER}"
    StrCpy $R0 1
  ${ElseIf} $R1 != ""
  ${AndIf} ${FileExists} "$R1"
    GetFullPathName /SHORT $R1 "$R1"
    GetFullPathName /SHORT $R2 "${SAVER}"
    ${If} $R1 == $R2
      StrCpy $R0 1
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/upgrade" $1
  ${If} ${Errors}
    StrCpy $9 ""
  ${Else}
    StrCpy $9 upgrade
  ${EndIf}

  ${If} $9 == ""
    ; The user's choices go with the program, SCRNSAVE.EXE only where it
    ; names this saver.
    Call un.NamesOurSaver
    ${If} $R0 == 1
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    ; A running saver (the settings' preview, say) cannot be deleted: it
    ; goes at the next restart, as does a running glimmora.exe below.
    Delete /REBOOTOK "${SAVER}"
  ${EndIf}

  Delete "$SMPROGRAMS\Glimmora.lnk"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\README.txt"
  ; Out of the folder, which cannot go while it is the current one.
  SetOutPath "$TEMP"
  ${If} $9 == ""
    Delete /REBOOTOK "$INSTDIR\glimmora.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir /REBOOTOK "$INSTDIR"
  ${Else}
    ; Run in place by the installer, which has made sure nothing runs,
    ; and which deletes this uninstaller and the folder after it.
    Delete "$INSTDIR\glimmora.exe"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; Files in use (a running saver or program) go at the next restart. Said
  ; to the user; silent, exit code 3010, as Windows Installer says it.
  ${If} ${RebootFlag}
    ${If} ${Silent}
      SetErrorLevel 3010
    ${Else}
      MessageBox MB_OK|MB_ICONINFORMATION "Glimmora was running: its last files are removed when Windows restarts." /SD IDOK
    ${EndIf}
  ${EndIf}

  ; Run from Apps & features, the uninstaller runs as a copy of itself in
  ; a temporary folder and marks both to go at the next restart, the folder
  ; first, which fails as the copy is still in it: the copy first, then its
  ; folder. (Run in place with _?=, as the installer runs an old one, there
  ; is no copy.) Not a restart the user needs to be told of.
  ${un.GetParent} "$EXEPATH" $R0
  ${If} $R0 != $INSTDIR
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$R0"
  ${EndIf}
SectionEnd
