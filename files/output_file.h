#pragma once
// An output file a command writes (an export, a PDF): replaced in one step,
// so that a reader finds the old file or the new one and a failure leaves
// the old one, never a part.
#include <string>
#include <string_view>

namespace orvan {

// Makes the file `path` hold `bytes`: an old file keeps its permissions
// (Folder::WriteText), a new one has those the umask leaves.
// Refuses (IoError) a path that is the file `keep` itself (the card file)
// or names no file. Every output file of a command is written here.
void WriteOutputFile(const std::string& path, std::string_view bytes, const std::string& keep);

}  // namespace orvan
