/*
 * Turns the options of the birthdays command into a request and hands it to
 * transfers::ListBirthdays, whose result is returned as the verb's own. Options not given leave
 * the request's defaults in place, and a value that cannot be used ends in a usage error before
 * the listing starts.
 */
#include "verbs/birthday_verbs.h"

#include <optional>

#include "cards/card_record.h"
#include "text/cp437.h"
#include "text/text_format.h"
#include "transfers/birthdays.h"
#include "verbs/verb_checks.h"

namespace orvan::verbs {
namespace {

// The usage text below writes out the same 366, so the two have to change together.
constexpr int kMostDays = 366;

constexpr const char* kBirthdaysUsage =
    "Usage: orvan-cards [--dir DIR] birthdays [--days N] [--only CODE[,CODE...]]\n"
    "                   [--format text|tsv]\n"
    "Prints the birthdays of the cards from today to N days ahead (30 unless\n"
    "given, at most 366), in date order: the date and weekday, the name as the\n"
    "phone list writes it, the age reached where the card has the year, and the\n"
    "look-up code. 29 February is 28 February in a year without it. Today is the\n"
    "local date (SOURCE_DATE_EPOCH, a number of seconds, sets it).\n"
    "  --days N         how many days ahead; 0 for today alone\n"
    "  --only CODE[,CODE...]  only the cards of those look-up codes (a to z in\n"
    "                   either case)\n"
    "  --format tsv     YYYY-MM-DD<TAB>name<TAB>age<TAB>code lines, the age empty\n"
    "                   where the year is not known\n"
    "Exit status 1, with a line on standard error, when no birthday falls in the\n"
    "range.\n";

}  // namespace

std::string BirthdaysUsage() { return kBirthdaysUsage; }

int RunBirthdays(const CommandLine& line, VerbOutput& to) {
  NoOperand(line);
  transfers::BirthdaysRequest r;
  r.dir = line.dir;
  if (const std::optional<std::string> days = line.Value("--days")) r.days = DayCount("--days", *days, kMostDays);
  if (const std::optional<std::string> only = line.Value("--only")) r.only = OnlyOption(*only, false);
  // Without --format the list is text. The names are compared exactly, so TSV in capitals is
  // refused as well.
  const std::string format = line.Value("--format").value_or("text");
  if (format != "text" && format != "tsv") throw UsageError{"--format takes text or tsv, not " + format};
  r.tsv = format == "tsv";
  return transfers::ListBirthdays(r, to.report);
}

}  // namespace orvan::verbs
