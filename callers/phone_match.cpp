#include "callers/phone_match.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include "text/cp437.h"
#include "text/text_format.h"

namespace orvan::callers {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil& Util() { return *PhoneNumberUtil::GetInstance(); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

// What the caller's text gives the parser: a SIP address its user part
// ("sip:+16175550142@pbx.example;user=phone"); a tel: URI goes as it is.
std::string CallerText(std::string_view number) {
  std::string_view t = TrimSpace(number);
  for (std::string_view scheme : {"sip:", "sips:"}) {
    if (!StartsWithNoCase(t, scheme)) continue;
    t.remove_prefix(scheme.size());
    t = t.substr(0, t.find_first_of("@;"));
    break;
  }
  return std::string(t);
}

std::optional<PhoneNumber> Parse(const std::string& text, const std::string& region) {
  PhoneNumber n;
  if (Util().Parse(text, region, &n) != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
  return n;
}

// A number of a card, and whether it is written whole: with its country
// code, or with the trunk prefix that a number of the country is written
// with ("030 12345678" in Germany), or (where none is, or where it is left
// off as in North America) as a valid number. "12345678" on a German card
// is a local number of some area, though a number of that form exists.
struct CardNumber {
  PhoneNumber number;
  bool whole = false;
};

std::optional<CardNumber> ParseCardNumber(const std::string& text, const std::string& region) {
  CardNumber c;
  if (Util().ParseAndKeepRawInput(text, region, &c.number) != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
  if (c.number.country_code_source() != PhoneNumber::FROM_DEFAULT_COUNTRY) {
    c.whole = true;
    return c;
  }
  std::string trunk;
  Util().GetNddPrefixForRegion(region, true, &trunk);
  if (!trunk.empty() && c.number.country_code() != 1) {
    std::string digits = text;
    Util().NormalizeDigitsOnly(&digits);
    c.whole = digits.starts_with(trunk);
  } else {
    c.whole = Util().IsValidNumber(c.number);
  }
  return c;
}

std::string SignificantDigits(const PhoneNumber& n) {
  std::string s;
  Util().GetNationalSignificantNumber(n, &s);
  return s;
}

// The area code of a whole number ("617" of 617-555-0142); empty for one
// that has none (a mobile or toll-free number) or is no whole number.
std::string AreaCode(const PhoneNumber& n) {
  const int length = Util().GetLengthOfGeographicalAreaCode(n);
  return length > 0 ? SignificantDigits(n).substr(0, static_cast<size_t>(length)) : std::string();
}

// The digits of a number written with digits and separators only; nullopt
// for one with anything else (letters of a vanity number, an extension),
// whose digits only the parser can tell.
std::optional<std::string> PlainDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits.push_back(c);
    else if (std::string_view(" +-./()").find(c) == std::string_view::npos)
      return std::nullopt;
  }
  return digits;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

constexpr int kFields[] = {kHomePhone, kWorkPhone};
constexpr Place kPlaces[] = {Place::kHome, Place::kWork};

// One lookup: the card numbers parsed when first needed, the local areas
// worked out once.
class Lookup {
 public:
  Lookup(const PhoneNumber& caller, const std::vector<CardRecord>& cards, const std::string& region)
      : caller_(caller), caller_digits_(SignificantDigits(caller)), cards_(cards), region_(region) {
    parsed_.resize(cards.size() * 2);
  }

  std::vector<CallerMatch> Run() {
    // Two numbers of one line end in the same digits: a card number written
    // plainly whose last four digits differ is passed over unparsed, which
    // keeps a lookup on a full card file within a few milliseconds.
    const std::string tail = caller_digits_.size() >= 4 ? caller_digits_.substr(caller_digits_.size() - 4) : "";
    std::vector<CallerMatch> exact, local;
    for (size_t card = 0; card < cards_.size(); ++card) {
      for (int p = 0; p < 2; ++p) {
        const std::string text = Written(card, p);
        if (text.empty()) continue;
        const std::optional<std::string> digits = PlainDigits(text);
        if (!tail.empty() && digits && digits->size() >= 4 && !EndsWith(*digits, tail)) continue;
        const std::optional<CardNumber>& n = Number(card, p);
        if (!n) continue;
        const PhoneNumberUtil::MatchType m = Util().IsNumberMatch(caller_, n->number);
        if (m == PhoneNumberUtil::EXACT_MATCH)
          exact.push_back({card, kPlaces[p], true});
        else if (m == PhoneNumberUtil::SHORT_NSN_MATCH && IsLocalNumberOfCaller(card, p, *n))
          local.push_back({card, kPlaces[p], false});
      }
    }
    exact.insert(exact.end(), local.begin(), local.end());
    return exact;
  }

 private:
  std::string Written(size_t card, int p) const { return Cp437ToUtf8(TrimShownBlanks(cards_[card].Text(kFields[p]))); }

  const std::optional<CardNumber>& Number(size_t card, int p) {
    std::optional<std::optional<CardNumber>>& slot = parsed_[card * 2 + static_cast<size_t>(p)];
    if (!slot) {
      const std::string text = Written(card, p);
      slot = text.empty() ? std::nullopt : ParseCardNumber(text, region_);
    }
    return *slot;
  }

  // The area code of a card's number written whole; empty for any other.
  static std::string AreaOf(const CardNumber& n) { return n.whole ? AreaCode(n.number) : std::string(); }

  // Whether `n`, the number of field `p` of the card, is the caller's
  // number written without its area code, on a card that puts it in the
  // caller's area.
  bool IsLocalNumberOfCaller(size_t card, int p, const CardNumber& n) {
    if (n.whole) return false;
    if (!caller_area_) caller_area_ = Util().IsValidNumber(caller_) ? AreaCode(caller_) : std::string();
    if (caller_area_->empty() || caller_digits_ != *caller_area_ + SignificantDigits(n.number)) return false;
    const int country = n.number.country_code();
    // The card's other number tells the area when it has one.
    if (const std::optional<CardNumber>& other = Number(card, 1 - p);
        other && other->number.country_code() == country) {
      const std::string area = AreaOf(*other);
      if (!area.empty()) return area == *caller_area_;
    }
    return IsMostlyInCallersArea(country);
  }

  // Whether more than half of the cards' whole numbers of the country are
  // in the caller's area. Area codes are a prefix code (no area code begins
  // another), so a number is in the area when its significant digits begin
  // with the area code; a number written plainly, with digits and
  // separators, is read here without the parser, which keeps a lookup on a
  // full card file fast.
  bool IsMostlyInCallersArea(int country) {
    if (mostly_in_area_) return *mostly_in_area_;
    std::string trunk;
    Util().GetNddPrefixForRegion(region_, true, &trunk);
    const int own_country = Util().GetCountryCodeForRegion(region_);
    int in_area = 0, whole = 0;
    for (size_t card = 0; card < cards_.size(); ++card) {
      for (int p = 0; p < 2; ++p) {
        const std::string text = Written(card, p);
        if (text.empty()) continue;
        std::optional<std::string> digits = PlainDigits(text);
        std::string significant;
        if (!digits || text.find('+') != std::string::npos || digits->starts_with("00") || digits->starts_with("011")) {
          // Written with its country code (or letters): the parser's.
          const std::optional<CardNumber>& n = Number(card, p);
          if (!n || !n->whole || n->number.country_code() != country) continue;
          significant = SignificantDigits(n->number);
        } else if (own_country != country) {
          continue;
        } else if (country == 1) {  // North America: ten digits, or eleven after a 1
          if (digits->size() == 11 && digits->starts_with("1")) digits->erase(0, 1);
          if (digits->size() != 10) continue;
          significant = *digits;
        } else if (!trunk.empty()) {
          if (!digits->starts_with(trunk)) continue;  // a local number
          significant = digits->substr(trunk.size());
        } else {
          significant = *digits;
        }
        ++whole;
        if (significant.starts_with(*caller_area_)) ++in_area;
      }
    }
    mostly_in_area_ = 2 * in_area > whole;
    return *mostly_in_area_;
  }

  const PhoneNumber& caller_;
  const std::string caller_digits_;
  const std::vector<CardRecord>& cards_;
  const std::string& region_;
  std::vector<std::optional<std::optional<CardNumber>>> parsed_;  // by card * 2 + field
  std::optional<std::string> caller_area_;
  std::optional<bool> mostly_in_area_;
};

}  // namespace

CallerLookup FindCaller(std::string_view number, const std::vector<CardRecord>& cards, const std::string& region) {
  CallerLookup out;
  const std::optional<PhoneNumber> caller = Parse(CallerText(number), region);
  if (!caller) return out;
  out.is_number = true;
  out.matches = Lookup(*caller, cards, region).Run();
  return out;
}

std::optional<std::string> RegionCode(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  std::string code = UpperAZ(text);
  if (code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z') return std::nullopt;
  if (Util().GetCountryCodeForRegion(code) == 0) return std::nullopt;
  return code;
}

std::string LocaleRegion(const std::function<const char*(const char*)>& variable) {
  for (const char* name : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
    const char* value = variable(name);
    if (value == nullptr) continue;
    // language[_territory][.codeset][@modifier]
    std::string_view v(value);
    v = v.substr(0, v.find_first_of(".@"));
    const size_t underscore = v.find('_');
    if (underscore == std::string_view::npos) continue;
    if (std::optional<std::string> code = RegionCode(v.substr(underscore + 1))) return *code;
  }
  return "US";
}

}  // namespace orvan::callers
