/*
 * Runs a strict CardFile on a test's folder, so a side file that cannot be written throws instead
 * of leaving a note. IdentitiesByLastName goes without CardFile and matches the bytes of both
 * files itself.
 */
#include "cards/testing/card_folder.h"

#include <cstdint>
#include <vector>

#include "cards/card_file.h"
#include "cards/identity_file.h"
#include "cards/testing/card_fixtures.h"
#include "files/files.h"
#include "text/text_format.h"

namespace orvan::test {

void GiveIdentities(const TempDir& dir) {
  Folder folder(dir.path());
  CardFile file(folder, true);
  const int count = file.OpenCardFile();
  CardTable cards = AllocateCards(count);
  // The load itself finds the identities and writes the side file; the table is not needed
  // afterwards.
  file.LoadCards(cards, count);
}

void ChangeCardFile(const TempDir& dir, const std::function<void(CardTable& cards, int& count)>& change) {
  Folder folder(dir.path());
  CardFile file(folder, true);
  int count = file.OpenCardFile();
  // Sized for the largest loadable file, not for `count`, so that `change` has room to add cards.
  CardTable cards = AllocateCards(kMaxLoadableCards);
  file.LoadCards(cards, count);
  change(cards, count);
  file.SaveAllCards(cards, count);
}

std::map<std::string, CardIdentity> IdentitiesByLastName(const TempDir& dir) {
  std::vector<CardRecord> cards = RecordsOf(dir.Read("DBASE-01.REC"));
  std::vector<std::string> notes;
  std::vector<IdentityEntry> entries = ParseIdentityFile(dir.Read("DBASE-01.UID"), notes);
  std::vector<uint64_t> hashes;
  for (const CardRecord& c : cards) hashes.push_back(ContentHash(c));
  std::vector<int> match = MatchIdentities(hashes, entries);
  std::map<std::string, CardIdentity> out;
  // A match is an index into `entries`, negative for none. Cards sharing a last name share one
  // key, and the later matched record wins.
  for (size_t n = 0; n < cards.size(); ++n)
    if (match[n] >= 0)
      out[std::string(TrimBlanks(cards[n].Text(kLastName)))] = entries[static_cast<size_t>(match[n])].identity;
  return out;
}

}  // namespace orvan::test
