// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/web_words.h"

#include <array>
#include <cstddef>

namespace quarnel::server::web {

namespace {

// Holds the fixed texts of the web pages in four languages as one table built at compile time, and
// looks them up by position. Text uses the value of the Word as the row and the value of the
// Language as the column, with no search and no check while running. That is sound only because
// the static_asserts stop the build when a row is missing, misplaced or lacks a text. Each row
// names its Word for that check alone; a lookup never reads it.
struct Row {
  Word word;
  std::array<std::string_view, kLanguages> text;  // English, Russian, German, French
};

// In the order of Word; the check below keeps them together.
constexpr Row kRows[] = {
    {Word::DefaultClubName,
     {"Quarnel draughts club", "Клуб шашек Quarnel", "Quarnel-Dameclub", "Club de dames Quarnel"}},
    {Word::DefaultDescription,
     {"An online club of English draughts for the players of Quarnel: ratings, the World Top Ten and a world "
      "tournament at open tables.",
      "Онлайн-клуб английских шашек для игроков Quarnel: рейтинги, мировая десятка и мировой турнир за открытыми "
      "столами.",
      "Ein Online-Club für englisches Damespiel für die Spieler von Quarnel: Wertungen, die Welt-Top-Ten und ein "
      "Weltturnier an offenen Tischen.",
      "Un club en ligne de dames anglaises pour les joueurs de Quarnel : classements, le Top Ten mondial et un "
      "tournoi mondial aux tables ouvertes."}},
    {Word::NavHome, {"Home", "Главная", "Start", "Accueil"}},
    {Word::NavTop, {"Top 10", "Топ 10", "Top 10", "Top 10"}},
    {Word::NavWorld, {"World Top Ten", "Мировая десятка", "Welt-Top-Ten", "Top Ten mondial"}},
    {Word::NavTournament, {"Tournament", "Турнир", "Turnier", "Tournoi"}},
    {Word::LanguageSwitch, {"Language", "Язык", "Sprache", "Langue"}},
    {Word::HowToJoin, {"How to join", "Как вступить", "So treten Sie bei", "Comment rejoindre"}},
    {Word::JoinAddress,
     {"In Quarnel, open Options and type the club's address:", "В Quarnel откройте «Настройки» и введите адрес клуба:",
      "Öffnen Sie in Quarnel die Optionen und geben Sie die Adresse des Clubs ein:",
      "Dans Quarnel, ouvrez les Options et saisissez l'adresse du club :"}},
    {Word::JoinInvite,
     {"A player can also be invited with a link the program opens:",
      "Игрока можно пригласить и ссылкой, которую откроет программа:",
      "Ein Spieler kann auch mit einem Link eingeladen werden, den das Programm öffnet:",
      "On peut aussi inviter un joueur par un lien que le programme ouvre :"}},
    {Word::InviteGame,
     {"a single game by its code", "одиночная игра по коду", "ein einzelnes Spiel mit seinem Code",
      "une partie simple par son code"}},
    {Word::InviteTable,
     {"a player's tournament table", "турнирный стол игрока", "der Turniertisch eines Spielers",
      "la table de tournoi d'un joueur"}},
    {Word::Members, {"Members", "Участники", "Mitglieder", "Membres"}},
    {Word::GamesPlayed, {"Games played", "Сыграно партий", "Gespielte Partien", "Parties jouées"}},
    {Word::GamesToday, {"Games today", "Партий сегодня", "Partien heute", "Parties aujourd'hui"}},
    {Word::TablesOpen, {"Tables open now", "Открытых столов", "Offene Tische", "Tables ouvertes"}},
    {Word::ClubTop, {"Club Top 10", "Топ 10 клуба", "Club-Top-10", "Top 10 du club"}},
    {Word::ClubTopNote,
     {"The ten members with the best global rating.", "Десять участников с лучшим общим рейтингом.",
      "Die zehn Mitglieder mit der besten Gesamtwertung.", "Les dix membres au meilleur classement global."}},
    {Word::Place, {"Place", "Место", "Platz", "Place"}},
    {Word::Nick, {"Nick", "Ник", "Nick", "Pseudo"}},
    {Word::Country, {"Country", "Страна", "Land", "Pays"}},
    {Word::City, {"City", "Город", "Stadt", "Ville"}},
    {Word::Rating, {"Rating", "Рейтинг", "Wertung", "Classement"}},
    {Word::Score, {"Score", "Очки", "Punkte", "Score"}},
    {Word::Games, {"Games", "Партии", "Partien", "Parties"}},
    {Word::Sessions, {"Number of games", "Количество игр", "Anzahl der Spiele", "Nombre de parties"}},
    {Word::WorldTitle, {"World Top Ten", "Мировая десятка", "Welt-Top-Ten", "Top Ten mondial"}},
    {Word::WorldWindows, {"Desktop players", "Игроки на компьютере", "Spieler am Computer", "Joueurs sur ordinateur"}},
    {Word::WorldAndroid, {"Android players", "Игроки на Android", "Android-Spieler", "Joueurs Android"}},
    {Word::WorldClub, {"Club members", "Участники клуба", "Clubmitglieder", "Membres du club"}},
    {Word::NumberOfGames, {"Number of games", "Количество игр", "Anzahl der Spiele", "Nombre de parties"}},
    {Word::TournamentTitle,
     {"World online tournament", "Мировой онлайн-турнир", "Welt-Online-Turnier", "Tournoi mondial en ligne"}},
    {Word::TotalPlayers, {"Total players", "Всего игроков", "Spieler insgesamt", "Joueurs au total"}},
    {Word::OpenTables, {"Open tables", "Открытые столы", "Offene Tische", "Tables ouvertes"}},
    {Word::InviteLink, {"Invite link", "Ссылка-приглашение", "Einladungslink", "Lien d'invitation"}},
    {Word::NoTables,
     {"No table is open now.", "Сейчас нет открытых столов.", "Gerade ist kein Tisch offen.",
      "Aucune table n'est ouverte."}},
    {Word::NobodyYet, {"Nobody here yet.", "Пока никого.", "Noch niemand.", "Personne pour l'instant."}},
    {Word::PlayerTitle, {"Member", "Участник", "Mitglied", "Membre"}},
    {Word::PhotoOf, {"Photo of", "Фото:", "Foto von", "Photo de"}},
    {Word::NoPhoto,
     {"No photo: a silhouette", "Нет фото: силуэт", "Kein Foto: eine Silhouette", "Pas de photo : une silhouette"}},
    {Word::MemberSince, {"Member since", "В клубе с", "Mitglied seit", "Membre depuis"}},
    {Word::ClubPlace, {"Place in the club", "Место в клубе", "Platz im Club", "Place au club"}},
    {Word::Wins, {"Wins", "Победы", "Siege", "Victoires"}},
    {Word::Losses, {"Losses", "Поражения", "Niederlagen", "Défaites"}},
    {Word::Draws, {"Draws", "Ничьи", "Remis", "Nulles"}},
    {Word::BestCycle,
     {"Best cycle score", "Лучший результат цикла", "Bestes Zyklusergebnis", "Meilleur score de cycle"}},
    {Word::LastResults, {"Last results", "Последние результаты", "Letzte Ergebnisse", "Derniers résultats"}},
    {Word::LastCycle, {"The cycle now played", "Текущий цикл", "Der laufende Zyklus", "Le cycle en cours"}},
    {Word::TournamentRating, {"Tournament rating", "Турнирный рейтинг", "Turnierwertung", "Classement du tournoi"}},
    {Word::TournamentPlace, {"Tournament place", "Место в турнире", "Turnierplatz", "Place au tournoi"}},
    {Word::LastGame, {"Last game", "Последняя игра", "Letztes Spiel", "Dernière partie"}},
    {Word::WorldEntries,
     {"Best entries in the World Top Ten", "Лучшие записи в мировой десятке", "Beste Einträge in der Welt-Top-Ten",
      "Meilleures entrées du Top Ten mondial"}},
    {Word::AboutMember, {"About", "О себе", "Über mich", "À propos"}},
    {Word::NoMember,
     {"No member of the club has this nick.", "В клубе нет участника с таким ником.",
      "Kein Mitglied des Clubs hat diesen Nick.", "Aucun membre du club n'a ce pseudo."}},
    {Word::NotFoundTitle, {"Page not found", "Страница не найдена", "Seite nicht gefunden", "Page introuvable"}},
    {Word::NotFoundText,
     {"The club has no such page.", "В клубе нет такой страницы.", "Diese Seite gibt es im Club nicht.",
      "Le club n'a pas cette page."}},
    {Word::BackHome,
     {"Back to the club's home", "На главную страницу клуба", "Zurück zur Startseite des Clubs",
      "Retour à l'accueil du club"}},
    {Word::Unknown, {"Unknown", "Неизвестно", "Unbekannt", "Inconnu"}},
    {Word::Man, {"man", "мужчина", "Mann", "homme"}},
    {Word::Woman, {"woman", "женщина", "Frau", "femme"}},
    {Word::FlagOf, {"Flag:", "Флаг:", "Flagge:", "Drapeau :"}},
};

// Word::Count has to stay the last entry of Word, since its value serves as the number of words. A
// word added without its row stops the build here, where otherwise a lookup of the last word would
// read past the end of the table.
static_assert(std::size(kRows) == static_cast<std::size_t>(Word::Count), "one row per word");

// Being constexpr, it runs inside the static_assert below and costs nothing when the service
// starts. It cannot tell whether the texts within a row stand in the order of Language: German and
// French swapped would pass, so that order has to be kept by hand.
constexpr bool InOrder() {
  for (std::size_t k = 0; k < std::size(kRows); ++k) {
    // The row's place must equal its word's value. With NavHome and NavTop swapped, row 2 would
    // hold the value 3 and the check would fail, where a lookup would have shown one label in
    // place of the other.
    if (static_cast<std::size_t>(kRows[k].word) != k) return false;
    for (const auto& text : kRows[k].text) {
      // A row written with fewer than four texts still compiles, because the array fills the rest
      // with empty views. This turns such a gap into a build error, so a page cannot show a blank
      // label in one language only.
      if (text.empty()) return false;
    }
  }
  return true;
}
// Together with the count above, this proves that each word below Word::Count has one row, at its
// own index. A new word therefore goes into the enum and into the table at the same position.
static_assert(InOrder(), "the rows follow the entries, each with all four texts");

// Each name is written in its own language, so readers can find theirs whatever language the page
// is in. The order is that of Language, and InOrder does not look at this array: a new language
// needs its name added here by hand, or it would get an empty one.
constexpr std::array<std::string_view, kLanguages> kLanguageNames = {"English", "Русский", "Deutsch", "Français"};

}  // namespace

// The view points at a string literal, so it stays valid for the whole run and may be kept without
// a copy. It is plain text, not yet escaped for HTML: some entries hold an apostrophe, which
// matters inside a quoted attribute. Word::Count is a number and not a word, and must not be
// passed.
std::string_view Text(Word word, Language language) {
  // NavTop has the value 3 and Russian the value 1, so the lookup takes the second text of the
  // fourth row, "Топ 10".
  return kRows[static_cast<std::size_t>(word)].text[static_cast<std::size_t>(language)];
}

// Takes the same kind of index as Text: German has the value 2 and gives "Deutsch". The value must
// be one of the four languages, as nothing checks it here.
std::string_view LanguageName(Language language) { return kLanguageNames[static_cast<std::size_t>(language)]; }

}  // namespace quarnel::server::web
