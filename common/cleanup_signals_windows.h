// The Windows side of the clean-up on an interrupt, open to tests.
#pragma once

#include <windows.h>

// The status of a program ended by Ctrl-C on Windows (STATUS_CONTROL_C_EXIT),
// which cmd.exe and PowerShell report as an interruption.
inline constexpr DWORD kInterruptedStatus = 0xC000013A;

// The console's events as the tools take them, on the thread the system
// starts for them: Ctrl-C, Ctrl-Break and a closed console window remove the
// armed files and end the program with kInterruptedStatus; any other event
// goes on to the next handler (FALSE).
BOOL WINAPI on_console_event(DWORD event);
