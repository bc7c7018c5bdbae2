// The reference for start-up: the least an ncurses program can do to show one 80x25 screen of text
// and leave. gridcalc's start-up to its drawn menu is measured against this.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  for (int row = 0; row < 25; ++row) {
    mvaddstr(row, 0, "Reference screen line: the same size as the calculator's menu, drawn once.");
  }
  refresh();
  endwin();
  return 0;
}
