// The program body: names the application's help file and runs MAIN.
#pragma once

// The help file as the program names it; the runtime maps it to a local path.
inline constexpr const char* HELP_FILE = "C:\\QX27\\BIN\\QX27EXAM.HLP";

void PROGRAM();
