// The program body: names the application's help file and runs MAIN.
#pragma once

// The help file as the program names it. The runtime looks for QX27EXAM.HLP
// in the user's folder of the program and then among its installed files
// (rt_set_help_file); none is installed, so Help shows the built-in guide with
// a note naming both paths.
inline constexpr const char* HELP_FILE = "C:\\QX27\\BIN\\QX27EXAM.HLP";

void PROGRAM();
