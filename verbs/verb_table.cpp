/*
 * Holds the table that ties each verb's name to its options, its help and the function that runs
 * it, and answers look-ups in it. Every look-up goes through Verbs(), so a row added there is
 * found by name, gives the parser its options and appears in the list of names without further
 * change.
 */
#include "verbs/verb_table.h"

#include "verbs/birthday_verbs.h"
#include "verbs/caller_verbs.h"
#include "verbs/card_verbs.h"
#include "verbs/paper_verbs.h"

namespace orvan::verbs {

const std::vector<VerbRow>& Verbs() {
  // Built at the first call and never changed after, so the row and option pointers handed out
  // below stay valid. The order of the rows is the order in which VerbNames lists them.
  static const std::vector<VerbRow> verbs = {
      {"export",
       {{"format", 0, "vcard, csv, ics or remind"},
        {nullptr, 'o', "a file"},
        {"vdir", 0, "a folder"},
        {"remind", 0, "a number of days"}},
       ExportUsage,
       RunExport},
      {"import",
       {{"format", 0, "vcard or csv"},
        {"keep-duplicates", 0, nullptr},
        {"dry-run", 0, nullptr},
        {"verbose", 'v', nullptr},
        {"only", 0, "a look-up code"},
        {"code", 0, "NAME=CODE"},
        {"update", 0, nullptr},
        {"first", 0, "a number of cards"}},
       ImportUsage,
       RunImport},
      {"list", {{"format", 0, "vcard or csv"}}, ListUsage, RunList},
      {"sync", {}, SyncUsage, RunSync},
      {"merge", {}, MergeUsage, RunMerge},
      {"labels",
       {{nullptr, 'o', "a file"},
        {"print", 0, nullptr},
        {nullptr, 'd', "a printer"},
        {"only", 0, "a look-up code"},
        {"sheet", 0, "a sheet name"},
        {"address", 0, "home, work or either"},
        {"skip", 0, "a number"},
        {"frames", 0, nullptr}},
       LabelsUsage,
       RunLabels},
      {"book",
       {{nullptr, 'o', "a file"},
        {"print", 0, nullptr},
        {nullptr, 'd', "a printer"},
        {"only", 0, "a look-up code"},
        {"paper", 0, "a paper size"}},
       BookUsage,
       RunBook},
      {"birthdays",
       {{"days", 0, "a number of days"}, {"only", 0, "a look-up code"}, {"format", 0, "text or tsv"}},
       BirthdaysUsage,
       RunBirthdays},
      {"who", {{"format", 0, "text or tsv"}, {"region", 0, "a region code"}}, WhoUsage, RunWho},
      {"ring", {{"port", 0, "1 or 2"}, {"exec", 0, "a program"}, {"region", 0, "a region code"}}, RingUsage, RunRing},
  };
  return verbs;
}

const VerbRow* FindVerb(const std::string& name) {
  for (const VerbRow& v : Verbs())
    if (name == v.name) return &v;
  return nullptr;
}

const std::vector<OptionRow>* OptionsOfVerb(const std::string& name) {
  const VerbRow* v = FindVerb(name);
  return v ? &v->options : nullptr;
}

std::string VerbNames() {
  std::string names;
  const std::vector<VerbRow>& verbs = Verbs();
  // The first name gets no separator, the last " or " and the others a comma, so three rows would
  // read "export, import or list". The test for the first comes before that for the last, so a
  // single row would stand alone.
  for (size_t i = 0; i < verbs.size(); ++i)
    names += (i == 0 ? "" : i + 1 == verbs.size() ? " or " : ", ") + std::string(verbs[i].name);
  return names;
}

}  // namespace orvan::verbs
