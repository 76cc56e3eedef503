// The cover card of a player's own song: the tab the song select shows on the turntable and in its
// information panel, made when the song is imported, from its title.
#pragma once

#include <string>
#include <vector>

namespace vkchart {

// The shipped covers' size; the card starts kCoverCardLeft pixels in, as theirs does, so the selected
// tab leaves the record's label free.
constexpr int kCoverWidth = 316;
constexpr int kCoverHeight = 102;
constexpr int kCoverCardLeft = 86;

// The cover image the game loads for a song number: "image/NO0<number + 1>.png" in the resources.
std::string coverPath(const std::string& resources, int songNumber);

// The title as a cover shows it when none is given: the song's name with its underscores as spaces and
// each word capitalised ("my_first_song" → "My First Song").
std::string titleFromName(const std::string& listName);

// A PNG of the card: a colour of the title's own, its title in one or two lines, and a caption that marks
// it as the player's.
std::vector<unsigned char> coverCardPng(const std::string& title);

} // namespace vkchart
