# The birthdays every reader of the calendar is checked with, for the shell
# tests: a year, no year, 29 February, 31 December, 1 January, a card without
# a name. `birthday_set FILE` writes them as a vCard file; `birthday_days`
# prints the day of each in 2027 to 2030 with its summary, sorted, as
# "YYYY-MM-DD Birthday: NAME".
birthday_set() {  # FILE
  local vc='BEGIN:VCARD\r\nVERSION:4.0\r\n%sTEL;TYPE=home:%s\r\nBDAY:%s\r\nEND:VCARD\r\n'
  {
    printf "$vc" 'N:SMITH;JOHN;Q;;\r\nFN:JOHN Q SMITH\r\n' 555-0101 19620315
    printf "$vc" 'N:NOYEAR;ANNA;;;\r\nFN:ANNA NOYEAR\r\n' 555-0102 --0704
    printf "$vc" 'N:LEAP;LEO;;;\r\nFN:LEO LEAP\r\n' 555-0103 19640229
    printf "$vc" 'N:LAST;DAY;;;\r\nFN:DAY LAST\r\n' 555-0104 19991231
    printf "$vc" 'N:FIRST;DAY;;;\r\nFN:DAY FIRST\r\n' 555-0105 20010101
    printf "$vc" '' 555-0106 19801009
  } | sed 's/\\r\\n/\r\n/g' >"$1"
}
birthday_days() {
  local y leap
  for y in 2027 2028 2029 2030; do
    leap=28
    [ "$y" = 2028 ] && leap=29
    printf '%s\n' "$y-01-01 Birthday: FIRST, DAY" "$y-02-$leap Birthday: LEAP, LEO" \
      "$y-03-15 Birthday: SMITH, JOHN Q" "$y-07-04 Birthday: NOYEAR, ANNA" "$y-10-09 Birthday: (no name)" \
      "$y-12-31 Birthday: LAST, DAY"
  done | sort
}
