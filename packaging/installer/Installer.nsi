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
!define INFINITE 0xFFFFFFFF
!define GPTR 0x0040   ; fixed memory, zeroed
!define STARTF_USESTDHANDLES 0x00000100
; STARTUPINFOW's size and the offset of its dwFlags, for the stub's pointer size.
!if ${NSIS_PTR_SIZE} > 4
  !define STARTUPINFO_SIZE 104
  !define STARTUPINFO_FLAGS 60
!else
  !define STARTUPINFO_SIZE 68
  !define STARTUPINFO_FLAGS 44
!endif

!ifdef SIGN_COMMAND
  !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
!endif
!ifdef UNINSTALLER_COPY
  !uninstfinalize 'cp "%1" "${UNINSTALLER_COPY}"' = 0
!endif

Name "${EDITION_NAME}"
; The wizards' foot names the program, as their captions do, where NSIS would name itself.
BrandingText "${EDITION_NAME}"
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
; "yes" once the uninstall has left uninstall.exe and the folder to the finisher.
Var FinisherDue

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

; The finisher: waits for the uninstaller that started it to end, however long its last page stays
; open, then removes it and the folder, and ends. It waits on a handle it inherited from the
; uninstaller (/FINISH=HANDLE), not on a process id, which another process may take once the
; uninstaller has ended.
Function un.onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/FINISH=" $R1
  ${IfNot} ${Errors}
    ; A process's working folder cannot be removed: the finisher works from the temporary folder.
    SetOutPath "$TEMP"
    System::Call 'kernel32::WaitForSingleObject(p R1, i ${INFINITE})'
    System::Call 'kernel32::CloseHandle(p R1)'
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    Quit
  ${EndIf}
FunctionEnd

; Starts the finisher once the uninstall has left it uninstall.exe: when the uninstaller's window has
; closed (un.onGUIEnd), or at the end of a silent uninstall, which has none. It inherits a handle on
; this process, opened while this process surely runs, and starts in the temporary folder rather
; than in this process's working folder, which may be the install folder.
Function un.StartFinisher
  ${If} $FinisherDue != yes
    Return
  ${EndIf}
  StrCpy $FinisherDue ""
  System::Store S
  System::Call 'kernel32::GetCurrentProcess() p .r1'
  System::Call 'kernel32::DuplicateHandle(p r1, p r1, p r1, *p .r2, i ${SYNCHRONIZE}, i 1, i 0) i .r0'
  ${If} $0 <> 0
    System::Call 'kernel32::GlobalAlloc(i ${GPTR}, p ${STARTUPINFO_SIZE}) p .r3'
    System::Call 'kernel32::GlobalAlloc(i ${GPTR}, p 32) p .r4'   ; PROCESS_INFORMATION
    ${If} $3 P<> 0
    ${AndIf} $4 P<> 0
      System::Call '*$3(i ${STARTUPINFO_SIZE})'
      IntPtrOp $5 $3 + ${STARTUPINFO_FLAGS}
      System::Call '*$5(i ${STARTF_USESTDHANDLES})'   ; and none given: the finisher writes nothing
      StrCpy $6 '"${FINISHER}" /S /FINISH=$2 _?=$INSTDIR'
      StrCpy $7 "$TEMP"
      System::Call 'kernel32::CreateProcessW(p 0, w r6, p 0, p 0, i 1, i 0, p 0, w r7, p r3, p r4) i .r0'
      ${If} $0 <> 0
        System::Call '*$4(p .r8, p .r9)'
        System::Call 'kernel32::CloseHandle(p r8)'
        System::Call 'kernel32::CloseHandle(p r9)'
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::GlobalFree(p r3)'
    System::Call 'kernel32::GlobalFree(p r4)'
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  System::Store L
FunctionEnd

Function un.onGUIEnd
  Call un.StartFinisher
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
    StrCpy $FinisherDue yes
    ${If} ${Silent}
      Call un.StartFinisher
    ${EndIf}
  ${Else}
    ; Only an empty folder goes: files of the user's own stay, and their folder with them.
    RMDir "$INSTDIR"
  ${EndIf}
SectionEnd
