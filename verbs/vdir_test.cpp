// Cards with identities out and in: UID, REV and PRODID in every vCard, one
// file per card in a vdir, and imports that update a card by its UID.
#include "transfers/vdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "cards/testing/card_folder.h"
#include "files/files.h"
#include "formats/card_export.h"
#include "formats/vcard_merge.h"
#include "tests/support/temp_dir.h"
#include "transfers/import.h"
#include "verbs/command.h"
#include "verbs/testing/cards_run.h"

namespace orvan::verbs {
namespace {

using namespace formats;
using namespace transfers;

using cards_test::Cards;
using cards_test::Result;
using test::CardFileBytes;
using test::ChangeCardFile;
using test::IdentitiesByLastName;
using test::MakeCard;
using test::RecordsOf;
using test::TempDir;

// Returns the lines of the text that start with the prefix, in the order they stand, so an index
// into the result is also the card's place in an export. A folded line yields its first part
// alone, since a continuation starts with a blank.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // getline stops at the line feed, so a CRLF line still ends in a carriage return; dropping it
    // lets the tests compare with plain strings.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // rfind from position 0 can match at the very start alone, so "UID:" in the middle of a note
    // is not counted.
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

// The last names differ because the tests look identities up by last name. BAKER holds nothing but
// the name, which leaves its phone and note free for a test to fill; ADAMS is card 1, BAKER card
// 2, CLARK card 3.
std::vector<CardRecord> ThreeCards() {
  return {MakeCard({{kLastName, "ADAMS"}, {kHomePhone, "555-0101"}}), MakeCard({{kLastName, "BAKER"}}),
          MakeCard({{kLastName, "CLARK"}, {kInformation, "a note"}})};
}

// The second export can match the first only if both UID and REV come from what was kept, not from
// a fresh draw or the clock.
TEST(ExportIdentity, EveryCardHasTheSameUidAndRevAtEveryExport) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes(ThreeCards()));
  Result first = Cards({"--dir", dir.path(), "export"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(dir.Exists("DBASE-01.UID")) << "the new UIDs kept before the export";
  const auto uids = Lines(first.out, "UID:");
  ASSERT_EQ(uids.size(), 3u);
  EXPECT_EQ(Lines(first.out, "REV:").size(), 3u);
  EXPECT_EQ(Lines(first.out, "PRODID:-//orvan//orvan-cards ").size(), 3u);
  const auto ids = IdentitiesByLastName(dir);
  // The cards go out in file order, so the first UID line must be the one the side file holds for
  // ADAMS.
  EXPECT_EQ(uids[0], "UID:" + ids.at("ADAMS").uid);

  Result again = Cards({"--dir", dir.path(), "export"});
  EXPECT_EQ(again.out, first.out) << "the same bytes: nothing for a sync program to upload";
  // With every UID already known, the second run has no new ones to report.
  EXPECT_EQ(again.err.find("UID"), std::string::npos) << again.err;
}

TEST(ExportIdentity, WhileOrvanHoldsTheCardFileNewUidsAreForThatExportAlone) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes(ThreeCards()));
  // The card file stays open until the end of the test, so the export below runs while the lock is
  // held.
  Folder folder(dir.path());
  CardFile running(folder);
  running.OpenCardFile();  // the lock of a running program, which wrote no side file
  Result e = Cards({"--dir", dir.path(), "export"});
  // The lock does not fail the export: each card still gets a UID, with a message that it will not
  // last, and no side file appears.
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(Lines(e.out, "UID:").size(), 3u);
  EXPECT_NE(e.err.find("have one for this export only"), std::string::npos) << e.err;
  EXPECT_FALSE(dir.Exists("DBASE-01.UID"));
}

TEST(ExportVdir, OneFilePerCardNamedAfterItsUidAndASecondExportWritesNothing) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes(ThreeCards()));
  const std::string vdir = dir.File("contacts");
  Result e = Cards({"--dir", dir.path(), "export", "--vdir", vdir});
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_NE(e.err.find("3 cards exported to " + vdir + " (3 files written)"), std::string::npos) << e.err;
  const auto ids = IdentitiesByLastName(dir);
  // "urn:uuid:" is 9 characters long, so substr(9) leaves the bare UUID, and the file is named
  // UUID.vcf.
  const std::string adams = ids.at("ADAMS").uid.substr(9) + ".vcf";  // the UUID of urn:uuid:
  EXPECT_NE(dir.Read("contacts/" + adams).find("N:ADAMS;;;;\r\n"), std::string::npos);
  Folder contacts(vdir);
  EXPECT_EQ(contacts.Names().size(), 3u);

  // A file replaced by a new one under the same name would show another inode, so the inode is
  // compared as well as the count of files written.
  struct stat before, after;
  ASSERT_EQ(::stat((vdir + "/" + adams).c_str(), &before), 0);
  e = Cards({"--dir", dir.path(), "export", "--vdir", vdir});
  EXPECT_NE(e.err.find("(0 files written)"), std::string::npos) << e.err;
  ASSERT_EQ(::stat((vdir + "/" + adams).c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged card's file is not touched";

  // A file of another name that holds a card's UID (as a sync program names
  // the files it fetches) is that card's file: written over, never doubled.
  ASSERT_EQ(::rename((vdir + "/" + adams).c_str(), (vdir + "/fetched.vcf").c_str()), 0);
  // Card 1 is ADAMS, whose file was just renamed; the new phone number gives the next export a
  // reason to write it.
  ChangeCardFile(dir, [](CardTable& cards, int&) { cards(1).SetText(kHomePhone, "555-0199"); });
  e = Cards({"--dir", dir.path(), "export", "--vdir", vdir});
  // Still three files: the card was matched by the UID inside fetched.vcf. Going by file name
  // alone would have added a fourth under the old name.
  EXPECT_EQ(Folder(vdir).Names().size(), 3u);
  EXPECT_NE(dir.Read("contacts/fetched.vcf").find("TEL;TYPE=home:555-0199"), std::string::npos);
}

TEST(ImportIdentity, ACardOfAKnownUidIsUpdatedFieldByFieldAndKeepsItsUid) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes(ThreeCards()));
  Result e = Cards({"--dir", dir.path(), "export"});
  // The identities are read after the export, which is what gives the cards their UIDs, and before
  // the import, so they can be compared with those that follow it.
  const auto ids = IdentitiesByLastName(dir);
  // BAKER's card edited elsewhere: a home phone and a note; CLARK's as it was.
  std::string edited = e.out;
  const std::string baker = "N:BAKER;;;;\r\n";
  // The new lines go in right after BAKER's N line. Each ends in CRLF, so the property that
  // follows still starts a line of its own.
  edited.insert(edited.find(baker) + baker.size(), "TEL;TYPE=home:555-0202\r\nNOTE:moved\r\n");
  TempDir in;
  in.Write("edited.vcf", edited);
  Result r = Cards({"--dir", dir.path(), "import", in.File("edited.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  // All three UIDs are known, so nothing is added; BAKER differs in two fields but counts as one
  // updated card.
  EXPECT_NE(r.out.find("3 cards read, 0 added, 1 updated, 2 unchanged"), std::string::npos) << r.out;
  EXPECT_EQ(r.err,
            "card 2 (BAKER): card 2 of DBASE-01.REC (the same UID) updated: HomePhone: \"\" becomes \"555-0202\", "
            "Information: \"\" becomes \"moved\"\n")
      << "one line for the card updated, none for the cards unchanged";
  const auto cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 3u);
  // Text gives the field at its full width: 8 characters of number and 4 blanks make 12.
  EXPECT_EQ(cards[1].Text(kHomePhone), "555-0202    ");
  const auto after = IdentitiesByLastName(dir);
  EXPECT_EQ(after.at("BAKER").uid, ids.at("BAKER").uid);
  EXPECT_NE(after.at("BAKER").rev, "") << "REV follows the change";
  // The whole identity is compared, so an unchanged card must keep its REV as well as its UID.
  EXPECT_EQ(after.at("CLARK"), ids.at("CLARK"));

  // A card of a UID the file does not know is added and keeps that UID.
  in.Write("new.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-42\r\nN:DAVIS;Dee;;;\r\nFN:Dee DAVIS\r\nEND:VCARD\r\n");
  r = Cards({"--dir", dir.path(), "import", in.File("new.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  // A UID need not be a UUID: phone-42 is stored as it came, and the export below gives it back
  // unaltered.
  EXPECT_EQ(IdentitiesByLastName(dir).at("DAVIS").uid, "phone-42");
  e = Cards({"--dir", dir.path(), "export"});
  EXPECT_NE(e.out.find("UID:phone-42\r\n"), std::string::npos);
}

// An update changes the card file as an addition does: the file as it was
// is kept first. A card that holds nothing, or one --only does not choose,
// updates nothing, whatever its UID.
TEST(ImportIdentity, UpdatesKeepTheOldFileAndFollowTheChoiceOfCards) {
  TempDir dir, in;
  dir.Write(kCardFileName, CardFileBytes(ThreeCards()));
  // This export also stores the UIDs in the folder, without which the imports below could not
  // match the edited cards to their records.
  std::string edited = Cards({"--dir", dir.path(), "export"}).out;
  const auto ids = IdentitiesByLastName(dir);
  // Taken after the export and before any import, these bytes are what both the untouched card
  // file and the later backup must equal.
  const std::string before = dir.Read(kCardFileName);
  const std::string baker = "N:BAKER;;;;\r\n";
  edited.insert(edited.find(baker) + baker.size(), "NOTE:moved\r\n");
  in.Write("edited.vcf", edited);

  // None of the cards has the code NOPE, so BAKER's edit is passed over although its UID is known.
  // As nothing is written, no backup is made either.
  Result none = Cards({"--dir", dir.path(), "import", "--only", "NOPE", in.File("edited.vcf")});
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.out.find(": 3 cards read, 0 added, 3 not chosen by --only NOPE; nothing written\n"), std::string::npos)
      << none.out;
  EXPECT_EQ(dir.Read(kCardFileName), before);
  EXPECT_FALSE(dir.Exists(kBackupFileName));

  Result r = Cards({"--dir", dir.path(), "import", in.File("edited.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(", 0 added, 1 updated, 2 unchanged; DBASE-01.REC holds 3 cards; the card file as it was is "
                       "kept as DBASE-01.BAK\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(dir.Read(kBackupFileName), before);

  // BAKER's card emptied elsewhere, its UID kept, beside a new card.
  in.Write("emptied.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + ids.at("BAKER").uid +
                              "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nN:DAVIS;Dee;;;\r\nEND:VCARD\r\n");
  // The file as the first update left it, note included; the emptied card must not clear that
  // note.
  const std::string updated = dir.Read(kCardFileName);
  Result e = Cards({"--dir", dir.path(), "import", in.File("emptied.vcf")});
  ASSERT_EQ(e.status, 0) << e.err;
  // The emptied BAKER card is counted as left out, neither updated nor unchanged, while DAVIS
  // beside it is still added: three records become four.
  EXPECT_NE(e.out.find(": 2 cards read, 1 added, 1 left out for holding nothing a card keeps;"), std::string::npos)
      << e.out;
  const auto cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(RecordsOf(updated)[1].bytes, cards[1].bytes) << "BAKER's card as it was";
}

// The two cards differ in version and line ends, one 4.0 with CRLF and one 3.0 with bare line
// feeds, and both must be read. The other files check what a folder import passes over.
TEST(ImportIdentity, AFolderOfVcardFilesIsImportedAndListed) {
  TempDir dir;
  const std::string vdir = dir.File("vd");
  ASSERT_EQ(::mkdir(vdir.c_str(), 0755), 0);
  dir.Write("vd/a.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nFN:Ann Able\r\nN:Able;Ann;;;\r\nEND:VCARD\r\n");
  dir.Write("vd/b.vcf", "BEGIN:VCARD\nVERSION:3.0\nUID:b\nN:Best;Bob;;;\nTEL;TYPE=WORK:555-0300\nEND:VCARD\n");
  dir.Write("vd/notes.txt", "not a card");
  dir.Write("vd/.hidden.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Hidden;;;;\r\nEND:VCARD\r\n");
  dir.Write("vd/empty.vcf", "");
  Result l = Cards({"list", vdir});
  ASSERT_EQ(l.status, 0) << l.err;
  // The exact output shows that neither notes.txt nor the hidden card is listed. The empty file is
  // named on the error stream but leaves the status 0.
  EXPECT_EQ(l.out,
            "   1  Able              Ann\n"
            "   2  Best              Bob                              555-0300\n");
  EXPECT_NE(l.err.find("empty.vcf: holds no card; left out"), std::string::npos) << l.err;
  Result r = Cards({"--dir", dir.path(), "import", vdir});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 cards read, 2 added"), std::string::npos) << r.out;
  // The first import kept the UIDs a and b, so the same folder now matches both cards and adds
  // none.
  r = Cards({"--dir", dir.path(), "import", vdir});
  EXPECT_NE(r.out.find("2 cards read, 0 added, 2 unchanged; nothing written"), std::string::npos) << r.out;
}

// What a card's file keeps when the card is written over it.
TEST(MergeVcard, KeepsWhatTheCardHasNoPlaceForAndWhatItDidNotChange) {
  const std::string old =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nN:Smith;John;;Dr.;\r\nFN:Dr. John Smith\r\n"
      "TEL;TYPE=HOME:555-0101\r\nTEL;TYPE=CELL:555-0102\r\nTEL;TYPE=FAX:555-0103\r\n"
      "EMAIL:john@example.org\r\nBDAY:2005-03-04\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\nEND:VCARD\r\n";
  std::istringstream in(old);
  VcardReader reader(in);
  VcardEntry e;
  ASSERT_TRUE(reader.Next(e));
  // The card is read from the old text itself, so the two agree at the start, and each merge below
  // differs by just what the test changes.
  CardRecord card = VcardToCard(e).card;
  std::vector<std::string> notes;
  auto merged = [&](const CardRecord& c) {
    // The identity carries a REV that the old text lacks, so a REV line in a merge shows that the
    // card's change was taken up.
    const CardIdentity id{"u1", "20240101T000000Z", 0};
    return MergeVcard(CardToVcard(c, notes, &id), old);
  };

  // Equality to the byte also means that no REV is added when the card has not changed.
  EXPECT_EQ(merged(card), old) << "nothing changed: the file stays as it is";

  CardRecord phone = card;
  phone.SetText(kHomePhone, "555-0199");
  const std::string m = merged(phone);
  for (const char* kept : {"N:Smith;John;;Dr.;", "FN:Dr. John Smith", "TEL;TYPE=CELL:555-0102", "TEL;TYPE=FAX:555-0103",
                           "EMAIL:john@example.org", "BDAY:2005-03-04", "PHOTO;"})
    EXPECT_NE(m.find(kept), std::string::npos) << kept << " in\n" << m;
  // The changed line takes the spelling of the card's own vCard, TYPE=home, in place of the old
  // TYPE=HOME line; the untouched numbers keep theirs.
  EXPECT_NE(m.find("TEL;TYPE=home:555-0199"), std::string::npos) << m;
  EXPECT_EQ(m.find("555-0101"), std::string::npos) << m;
  EXPECT_NE(m.find("REV:20240101T000000Z"), std::string::npos) << m;

  CardRecord renamed = card;
  renamed.SetText(kLastName, "Smythe");
  const std::string r = merged(renamed);
  // A changed last name replaces the whole N and FN lines, so "Dr.", which the card does not hold,
  // goes with them; EMAIL is unaffected.
  EXPECT_NE(r.find("N:Smythe;John;;;"), std::string::npos) << r;
  EXPECT_NE(r.find("FN:John Smythe"), std::string::npos) << r;
  EXPECT_EQ(r.find("FN:Dr. John Smith"), std::string::npos) << r;
  EXPECT_NE(r.find("EMAIL:john@example.org"), std::string::npos) << r;

  // Every merge reads back as the card.
  for (const CardRecord& c : {phone, renamed}) {
    std::istringstream back(merged(c));
    VcardReader rd(back);
    VcardEntry be;
    ASSERT_TRUE(rd.Next(be));
    // The whole record is compared, so a kept line such as the CELL number must not end up in
    // another field.
    EXPECT_EQ(VcardToCard(be).card, c);
  }
  // vCard 2.1 is not taken apart: the card's own vCard.
  const std::string v21 = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Smith;John\r\nEMAIL:j@x\r\nEND:VCARD\r\n";
  const CardIdentity id{"u1", "20240101T000000Z", 0};
  const std::string fresh = CardToVcard(phone, notes, &id);
  EXPECT_EQ(MergeVcard(fresh, v21), fresh);
}

// An empty name in the table marks a UID that cannot serve as a file name: "a/b" would point into
// a subfolder, and .hidden.vcf would be passed over by a folder import.
TEST(VdirFileName, FromTheUid) {
  struct Case {
    const char* uid;
    const char* name;
  } cases[] = {
      {"urn:uuid:0b1c3c5e-8d4f-4c8e-9d7e-1f2a3b4c5d6e", "0b1c3c5e-8d4f-4c8e-9d7e-1f2a3b4c5d6e.vcf"},
      {"phone-42", "phone-42.vcf"},
      {"a/b", ""},
      {".hidden", ""},
      {"with blank", ""},
  };
  for (const Case& c : cases) {
    const std::string name = VdirFileName(c.uid);
    if (*c.name) {
      EXPECT_EQ(name, c.name);
    } else {
      // The made-up name has the same length whatever the UID, and must still count as a card
      // file.
      EXPECT_EQ(name.size(), 20u) << c.uid << ": " << name;
      EXPECT_EQ(name.find('/'), std::string::npos);
      EXPECT_TRUE(IsCardFileName(name));
    }
  }
}

}  // namespace
}  // namespace orvan::verbs
