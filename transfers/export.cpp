#include "transfers/export.h"

#include <vector>

#include "cards/card_folder_files.h"
#include "cards/identity_keeping.h"
#include "cards/report_name.h"
#include "files/output_file.h"
#include "formats/birthday_calendar.h"
#include "formats/birthdays.h"
#include "formats/card_export.h"
#include "formats/csv_columns.h"
#include "text/text_format.h"
#include "transfers/birthday_export.h"
#include "transfers/birthday_list.h"
#include "transfers/card_source.h"
#include "transfers/vdir_export.h"

namespace orvan::transfers {

using namespace formats;

namespace {

formats::Format FormatOf(const ExportRequest& r) {
  if (r.format != Format::Unset) return r.format;
  const Format named = FormatOfName(r.output);
  if (named != Format::Unset) return named;
  const std::string_view ext = ".ics";
  if (r.output.size() > ext.size() && EqualNoCase(std::string_view(r.output).substr(r.output.size() - ext.size()), ext))
    return Format::Ics;
  return Format::Vcard;
}

// The cards with their identities, for a vCard export. New UIDs go to the
// side file under the card file's lock before anything is exported, so that
// the next export gives every card the same UID; while orvan holds the card
// file, a card it could not give a UID gets one for this export alone.
KeptIdentities Identify(const ExportRequest& r, std::vector<CardRecord> cards, Report& report) {
  KeptIdentities kept = KeepIdentities(Folder(r.dir), std::move(cards), "export");
  for (const std::string& note : kept.notes) report.Note(note);
  if (kept.provisional) report.Error(kept.refusal);
  return kept;
}

// The text of a vCard or CSV export of `cards`.
std::string ExportText(Format f, const std::vector<CardRecord>& cards, const std::vector<CardIdentity>& ids,
                       Report& report) {
  std::string text = f == Format::Csv ? CsvHeader() : std::string();
  const Ymd today = Today();
  for (size_t i = 0; i < cards.size(); ++i) {
    std::vector<std::string> notes;
    text += f == Format::Csv ? CardToCsv(cards[i], notes) : CardToVcard(cards[i], notes, today, &ids[i]);
    for (const std::string& note : notes) report.Note(ReportName(static_cast<long>(i + 1), cards[i]) + ": " + note);
  }
  return text;
}

// The birthdays of the cards as one calendar file or remind's lines.
std::string BirthdayText(Format f, const std::vector<BirthdayOf>& birthdays, const ExportRequest& r) {
  if (f == Format::Remind) return RemindLines(birthdays, r.remind_days);
  return BirthdayCalendar(birthdays, ExportCalendarOptions(r.remind_days));
}

std::string Birthdays(size_t n) { return std::to_string(n) + (n == 1 ? " birthday" : " birthdays"); }

}  // namespace

int Export(const ExportRequest& r, Report& report) {
  // Never over a file of the card folder.
  if (!r.output.empty() && r.output != "-") RefuseCardFolderFile(r.output, r.dir);
  std::vector<CardRecord> cards = CardsToExport(r.dir, report);
  const Format f = FormatOf(r);
  KeptIdentities kept;
  if (f == Format::Vcard || f == Format::Ics) {
    kept = Identify(r, std::move(cards), report);
    cards = std::move(kept.records);
  }
  const bool calendar = f == Format::Ics || f == Format::Remind;
  if (calendar) {
    const std::vector<BirthdayOf> birthdays = BirthdaysOfCards(cards, kept.ids.empty() ? nullptr : &kept.ids, Today());
    if (!r.vdir.empty()) {
      // An event under a UID of this export alone would come again under
      // another UID once the card has its own.
      if (kept.provisional) {
        report.Error(r.vdir + ": nothing exported; export --vdir again when orvan has ended");
        return 1;
      }
      const long changed = ExportBirthdaysToVdir(r.vdir, birthdays, ExportCalendarOptions(r.remind_days), report);
      report.Note(CardFilePath(r.dir) + ": " + Birthdays(birthdays.size()) + " exported to " + r.vdir + " (" +
                  std::to_string(changed) + (changed == 1 ? " file" : " files") + " written or removed)");
      return 0;
    }
    const std::string text = BirthdayText(f, birthdays, r);
    if (r.output.empty() || r.output == "-") {
      report.Output(text);
      report.FinishOutput();
    } else {
      WriteOutputFile(r.output, text);
    }
    report.Note(CardFilePath(r.dir) + ": " + Birthdays(birthdays.size()) + " of " + Cards(cards.size()) + " exported");
    return 0;
  }
  if (!r.vdir.empty()) {
    // A file under a UID of this export alone would be a second card once
    // the card has its own.
    if (kept.provisional) {
      report.Error(r.vdir + ": nothing exported; export --vdir again when orvan has ended");
      return 1;
    }
    const long written = ExportToVdir(r.vdir, cards, kept.ids, report);
    report.Note(CardFilePath(r.dir) + ": " + Cards(cards.size()) + " exported to " + r.vdir + " (" +
                std::to_string(written) + (written == 1 ? " file" : " files") + " written)");
    return 0;
  }
  const std::string text = ExportText(f, cards, kept.ids, report);
  if (r.output.empty() || r.output == "-") {
    report.Output(text);
    report.FinishOutput();
  } else {
    WriteOutputFile(r.output, text);
  }
  report.Note(CardFilePath(r.dir) + ": " + Cards(cards.size()) + " exported");
  return 0;
}

}  // namespace orvan::transfers
