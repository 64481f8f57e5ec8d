; The check for a copy of the program running from $INSTDIR, for the installer and the uninstaller.
;
; A running program holds its executable as its image: Windows (and Wine) then refuse to open the
; file for writing, with a sharing violation, though anyone may read it. That finds every copy
; started from this folder, however it was started and whether or not its window is up yet, and
; no copy that runs from another folder. The check writes nothing.
!include LogicLib.nsh
!include ExitCodes.nsh

!define ERROR_SHARING_VIOLATION 32

; PREFIX: "" for the installer, "un." for the uninstaller, which NSIS gives functions of their own.
; The script gives the question's text, the language string RunningCopyText.
!macro DEFINE_WAIT_UNTIL_NOT_RUNNING PREFIX
  ; Returns when no copy runs from $INSTDIR. A silent run ends at once with EXIT_PROGRAM_RUNNING;
  ; an interactive one asks the user to close the copy, and ends with that code on Cancel.
  Function ${PREFIX}WaitUntilNotRunning
    Push $0
    Push $1
    ${Do}
      ; GENERIC_WRITE, every share mode, OPEN_EXISTING: opens only a file that is there.
      System::Call 'kernel32::CreateFileW(w "$INSTDIR\PrivacySwitch.exe", i 0x40000000, i 7, p 0, i 3, i 0, p 0) p .r0 ?e'
      Pop $1
      ${If} $0 P<> -1
        System::Call 'kernel32::CloseHandle(p r0)'
        ${Break}
      ${EndIf}
      ${If} $1 <> ${ERROR_SHARING_VIOLATION}
        ${Break}   ; no program there, or one that no copy holds
      ${EndIf}
      ${If} ${Silent}
        SetErrorLevel ${EXIT_PROGRAM_RUNNING}
        Quit
      ${EndIf}
      ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RunningCopyText)" IDCANCEL`
        SetErrorLevel ${EXIT_PROGRAM_RUNNING}
        Quit
      ${EndIf}
    ${Loop}
    Pop $1
    Pop $0
  FunctionEnd
!macroend
