// SPDX-License-Identifier: GPL-3.0-or-later
// The six continent lists of countries that club accounts and passports
// choose from. The order is part of every stored country code ("1-001" is
// the first country of Europe), so entries are only ever appended.
#include "countries/countries.h"

#include <cstdio>

namespace quarnel::countries {

namespace {

// English name, Russian name, compact form (no blanks: it travels as one
// field), ISO 3166 code of the flag ("" for none).
constexpr Country kEurope[] = {
    {"Unknown", "Неизвестная", "Unknown", ""},
    {"Russia", "Россия", "Russia", "ru"},
    {"Albania", "Албания", "Albania", "al"},
    {"Andorra", "Андорра", "Andorra", "ad"},
    {"Austria", "Австрия", "Austria", "at"},
    {"Belarus", "Беларусь", "Belarus", "by"},
    {"Belgium", "Бельгия", "Belgium", "be"},
    {"Bosnia & Herzegovina", "Босния и Герцеговина", "Bosnia_Herz.", "ba"},
    {"Bulgaria", "Болгария", "Bulgaria", "bg"},
    {"Croatia", "Хорватия", "Croatia", "hr"},
    {"Czech Republic", "Чехия", "Czech_Republic", "cz"},
    {"Denmark", "Дания", "Denmark", "dk"},
    {"Estonia", "Эстония", "Estonia", "ee"},
    {"Faroe Islands", "Фарерские острова", "Faroe_Islands", "fo"},
    {"Finland", "Финляндия", "Finland", "fi"},
    {"France", "Франция", "France", "fr"},
    {"Germany", "Германия", "Germany", "de"},
    {"Gibraltar", "Гибралтар", "Gibraltar", "gi"},
    {"Greece", "Греция", "Greece", "gr"},
    {"Guernsey", "Гернси", "Guernsey", "gg"},
    {"Hungary", "Венгрия", "Hungary", "hu"},
    {"Iceland", "Исландия", "Iceland", "is"},
    {"Ireland", "Ирландия", "Ireland", "ie"},
    {"Isle of Man", "Остров Мэн", "Isle_of_Man", "im"},
    {"Italy", "Италия", "Italy", "it"},
    {"Jersey", "Джерси", "Jersey", "je"},
    {"Latvia", "Латвия", "Latvia", "lv"},
    {"Liechtenstein", "Лихтенштейн", "Liechtenstein", "li"},
    {"Lithuania", "Литва", "Lithuania", "lt"},
    {"Luxembourg", "Люксембург", "Luxembourg", "lu"},
    {"Macedonia", "Македония", "Macedonia", "mk"},
    {"Malta", "Мальта", "Malta", "mt"},
    {"Moldova", "Молдова", "Moldova", "md"},
    {"Monaco", "Монако", "Monaco", "mc"},
    {"Netherlands", "Нидерланды", "Netherlands", "nl"},
    {"Norway", "Норвегия", "Norway", "no"},
    {"Poland", "Польша", "Poland", "pl"},
    {"Portugal", "Португалия", "Portugal", "pt"},
    {"Romania", "Румыния", "Romania", "ro"},
    {"San Marino", "Сан-Марино", "San_Marino", "sm"},
    {"Serbia-Montenegro", "Сербия и Черногория", "Serbia-Mont.", "cs"},
    {"Slovakia", "Словакия", "Slovakia", "sk"},
    {"Slovenia", "Словения", "Slovenia", "si"},
    {"Spain", "Испания", "Spain", "es"},
    {"Sweden", "Швеция", "Sweden", "se"},
    {"Switzerland", "Швейцария", "Switzerland", "ch"},
    {"Ukraine", "Украина", "Ukraine", "ua"},
    {"Vatican City", "Ватикан", "Vatican_City", "va"},
    {"United Kingdom", "Великобритания", "United_Kingdom", "gb"},
};

// A row's position is its index in the code, counted from 0, so "2-020" is Japan and the last row,
// Yemen, is "2-051". Inserting or removing a row in the middle would make each later code name a
// different country without any error. The compact column uses "_" where the English name has a
// blank, because FieldBlock in wire.h splits on a blank by default: "Hong Kong" would arrive as
// two fields and shift those after it.
constexpr Country kAsia[] = {
    {"Unknown", "Неизвестная", "Unknown", ""},
    {"Afghanistan", "Афганистан", "Afghanistan", "af"},
    {"Armenia", "Армения", "Armenia", "am"},
    {"Azerbaijan", "Азербайджан", "Azerbaijan", "az"},
    {"Bahrain", "Бахрейн", "Bahrain", "bh"},
    {"Bangladesh", "Бангладеш", "Bangladesh", "bd"},
    {"Bhutan", "Бутан", "Bhutan", "bt"},
    {"British Indian Ocean Territory", "Британская территория в Индийском океане", "B.I.O.T.", "io"},
    {"Brunei", "Бруней", "Brunei", "bn"},
    {"Cambodia", "Камбоджа", "Cambodia", "kh"},
    {"China", "Китай", "China", "cn"},
    {"Cyprus", "Кипр", "Cyprus", "cy"},
    {"East Timor", "Восточный Тимор", "East_Timor", "tl"},
    {"Georgia", "Грузия", "Georgia", "ge"},
    {"Hong Kong", "Гонконг", "Hong_Kong", "hk"},
    {"India", "Индия", "India", "in"},
    {"Indonesia", "Индонезия", "Indonesia", "id"},
    {"Iran", "Иран", "Iran", "ir"},
    {"Iraq", "Ирак", "Iraq", "iq"},
    {"Israel", "Израиль", "Israel", "il"},
    {"Japan", "Япония", "Japan", "jp"},
    {"Jordan", "Иордания", "Jordan", "jo"},
    {"Kazakhstan", "Казахстан", "Kazakhstan", "kz"},
    {"Kuwait", "Кувейт", "Kuwait", "kw"},
    {"Kyrgyzstan", "Киргизия", "Kyrgyzstan", "kg"},
    {"Laos", "Лаос", "Laos", "la"},
    {"Lebanon", "Ливан", "Lebanon", "lb"},
    {"Macau", "Макао", "Macau", "mo"},
    {"Malaysia", "Малайзия", "Malaysia", "my"},
    {"Maledives", "Мальдивы", "Maledives", "mv"},
    {"Mongolia", "Монголия", "Mongolia", "mn"},
    {"Myanmar", "Мьянма", "Myanmar", "mm"},
    {"Nepal", "Непал", "Nepal", "np"},
    {"North Korea", "Северная Корея", "North_Korea", "kp"},
    {"Oman", "Оман", "Oman", "om"},
    {"Pakistan", "Пакистан", "Pakistan", "pk"},
    {"Philippines", "Филиппины", "Philippines", "ph"},
    {"Qatar", "Катар", "Qatar", "qa"},
    {"Saudi Arabia", "Саудовская Аравия", "Saudi_Arabia", "sa"},
    {"Singapore", "Сингапур", "Singapore", "sg"},
    {"South Korea", "Южная Корея", "South_Korea", "kr"},
    {"Sri-Lanka", "Шри-Ланка", "Sri-Lanka", "lk"},
    {"Syria", "Сирия", "Syria", "sy"},
    {"Taiwan", "Тайвань", "Taiwan", "tw"},
    {"Tajikistan", "Таджикистан", "Tajikistan", "tj"},
    {"Thailand", "Таиланд", "Thailand", "th"},
    {"Turkey", "Турция", "Turkey", "tr"},
    {"Turkmenistan", "Туркмения", "Turkmenistan", "tm"},
    {"United Arab Emirates", "Объединённые Арабские Эмираты", "UAE", "ae"},
    {"Uzbekistan", "Узбекистан", "Uzbekistan", "uz"},
    {"Vietnam", "Вьетнам", "Vietnam", "vn"},
    {"Yemen", "Йемен", "Yemen", "ye"},
};

// Rows run from 0 to 35, which makes USA "3-034" and Virgin Islands "3-035". Compact names here
// are not simply the English name with underscores: some are shortened, such as "BVI" or
// "S.V._Grenadines". One column therefore cannot be computed from another, and a new row needs all
// four texts written out.
constexpr Country kNorthAmerica[] = {
    {"Unknown", "Неизвестная", "Unknown", ""},
    {"Anguilla", "Ангилья", "Anguilla", "ai"},
    {"Antigua and Barbuda", "Антигуа и Барбуда", "Antigua-Barbuda", "ag"},
    {"Aruba", "Аруба", "Aruba", "aw"},
    {"Bahamas", "Багамы", "Bahamas", "bs"},
    {"Barbados", "Барбадос", "Barbados", "bb"},
    {"Belize", "Белиз", "Belize", "bz"},
    {"Bermuda", "Бермуды", "Bermuda", "bm"},
    {"British Virgin Islands", "Британские Виргинские острова", "BVI", "vg"},
    {"Canada", "Канада", "Canada", "ca"},
    {"Cayman Islands", "Каймановы острова", "Cayman_Islands", "ky"},
    {"Costa Rica", "Коста-Рика", "Costa_Rica", "cr"},
    {"Cuba", "Куба", "Cuba", "cu"},
    {"Dominica", "Доминика", "Dominica", "dm"},
    {"Dominican Republic", "Доминиканская Республика", "Dominican_Rep.", "do"},
    {"El Salvador", "Сальвадор", "El_Salvador", "sv"},
    {"Greenland", "Гренландия", "Greenland", "gl"},
    {"Grenada", "Гренада", "Grenada", "gd"},
    {"Guatemala", "Гватемала", "Guatemala", "gt"},
    {"Haiti", "Гаити", "Haiti", "ht"},
    {"Honduras", "Гондурас", "Honduras", "hn"},
    {"Jamaica", "Ямайка", "Jamaica", "jm"},
    {"Martinique", "Мартиника", "Martinique", "mq"},
    {"Mexico", "Мексика", "Mexico", "mx"},
    {"Montserrat", "Монтсеррат", "Montserrat", "ms"},
    {"Nicaragua", "Никарагуа", "Nicaragua", "ni"},
    {"Panama", "Панама", "Panama", "pa"},
    {"Puerto Rico", "Пуэрто-Рико", "Puerto_Rico", "pr"},
    {"Saint Kitts and Nevis", "Сент-Китс и Невис", "Saint_Kitts_N.", "kn"},
    {"Saint Lucia", "Сент-Люсия", "Saint_Lucia", "lc"},
    {"Saint Pierre and Miquelon", "Сен-Пьер и Микелон", "Saint_Pierre_M.", "pm"},
    {"Saint Vincent and the Grenadines", "Сент-Винсент и Гренадины", "S.V._Grenadines", "vc"},
    {"Trinidad and Tobago", "Тринидад и Тобаго", "Trinidad_Tobago", "tt"},
    {"Turks and Caicos Islands", "Теркс и Кайкос", "Turks_Caicos_I.", "tc"},
    {"USA", "США", "USA", "us"},
    {"Virgin Islands", "Виргинские острова", "Virgin_Islands", "vi"},
};

// The shortest of the lists, with indexes 0 to 14. The same three digits can thus be good on one
// continent and bad on another: "2-015" is India, while "4-015" names nothing because Venezuela at
// 14 is the last row. The compact texts are what the service stores, so respelling one is a change
// of data and not just of display.
constexpr Country kSouthAmerica[] = {
    {"Unknown", "Неизвестная", "Unknown", ""},
    {"Argentina", "Аргентина", "Argentina", "ar"},
    {"Bolivia", "Боливия", "Bolivia", "bo"},
    {"Brazil", "Бразилия", "Brazil", "br"},
    {"Chile", "Чили", "Chile", "cl"},
    {"Colombia", "Колумбия", "Colombia", "co"},
    {"Equador", "Эквадор", "Equador", "ec"},
    {"Falkland Islands", "Фолклендские острова", "Falkland_Isl.", "fk"},
    {"Guyana", "Гайана", "Guyana", "gy"},
    {"Paraquay", "Парагвай", "Paraquay", "py"},
    {"Peru", "Перу", "Peru", "pe"},
    {"South Georgia", "Южная Георгия", "South_Georgia", "gs"},
    {"Suriname", "Суринам", "Suriname", "sr"},
    {"Uruquay", "Уругвай", "Uruquay", "uy"},
    {"Venezuela", "Венесуэла", "Venezuela", "ve"},
};

// The list ends at index 23, Wallis and Futuna. A country appended after it would become "5-024",
// and CountryOfCode would accept that code at once, since the limit comes from the array itself
// and no separate count has to be updated.
constexpr Country kOceania[] = {
    {"Unknown", "Неизвестная", "Unknown", ""},
    {"American Samoa", "Американское Самоа", "American_Samoa", "as"},
    {"Australia", "Австралия", "Australia", "au"},
    {"Cook Islands", "Острова Кука", "Cook_Islands", "ck"},
    {"Fiji", "Фиджи", "Fiji", "fj"},
    {"French Polynesia", "Французская Полинезия", "Fr._Polynesia", "pf"},
    {"Guam", "Гуам", "Guam", "gu"},
    {"Kiribati", "Кирибати", "Kiribati", "ki"},
    {"Marshall Islands", "Маршалловы острова", "Marshall_Isl.", "mh"},
    {"Micronesia", "Микронезия", "Micronesia", "fm"},
    {"Nauru", "Науру", "Nauru", "nr"},
    {"New Zealand", "Новая Зеландия", "New_Zealand", "nz"},
    {"Niue", "Ниуэ", "Niue", "nu"},
    {"Norfolk Island", "Остров Норфолк", "Norfolk_Island", "nf"},
    {"Northern Mariana Islands", "Северные Марианские острова", "N._Mariana_Isl.", "mp"},
    {"Palau", "Палау", "Palau", "pw"},
    {"Papua New Guinea", "Папуа — Новая Гвинея", "Papua_New_G.", "pg"},
    {"Pitcairn Islands", "Острова Питкэрн", "Pitcairn_Isl.", "pn"},
    {"Samoa", "Самоа", "Samoa", "ws"},
    {"Solomon Islands", "Соломоновы острова", "Solomon_Islands", "sb"},
    {"Tonga", "Тонга", "Tonga", "to"},
    {"Tuvalu", "Тувалу", "Tuvalu", "tv"},
    {"Vanuatu", "Вануату", "Vanuatu", "vu"},
    {"Wallis and Futuna", "Уоллис и Футуна", "Wallis-Futuna", "wf"},
};

// Rows run from 0 to 54, Zimbabwe. Do not count on strict alphabetical order: Congo Republic (12)
// stands before Congo Democratic Republic (13), and appended entries would break the order
// further. Sorting the table would change the meaning of codes, and a binary search by name could
// miss entries.
constexpr Country kAfrica[] = {
    {"Unknown", "Неизвестная", "Unknown", ""},
    {"Algeria", "Алжир", "Algeria", "dz"},
    {"Angola", "Ангола", "Angola", "ao"},
    {"Benin", "Бенин", "Benin", "bj"},
    {"Botswana", "Ботсвана", "Botswana", "bw"},
    {"Burkina Faso", "Буркина-Фасо", "Burkina_Faso", "bf"},
    {"Burundi", "Бурунди", "Burundi", "bi"},
    {"Cameroon", "Камерун", "Cameroon", "cm"},
    {"Cape Verde", "Кабо-Верде", "Cape_Verde", "cv"},
    {"Central African Republic", "Центральноафриканская Республика", "CAR", "cf"},
    {"Chad", "Чад", "Chad", "td"},
    {"Comoros", "Коморы", "Comoros", "km"},
    {"Congo Republic", "Республика Конго", "Congo_Republic", "cg"},
    {"Congo Democratic Republic", "Демократическая Республика Конго", "Congo_DR", "cd"},
    {"Djibouti", "Джибути", "Djibouti", "dj"},
    {"Egypt", "Египет", "Egypt", "eg"},
    {"Equatorial Guinea", "Экваториальная Гвинея", "Eq._Guinea", "gq"},
    {"Eritrea", "Эритрея", "Eritrea", "er"},
    {"Ethiopia", "Эфиопия", "Ethiopia", "et"},
    {"Gabon", "Габон", "Gabon", "ga"},
    {"Gambia", "Гамбия", "Gambia", "gm"},
    {"Ghana", "Гана", "Ghana", "gh"},
    {"Guinea", "Гвинея", "Guinea", "gn"},
    {"Guinea-Bissau", "Гвинея-Бисау", "Guinea-Bissau", "gw"},
    {"Ivory Coast (Cote Divoire)", "Кот-д’Ивуар", "Cote_Divoire", "ci"},
    {"Kenya", "Кения", "Kenya", "ke"},
    {"Lesotho", "Лесото", "Lesotho", "ls"},
    {"Liberia", "Либерия", "Liberia", "lr"},
    {"Libya", "Ливия", "Libya", "ly"},
    {"Madagascar", "Мадагаскар", "Madagascar", "mg"},
    {"Malawi", "Малави", "Malawi", "mw"},
    {"Mali", "Мали", "Mali", "ml"},
    {"Mauretania", "Мавритания", "Mauretania", "mr"},
    {"Mauritius", "Маврикий", "Mauritius", "mu"},
    {"Morocco", "Марокко", "Morocco", "ma"},
    {"Mozambique", "Мозамбик", "Mozambique", "mz"},
    {"Namibia", "Намибия", "Namibia", "na"},
    {"Niger", "Нигер", "Niger", "ne"},
    {"Nigeria", "Нигерия", "Nigeria", "ng"},
    {"Rwanda", "Руанда", "Rwanda", "rw"},
    {"Saint Helena", "Остров Святой Елены", "Saint_Helena", "sh"},
    {"Sao Tome and Principe", "Сан-Томе и Принсипи", "Sao_Tome_Pr.", "st"},
    {"Senegal", "Сенегал", "Senegal", "sn"},
    {"Seychelles", "Сейшелы", "Seychelles", "sc"},
    {"Sierra Leone", "Сьерра-Леоне", "Sierra_Leone", "sl"},
    {"Somalia", "Сомали", "Somalia", "so"},
    {"South Africa", "ЮАР", "South_Africa", "za"},
    {"Sudan", "Судан", "Sudan", "sd"},
    {"Swaziland", "Свазиленд", "Swaziland", "sz"},
    {"Tanzania", "Танзания", "Tanzania", "tz"},
    {"Togo", "Того", "Togo", "tg"},
    {"Tunisia", "Тунис", "Tunisia", "tn"},
    {"Uganda", "Уганда", "Uganda", "ug"},
    {"Zambia", "Замбия", "Zambia", "zm"},
    {"Zimbabwe", "Зимбабве", "Zimbabwe", "zw"},
};

}  // namespace

// Each case turns a whole array into a span, so the length is taken from the table at compile
// time. The arrays have static storage, which means the span and pointers into it stay valid for
// the whole run and the caller frees nothing. The case numbers are the first character of stored
// codes, so swapping two of them would be as harmful as reordering a table.
std::span<const Country> Continent(int digit) {
  switch (digit) {
    case 1:
      return kEurope;
    case 2:
      return kAsia;
    case 3:
      return kNorthAmerica;
    case 4:
      return kSouthAmerica;
    case 5:
      return kOceania;
    case 6:
      return kAfrica;
    // An empty span rather than an error lets CountryOfCode pass in an unchecked digit: with size
    // 0 no index is below the limit, so the lookup ends in null.
    default:
      return {};
  }
}

// Checks the shape first, then reads the continent and the index, and finally compares the index
// with the length of that continent's list. For "3-009" the digit 3 selects North America, the
// loop builds 9, and 9 is below 36, so the result points at Canada. The pointer refers to the
// static table itself, not to a copy. Null is the normal answer for a bad code, so callers must
// test it before reading a field.
const Country* CountryOfCode(std::string_view code) {
  // The length test has to come first: it guards code[1] here and the fixed positions 0 and 2 to 4
  // read below. An empty view stops here too. Requiring exactly five characters also rejects
  // unpadded forms such as "1-1" and longer ones such as "1-0010".
  if (code.size() != 5 || code[1] != '-') return nullptr;
  // The first character is not checked to be a digit, because a wrong one only yields a number
  // outside 1 to 6: "0" gives 0 and "A" gives 17 in ASCII. Both select the empty list and fail at
  // the final comparison.
  const auto list = Continent(code[0] - '0');
  int index = 0;
  for (std::size_t i = 2; i < 5; ++i) {
    // A plain range test accepts ASCII digits only, independent of the locale. It also rejects
    // signs and blanks, so "1--01" or "1- 01" cannot pass as an index.
    if (code[i] < '0' || code[i] > '9') return nullptr;
    // Builds the decimal value from left to right: "034" gives 0, then 3, then 34. With exactly
    // three digits the result is at most 999, so the int cannot overflow.
    index = index * 10 + (code[i] - '0');
  }
  // The comparison is strict because indexes start at 0: a list of 15 rows accepts 14 and refuses
  // 15. The size is cast to int so that both sides are signed, and the index is cast back for the
  // subscript, which is evaluated only after the bound has held.
  return index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

// Shares the lookup so that the check and the lookup cannot disagree about a code. Index 0 passes
// as well: "1-000" is a valid code whose entry is "Unknown", so a true result does not mean that a
// real country was chosen.
bool IsCountryCode(std::string_view code) { return CountryOfCode(code) != nullptr; }

// The inverse of CountryOfCode for a digit from 1 to 6 and an index inside that list: (2, 20)
// gives "2-020". The arguments are not checked, so (7, 1) gives "7-001", which is well formed but
// names no country. Callers with uncertain numbers should pass the result to IsCountryCode.
std::string CountryCode(int digit, int index) {
  // A regular code needs five characters and the terminating null, six of these eight bytes.
  char text[8];
  // The padding to three digits is what makes the text match the fixed length CountryOfCode
  // demands. Three is a minimum width, so index 1000 gives "1-1000", which the lookup refuses.
  // Longer output is cut to the buffer and still terminated.
  std::snprintf(text, sizeof text, "%d-%03d", digit, index);
  // The return builds a std::string from the characters, so nothing refers to the local buffer
  // once the function has ended.
  return text;
}

}  // namespace quarnel::countries
