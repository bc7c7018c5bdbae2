// Fixtures the in-process tests and the end-to-end tests share.
#pragma once

// DB.DAT for FN31pr (41.714 N, 72.727 W) as the program writes it: with it the program starts at
// the menu.
inline constexpr const char* kFn31prFile = " 4.17140000000000E+0001\r\n 7.27270000000000E+0001\r\nFN31PR\r\n";
