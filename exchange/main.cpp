// orvan-cards: moves the cards of the phone book to and from vCard and CSV,
// and puts them on paper as labels and a phone list.
#include <iostream>
#include <string>
#include <vector>

#include "exchange/command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return orvan::exchange::RunCommand(args, std::cout, std::cerr);
}
