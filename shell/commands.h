#pragma once
// The single-letter commands of the browse screen, each in its subsystem.
#include <cstdint>

namespace orvan {

class Program;

void EditCommand(Program& p);       // E
void AddCommand(Program& p);        // A
void DeleteCommand(Program& p);     // D
void LocateCommand(Program& p);     // L
void SortCommand(Program& p);       // S
void PrintCommand(Program& p);      // P
void TelephoneCommand(Program& p);  // T
void ExitCommand(Program& p);       // ESC: save all cards and end

// Runs the command for an upper-cased key; an unknown key warbles.
void DispatchCommand(Program& p, uint8_t key);

}  // namespace orvan
