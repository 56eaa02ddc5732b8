/*
 * Puts a card's identity into the finished text of CardToVcard, folding each line as it is
 * inserted.
 */
#include "exchange/vcard_identity.h"

#include "exchange/card_export.h"

#ifndef ORVAN_VERSION
#define ORVAN_VERSION "unknown"
#endif

namespace orvan::exchange {

std::string ProdId() { return std::string("-//orvan//orvan-cards ") + ORVAN_VERSION + "//EN"; }

std::string IdentifiedVcard(const CardRecord& card, const CardIdentity& id, std::vector<std::string>& notes) {
  std::string out = CardToVcard(card, notes);
  // The insertion point is found by this exact text, so it must match the line CardToVcard writes,
  // line end included.
  const std::string version = "VERSION:4.0\r\n";
  const size_t at = out.find(version) + version.size();
  out.insert(at, FoldLine("PRODID:" + ProdId()) + FoldLine("UID:" + id.uid) + FoldLine("REV:" + id.rev));
  return out;
}

}  // namespace orvan::exchange
