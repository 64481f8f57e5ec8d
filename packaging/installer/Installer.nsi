; The per-user installer of one edition, and the uninstaller it carries (packaging/make_installer.sh
; builds it; README.md tells what it does and its exit codes).
;
; makensis -DEDITION_DEFINES=Edition.nsh -DFILES=FOLDER -DOUTPUT=SETUP.exe [-DTARGET=amd64-unicode]
;          [-DSIGN_COMMAND=COMMAND] [-DUNINSTALLER_COPY=FILE] Installer.nsi
;   EDITION_DEFINES   the edition's settings (packaging/installer/Edition.nsh.in)
;   FILES             the edition's files, as in its zip: PrivacySwitch.exe (signed), Data.ini,
;                     Version.ini, ReadMe.txt
;   SIGN_COMMAND      signs the uninstaller in place after makensis has made it and before it is
;                     packed, so that the uninstaller the installer writes carries the signature
;   UNINSTALLER_COPY  receives a copy of the uninstaller as it is packed
;
; The program writes Data.ini (the edition cycle) and record.log beside itself, so it goes into a
; folder of the user's own, %LOCALAPPDATA%\Programs\<edition>, without elevation.
Unicode true
!ifdef TARGET
  Target ${TARGET}
!else
  Target x86-unicode
!endif
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID /FINAL lzma
; A file that cannot be written stops the installation (exit code 2), a silent one too: never a
; program half replaced with the rest skipped.
AllowSkipFiles off

!addincludedir "${__FILEDIR__}"
!include "${EDITION_DEFINES}"
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh   ; GetParameters, GetOptions
!include RunningCopy.nsh

!define UNINSTALL_KEY "PrivacySwitch-${EDITION_COMPONENT}"
!define UNINSTALL_REG "Software\Microsoft\Windows\CurrentVersion\Uninstall\${UNINSTALL_KEY}"
!define PROGRAM "PrivacySwitch.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${EDITION_NAME}.lnk"
!define SYNCHRONIZE 0x00100000

!ifdef SIGN_COMMAND
  !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
!endif
!ifdef UNINSTALLER_COPY
  !uninstfinalize 'cp "%1" "${UNINSTALLER_COPY}"' = 0
!endif

Name "${EDITION_NAME}"
OutFile "${OUTPUT}"
; An upgrade goes where the installed version is, unless /D= says otherwise.
InstallDir "$LOCALAPPDATA\Programs\${EDITION_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_REG}" "InstallLocation"

VIProductVersion "${PRODUCT_VERSION}.0"
VIAddVersionKey /LANG=1033 ProductName "${EDITION_NAME}"
VIAddVersionKey /LANG=1033 ProductVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1033 FileDescription "${EDITION_NAME} Setup"
VIAddVersionKey /LANG=1033 FileVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 LegalCopyright "${PUBLISHER}"

; The installer and the uninstaller show the program's own icon.
!define MUI_ICON "${__FILEDIR__}/../../ui/art/PrivacySwitch.ico"
!define MUI_UNICON "${__FILEDIR__}/../../ui/art/PrivacySwitch.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

LangString RunningCopyText 1033 "${EDITION_NAME} is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry. Cancel leaves everything as it is."

!insertmacro DEFINE_WAIT_UNTIL_NOT_RUNNING ""
!insertmacro DEFINE_WAIT_UNTIL_NOT_RUNNING "un."

; The registered commands start the uninstaller in place, with _?=, so that whoever starts it
; waits for it and gets its exit code (started without, it hands over to a copy of itself in the
; temporary folder at once and ends with 0). A program that runs cannot delete its own file: a copy
; of the uninstaller, the finisher, waits for it to end, then removes it and the folder. The
; finisher stays in the temporary folder until the next install or uninstall of this edition.
!define FINISHER "$TEMP\${UNINSTALL_KEY}-finish.exe"

; ADD_FILE_SIZE TOTAL FILE: adds the file's size in bytes to TOTAL.
!macro ADD_FILE_SIZE TOTAL FILE
  FileOpen $1 "${FILE}" r
  FileSeek $1 0 END $2
  FileClose $1
  IntOp ${TOTAL} ${TOTAL} + $2
!macroend

Section
  Call WaitUntilNotRunning
  Delete "${FINISHER}"
  SetOutPath "$INSTDIR"
  ; The same files as the edition's zip. The run log is never touched: an upgrade keeps it.
  File "${FILES}/${PROGRAM}"
  File "${FILES}/Data.ini"
  File "${FILES}/Version.ini"
  File "${FILES}/ReadMe.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; The shortcut starts the program in its folder, with the program's icon (its first).
  CreateShortCut "${SHORTCUT}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

  WriteRegStr HKCU "${UNINSTALL_REG}" "DisplayName" "${EDITION_NAME}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "InstallLocation" "$INSTDIR"
  ; _?= must come last and unquoted.
  WriteRegStr HKCU "${UNINSTALL_REG}" "UninstallString" '"$INSTDIR\${UNINSTALLER}" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_REG}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_REG}" "URLInfoAbout" "${WEBSITE_URL}"
  WriteRegStr HKCU "${UNINSTALL_REG}" "HelpLink" "mailto:${SUPPORT_EMAIL}"
  WriteRegDWORD HKCU "${UNINSTALL_REG}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_REG}" "NoRepair" 1
  ; The size of the files above, in KB; the run log, which grows, is the user's.
  StrCpy $0 0
  !insertmacro ADD_FILE_SIZE $0 "$INSTDIR\${PROGRAM}"
  !insertmacro ADD_FILE_SIZE $0 "$INSTDIR\Data.ini"
  !insertmacro ADD_FILE_SIZE $0 "$INSTDIR\Version.ini"
  !insertmacro ADD_FILE_SIZE $0 "$INSTDIR\ReadMe.txt"
  !insertmacro ADD_FILE_SIZE $0 "$INSTDIR\${UNINSTALLER}"
  IntOp $0 $0 / 1024
  WriteRegDWORD HKCU "${UNINSTALL_REG}" "EstimatedSize" $0
SectionEnd

; The finisher: waits (a minute at most) for the uninstaller that started it to end, then removes
; it and the folder, and ends.
Function un.onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/FINISH=" $R1
  ${IfNot} ${Errors}
    System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i $R1) p .r0'
    ${If} $0 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p r0, i 60000)'
      System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    Quit
  ${EndIf}
FunctionEnd

Section Uninstall
  Call un.WaitUntilNotRunning
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\Data.ini"
  Delete "$INSTDIR\Version.ini"
  Delete "$INSTDIR\ReadMe.txt"
  ; The run log goes too (README.md says why), and a settings file left half written by a crash.
  Delete "$INSTDIR\record.log"
  Delete "$INSTDIR\Data.in~"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_REG}"

  Delete "${FINISHER}"
  Delete "$INSTDIR\${UNINSTALLER}"   ; a copy in the temporary folder can
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    CopyFiles /SILENT "$INSTDIR\${UNINSTALLER}" "${FINISHER}"
    System::Call 'kernel32::GetCurrentProcessId() i .r0'
    Exec '"${FINISHER}" /S /FINISH=$0 _?=$INSTDIR'
  ${Else}
    ; Only an empty folder goes: files of the user's own stay, and their folder with them.
    RMDir "$INSTDIR"
  ${EndIf}
SectionEnd
