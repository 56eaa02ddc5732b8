#pragma once
// Every file that the program and orvan-cards keep in a card folder, and the
// guard that keeps an output (-o FILE) off them.
#include <string>
#include <vector>

namespace orvan {

// The card file, its counter and the temporary of its rewrite, the side
// files (the card identities, the state of the last sync), the settings
// (the printer margin, the modem), the copy an import keeps, and NAME~, the
// temporary of each of those written in one step.
const std::vector<std::string>& CardFolderFiles();

// Throws IoError 75 when `path`, about to be written as an output, is a
// file of a card folder: by its name (CardFolderFiles) in `card_dir` or in
// any folder that holds a card file, or by being the very file (the same
// device and inode) of one of the files of `card_dir`; symbolic links are
// followed first, also one to a file not made yet.
void RefuseCardFolderFile(const std::string& path, const std::string& card_dir);

}  // namespace orvan
