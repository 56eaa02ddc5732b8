#include "cards/deck_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "files/io_error.h"
#include "text/text_format.h"

namespace orvan {
namespace {

// The card file is a few dozen kilobytes when the program can load it.
constexpr size_t kMaxCopy = 1u << 24;

// Whether DBASE-01.REC is another file than the one OpenDeck opened.
bool CardFileReplaced(const Folder& folder, const OpenedDeck& deck) {
  struct stat st;
  return ::fstatat(folder.fd(), kCardFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino != deck.inode;
}

}  // namespace

OpenedDeck OpenDeck(CardFile& file, const Folder& folder) {
  OpenedDeck deck;
  deck.created = !folder.Exists(kCardFileName);
  deck.count = file.OpenCardFile();
  struct stat st;
  if (::fstatat(folder.fd(), kCardFileName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    deck.partial = static_cast<size_t>(st.st_size) % kRecordSize;
    deck.inode = st.st_ino;
  }
  return deck;
}

void RemoveMadeDeck(const Folder& folder, const OpenedDeck& deck) {
  struct stat st;
  if (deck.created && ::fstatat(folder.fd(), kCardFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == deck.inode &&
      st.st_size == 0)
    folder.Remove(kCardFileName);
}

bool HasCardFile(const Folder& folder) { return folder.Exists(kCardFileName); }

void CopyCardFile(const Folder& folder, const std::string& backup) {
  // With the card file's permissions, owner and group: a private card file
  // has a private copy, and root's import in another user's folder leaves
  // the copy theirs as the card file is.
  ReplaceOptions how;
  how.model = kCardFileName;
  ReplaceFile(folder, backup + "~", backup, folder.ReadText(kCardFileName, kMaxCopy), how);
}

DeckReplacement ReplaceDeck(CardFile& file, const Folder& folder, const OpenedDeck& deck, const CardTable& cards,
                            int count) {
  std::optional<std::string> counter;  // FILE-NUM.DAT as it was, when it was there
  bool counter_written = false;
  try {
    if (folder.KindOf(kCounterFileName) != Folder::Kind::kMissing) counter = folder.ReadText(kCounterFileName);
    WriteCardCounter(folder, count, counter.value_or(""));
    counter_written = true;
    file.SaveAllCards(cards, count);
  } catch (const IoError& e) {
    if (CardFileReplaced(folder, deck)) return {DeckOutcome::kReplacedNotDurable, e.what()};
    try {
      if (counter_written && !counter)
        folder.Remove(kCounterFileName);
      else if (counter_written && *counter != NumberLine(count))
        folder.WriteText(kCounterFileName, *counter);
    } catch (const IoError&) {
      // Left as it is: orvan sets the counter from the card file when it starts.
    }
    try {
      RemoveMadeDeck(folder, deck);
    } catch (const IoError&) {
      // An empty card file, which orvan takes for a new one.
    }
    return {DeckOutcome::kUnchanged, e.what()};
  }
  return {};
}

}  // namespace orvan
