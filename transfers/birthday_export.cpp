/*
 * Brings a folder of one .ics file per birthday in line with the cards. ExportBirthdaysToVdir
 * reads the folder, picks out this program's own files with IsOwnEventFile and matches them to the
 * birthdays by UID. New and changed contents go into temporary files first; the steps that put
 * them in place, followed by the removals, are handed to TakeExportSteps as one list.
 */
#include "transfers/birthday_export.h"

#include <map>
#include <set>

#include "files/io_error.h"
#include "files/output_clock.h"
#include "formats/card_export.h"
#include "transfers/vdir.h"
#include "transfers/vdir_files.h"

namespace orvan::transfers {

using namespace formats;
namespace {

constexpr size_t kMaxEventBytes = 1 << 16;
constexpr std::string_view kEventExt = ".ics";
constexpr std::string_view kUidEnd = "-birthday";

bool IsEventFileName(std::string_view name) {
  return name.size() > kEventExt.size() && name.front() != '.' &&
         name.substr(name.size() - kEventExt.size()) == kEventExt;
}

// The value of the first line `name:` of unfolded iCalendar text, or "".
std::string ValueOf(const std::string& unfolded, std::string_view name) {
  size_t at = 0;
  while (at < unfolded.size()) {
    size_t end = unfolded.find('\n', at);
    if (end == std::string::npos) end = unfolded.size();
    std::string_view line(unfolded.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The colon must follow the name directly, so a line with parameters, such as "UID;X=1:a",
    // does not match.
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':')
      return std::string(line.substr(name.size() + 1));
    at = end + 1;
  }
  return "";
}

// RFC 5545's unfolding: a line break followed by a blank or a tab is no break.
std::string Unfolded(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 2 < bytes.size() && bytes[i + 1] == '\n' &&
        (bytes[i + 2] == ' ' || bytes[i + 2] == '\t')) {
      // With the loop's own increment this drops three characters, so "AB\r\n CD" becomes "ABCD".
      i += 2;
      continue;
    }
    if (bytes[i] == '\n' && i + 1 < bytes.size() && (bytes[i + 1] == ' ' || bytes[i + 1] == '\t')) {
      ++i;
      continue;
    }
    out.push_back(bytes[i]);
  }
  return out;
}

struct EventFile {
  std::string name, bytes;
};

}  // namespace

CalendarOptions ExportCalendarOptions(std::optional<int> remind_days) {
  CalendarOptions o;
  o.remind_days = remind_days;
  o.stamp = OutputClock();
  o.prodid = ProdId();
  return o;
}

bool IsOwnEventFile(std::string_view bytes, std::string& uid) {
  const std::string text = Unfolded(bytes);
  // `uid` is set even when the result is false. The text has to be unfolded by now, or a UID
  // folded over two lines would lose its end.
  uid = ValueOf(text, "UID");
  return IsOwnProdId(ValueOf(text, "PRODID")) && uid.size() > kUidEnd.size() &&
         uid.substr(uid.size() - kUidEnd.size()) == kUidEnd;
}

long ExportBirthdaysToVdir(const std::string& path, const std::vector<BirthdayOf>& birthdays,
                           const CalendarOptions& options, Report& report) {
  MakeFolders(path);
  Folder folder(path);
  // The event files of this program there now, by UID; a file of any other
  // program is not touched.
  std::map<std::string, EventFile> ours;
  std::set<std::string> names;
  for (const std::string& name : folder.Names()) {
    if (!IsEventFileName(name)) continue;
    // The name is noted before the checks below, so that a folder or an unreadable file still
    // keeps a new event from taking it.
    names.insert(name);
    if (folder.KindOf(name) != Folder::Kind::kRegular) continue;
    std::string bytes;
    try {
      bytes = folder.ReadText(name, kMaxEventBytes);
    } catch (const IoError& e) {
      report.Note(path + "/" + name + ": " + e.what() + "; left as it is");
      continue;
    }
    std::string uid;
    // The first file read for a UID stands for it; a second one is neither rewritten nor removed.
    if (IsOwnEventFile(bytes, uid) && !ours.count(uid)) ours[uid] = EventFile{name, std::move(bytes)};
  }
  std::vector<FileStep> steps;
  std::set<std::string> exported;
  for (const BirthdayOf& b : birthdays) {
    const std::string uid = BirthdayEventUid(b);
    // Birthdays that share a UID give one file, from the first of them. The UID is recorded before
    // the unchanged files are passed over, or the last loop would remove those.
    if (!exported.insert(uid).second) continue;
    const std::string bytes = BirthdayEventFile(b, options);
    FileStep step;
    if (auto it = ours.find(uid); it != ours.end()) {
      if (it->second.bytes == bytes) continue;
      step.target = it->second.name;
      // Ties the step to the contents read above, which the new bytes were compared with.
      step.expected = FileHash(it->second.bytes);
    } else {
      const std::string stem = VdirFileName(uid, "");
      step.target = stem + std::string(kEventExt);
      // When "a.ics" is taken, "a-2.ics" is tried, then "a-3.ics". Names planned earlier in this
      // run count as taken too.
      for (int n = 2; names.count(step.target); ++n)
        step.target = stem + "-" + std::to_string(n) + std::string(kEventExt);
    }
    names.insert(step.target);
    step.temp = WriteTemp(folder, step.target, bytes);
    steps.push_back(std::move(step));
  }
  for (const auto& [uid, file] : ours) {
    if (exported.count(uid)) continue;
    FileStep step;
    step.remove = true;
    step.target = file.name;
    step.temp = TempNameFor(file.name);
    step.expected = FileHash(file.bytes);
    steps.push_back(std::move(step));
  }
  return TakeExportSteps(folder, path, steps, report);
}

}  // namespace orvan::transfers
