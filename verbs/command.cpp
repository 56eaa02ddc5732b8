/*
 * Runs one orvan-cards command from its arguments to its exit status. It parses the arguments,
 * answers --version and --help itself, and otherwise hands the parsed line to the run function of
 * the verb's table row. Errors from parsing and from the verb arrive as exceptions and are turned
 * here into one reported message and a status.
 */
#include "verbs/command.h"

#include <new>

#include "files/io_error.h"
#include "transfers/report.h"
#include "verbs/command_line.h"
#include "verbs/verb_table.h"

#ifndef ORVAN_VERSION
// Used when the build defines no version; --version then prints "orvan-cards unknown".
#define ORVAN_VERSION "unknown"
#endif

namespace orvan::verbs {
namespace {

constexpr const char* kUsage =
    "Usage: orvan-cards [--dir DIR] VERB [OPTIONS]\n"
    "Moves the cards of DBASE-01.REC (in the current folder, or in DIR) to and\n"
    "from vCard and CSV files, keeps them in sync with a folder of vCard files,\n"
    "and puts them on paper.\n"
    "  export [--format vcard|csv] [-o FILE | --vdir VDIR]\n"
    "                                          write every card (vCard 4.0 or CSV)\n"
    "  export --format ics|remind [--remind DAYS] [-o FILE | --vdir VDIR]\n"
    "                                          the birthdays as a calendar (remind)\n"
    "  import [OPTIONS] FILE|VDIR              add the cards of FILE after the cards\n"
    "  list [FILE|VDIR]                        one line per card\n"
    "  sync VDIR                               keep the cards and VDIR equal, both ways\n"
    "  merge A B                               merge two versions of a card (vdirsyncer)\n"
    "  labels (-o FILE | --print) [OPTIONS]    address labels on label sheets (PDF)\n"
    "  book (-o FILE | --print) [OPTIONS]      a phone list sorted by name (PDF)\n"
    "  birthdays [--days N] [--only CODE] [--format text|tsv]\n"
    "                                          who has a birthday in the next N days\n"
    "  who NUMBER [--format text|tsv]          the cards a phone number is on\n"
    "  ring [--port 1|2] [--exec PROGRAM]      the calls on the modem, as they ring\n"
    "orvan-cards VERB --help tells more of a verb. Exit status: 0 done, 1 refused\n"
    "or failed (the card file as it was), 2 a usage error, 3 the cards imported\n"
    "but a later step failed.\n";

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Built outside the try block so that the handlers below can still report through it.
  transfers::Report report(out, err);
  try {
    const CommandLine line = ParseCommandLine(args, OptionsOfVerb);
    const VerbRow* verb = line.verb.empty() ? nullptr : FindVerb(line.verb);
    // Comes before the verb runs, so "import --help" works without a FILE. Parsing is already
    // done, though, so an unknown option beside --help still ends in status 2. With both flags
    // given, --version wins.
    if (line.version || line.help) {
      report.Output(line.version ? std::string("orvan-cards ") + ORVAN_VERSION + "\n"
                    : verb       ? verb->usage()
                                 : std::string(kUsage));
      report.FinishOutput();
      return 0;
    }
    if (!verb) throw UsageError{"no verb given (" + VerbNames() + ")"};
    VerbOutput to{out, err, report};
    // Status 3 is not set anywhere in this function; it can only come through this return value.
    return verb->run(line, to);
  } catch (const UsageError& e) {
    report.Error(e.text + " (see orvan-cards --help)");
    return 2;
  } catch (const IoError& e) {
    report.Error(e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    report.Error("out of memory");
    return 1;
  }
}

}  // namespace orvan::verbs
