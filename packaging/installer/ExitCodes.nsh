; The exit codes of the installer and of the uninstaller, beside NSIS's own: 0 done, 1 cancelled
; by the user, 2 stopped by an error. README.md lists them for the vendor and the package managers.
!define EXIT_PROGRAM_RUNNING 3   ; a copy of the program runs from the folder: nothing was changed
